#!/usr/bin/env bash
# Settings read at start and written when the user closes the window through
# the window manager.
source "$(dirname "$0")/commun.sh"

demarre_xvfb
openbox --sm-disable >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || echec "openbox ne démarre pas"

P="$TMP/programme"
D="$TMP/donnees"
mkdir -p "$P" "$D"
printf 'dossier_choisi = %s\r\nEdit_Nom_Prefixe = Lot\r\nCheckBox_date = false\r\nRadioGroup_specif = 1\r\nEdit_nom_cumul = releves.txt\r\nEdit_nom_tableau = table.txt\r\nCheckBox_af_mini = false\r\ncouleur = bleu\r\n' "$D" >"$P/glanette.ini"

lance "$P" glanette
id=$(fenetre_de "$LANCE")
copie 'x\ty'
attend_octets "$D/releves_tmp.txt" 'x\ty'
egal_octets "$D/releves.txt" 'x\ty'
[ ! -e "$D/table.txt" ] || echec "un tableau a été écrit en « aucune »"
[ ! -e "$P/pp_cumul.txt" ] || echec "le cumul a été écrit à côté du programme"

wmctrl -i -c "$id"
for _ in $(seq 100); do kill -0 "$LANCE" 2>/dev/null || break; sleep 0.1; done
kill -0 "$LANCE" 2>/dev/null && echec "la fenêtre ne s'est pas fermée"
egal_octets "$P/glanette.ini" "dossier_choisi = $D\r\nEdit_Nom_Prefixe = Lot\r\nCheckBox_date = false\r\nRadioGroup_specif = 1\r\nEdit_nom_cumul = releves.txt\r\nEdit_nom_tableau = table.txt\r\nCheckBox_af_mini = false\r\n"

# ferme: closes the window as the user would, and waits for the program's end.
ferme() {
    wmctrl -i -c "$1"
    for _ in $(seq 100); do kill -0 "$LANCE" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$LANCE" 2>/dev/null && echec "la fenêtre ne s'est pas fermée"
    wait "$LANCE" 2>/dev/null || true
}

# A working folder whose name is not UTF-8 (Latin-1 "é") and ends with a
# space: the files go there, the settings name it byte for byte, and the
# next start goes on in it.
D2="$TMP/donn$(printf '\351')es "
mkdir "$D2"
printf 'dossier_choisi = %s\r\nRadioGroup_specif = 1\r\n' "$D2" >"$P/glanette.ini"
copie 'premier'
lance "$P" glanette
id=$(fenetre_de "$LANCE")
attend_octets "$D2/pp_cumul_tmp.txt" 'premier'
ferme "$id"
egal_octets "$P/glanette.ini" "dossier_choisi = $D2\r\nEdit_Nom_Prefixe = SCAN\r\nCheckBox_date = true\r\nRadioGroup_specif = 1\r\nEdit_nom_cumul = pp_cumul.txt\r\nEdit_nom_tableau = pp_tableau.txt\r\nCheckBox_af_mini = true\r\n"

lance "$P" glanette
id=$(fenetre_de "$LANCE")
copie 'second'
attend_octets "$D2/pp_cumul.txt" 'premier\r\nsecond'
ferme "$id"
# Nothing under the name Qt's strings would give those bytes (U+FFFD).
! ls -a "$TMP" | grep -q $'\xef\xbf\xbd' || echec "un autre dossier a été créé: $(ls "$TMP")"
[ ! -e "$P/pp_cumul.txt" ] || echec "le cumul a été écrit à côté du programme"
echo "parametres: 1 passed, 0 failed"
