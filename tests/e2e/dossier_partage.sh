#!/usr/bin/env bash
# Two Glanettes under different names pointed at one working folder: the
# first takes every text, once; the second says so in one error box and
# takes nothing there; once the first ends, the second takes the folder at
# its next tick, and the texts copied from then on.
source "$(dirname "$0")/commun.sh"

demarre_xvfb

# boites PID: how many error boxes (windows titled "Glanette") it has open.
boites() { xdotool search --all --onlyvisible --pid "$1" --name '^Glanette$' 2>/dev/null | wc -l; }
ferme_boites() {
    for id in $(xdotool search --all --onlyvisible --pid "$1" --name '^Glanette$' 2>/dev/null); do
        xdotool key --window "$id" Return 2>/dev/null || true
        xdotool keyup Return 2>/dev/null || true
    done
}
# textes DE A: texte-DE to texte-A as the cumul joins them.
textes() {
    local t=""
    for i in $(seq "$1" "$2"); do t+="texte-$i\r\n"; done
    printf '%s' "${t%\\r\\n}"
}

W="$TMP/partage"
mkdir -p "$W" "$TMP/a" "$TMP/b"
for d in a b; do printf 'dossier_choisi = %s\r\nRadioGroup_specif = 1\r\n' "$W" >"$TMP/$d/$d.ini"; done
mv "$TMP/a/a.ini" "$TMP/a/glanette.ini"
mv "$TMP/b/b.ini" "$TMP/b/collecte.ini"
copie 'départ'
printf 'départ' >"$W/pp_cumul_tmp.txt"

lance "$TMP/a" glanette
premier=$LANCE
fenetre_de "$premier" >/dev/null
for _ in $(seq 50); do [ -e "$W/.glanette.verrou" ] && break; sleep 0.1; done
[ "$(cat "$W/.glanette.verrou" 2>/dev/null)" = "$premier" ] || echec "le premier ne tient pas le dossier"

lance "$TMP/b" collecte
second=$LANCE
for _ in $(seq 100); do [ "$(boites "$second")" = 1 ] && break; sleep 0.1; done
[ "$(boites "$second")" = 1 ] || echec "le second devait dire une fois que le dossier est pris ($(boites "$second") boîtes)"
sleep 1
ferme_boites "$second"

for i in $(seq 30); do
    copie "texte-$i"
    sleep 0.2
done
attend_octets "$W/pp_cumul_tmp.txt" 'texte-30'
egal_octets "$W/pp_cumul.txt" "$(textes 1 30)"
[ "$(boites "$second")" = 0 ] || echec "le second a rouvert une boîte"
[ "$(boites "$premier")" = 0 ] || echec "le premier a ouvert une boîte"

# The first ends; the second takes the folder at its next tick.
kill "$premier"
wait "$premier" 2>/dev/null || true
for i in $(seq 31 40); do
    copie "texte-$i"
    sleep 0.2
done
attend_octets "$W/pp_cumul_tmp.txt" 'texte-40'
egal_octets "$W/pp_cumul.txt" "$(textes 1 40)"
[ "$(cat "$W/.glanette.verrou")" = "$second" ] || echec "le second ne tient pas le dossier"
[ "$(boites "$second")" = 0 ] || echec "le second a ouvert une boîte"
kill -0 "$second" || echec "le second s'est arrêté"
echo "dossier_partage: 1 passed, 0 failed"
