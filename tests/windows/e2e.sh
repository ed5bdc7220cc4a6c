#!/usr/bin/env bash
# The real glanette.exe from the zip, under Wine and Xvfb, in a folder whose
# name Windows-1252 cannot hold:
#   e2e.sh ZIP PROPRIETAIRE_WINDOWS INSTALLATEUR
# A burst of 20 copies from xclip is taken once each, in order, in the code
# page; the three files and the settings stay beside the exe; a second start
# under the same name in another letter case ends at once; texts a Windows
# program keeps out of clipboard tools are left out, and so is one the code
# page cannot store (the user is told); installed where it cannot write, the
# program goes to the user's folders; its uninstaller leaves the cumuls.
# Runs in the Wine session of wine.sh (sourced by lance.sh). Screenshots of
# the window and of the code page's notice are kept in CAPTURES
# (build/windows/captures by default).
set -euo pipefail
ZIP=$(readlink -f "$1")
PROPRIETAIRE=$(readlink -f "$2")
INSTALLATEUR=$(readlink -f "$3")
CAPTURES=${CAPTURES:-$(dirname "$ZIP")/captures}
mkdir -p "$CAPTURES"
source "$(dirname "$0")/../support/dossier_temp.sh"
PIDS_WINE=()

echec() {
  echo "ÉCHEC: $*" >&2
  [[ -n ${JOURNAL:-} && -s $JOURNAL ]] && { echo "--- sortie du programme:" >&2; cat "$JOURNAL" >&2; }
  exit 1
}

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$TMP/display" 2>/dev/null &
PIDS+=($!)
for _ in $(seq 100); do [[ -s $TMP/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$TMP/display")"
openbox --sm-disable >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
# Every Wine process of this test ends with it; and a Wine session left by
# an earlier program (the tests, without a display) is ended first, so that
# this one's desktop is on our Xvfb.
arrete_wine() { wineserver -k 2>/dev/null || true; }
arrete_wine
wineserver -w 2>/dev/null || true
trap 'arrete_wine; nettoie' EXIT

# fenetre_nommee MOTIF: waits for a visible window whose title matches.
fenetre_nommee() {
  local id=""
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] && break
    sleep 0.1
  done
  if [[ -z $id ]]; then
    for w in $(xdotool search --name . 2>/dev/null); do echo "fenêtre $w: $(xdotool getwindowname "$w")" >&2; done
    echec "pas de fenêtre « $1 »"
  fi
  echo "$id"
}

# attend_octets FICHIER ATTENDU [secondes]: the file holds exactly ATTENDU's bytes.
attend_octets() {
  local limite=$((${3:-20} * 10))
  for _ in $(seq "$limite"); do
    cmp -s "$1" "$2" && return 0
    sleep 0.1
  done
  od -c "$1" | tail -n 8 >&2 || true
  echec "$1 n'a pas le contenu attendu"
}

# In a folder whose name the code page cannot hold.
D="$TMP/Ωmega dossier"
mkdir -p "$D"
(cd "$D" && unzip -q "$ZIP")
P=$(find "$D" -mindepth 1 -maxdepth 1 -type d)
JOURNAL="$TMP/glanette.log"
(cd "$P" && exec wine ./glanette.exe >"$JOURNAL" 2>&1) &
PIDS+=($!)
fenetre=$(fenetre_nommee '^Glanette $')
sleep 1
# 1188 x 708 is the outer size, caption bar included: the client area that X
# shows is lower by the caption that Windows adds.
read -r largeur hauteur < <(xdotool getwindowgeometry "$fenetre" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
((largeur <= 1188 && hauteur < 708 && hauteur > 650)) || echec "fenêtre de ${largeur}x${hauteur}: le cadre n'est pas compté dans 1188 x 708"

# A burst of 20 copies, 0.2 s apart, from xclip on the X side.
: >"$TMP/attendu"
for i in $(seq 20); do
  printf 'copie %d é €µ°²' "$i" | xclip -selection clipboard -i
  printf 'copie %d é €µ°²\r\n' "$i" >>"$TMP/attendu.utf8"
  sleep 0.2
done
iconv -f UTF-8 -t WINDOWS-1252 "$TMP/attendu.utf8" | head -c -2 >"$TMP/attendu"
attend_octets "$P/pp_cumul.txt" "$TMP/attendu" 30

# Texts that a Windows program keeps out of clipboard tools, and one that
# the code page cannot store, are left out.
cp "$P/pp_cumul.txt" "$TMP/avant"
wine "$PROPRIETAIRE" exclu 'secret exclu' 2 || echec "proprietaire_windows exclu"
wine "$PROPRIETAIRE" historique0 'hors historique' 2 || echec "proprietaire_windows historique0"
wine "$PROPRIETAIRE" simple 'résistance 5 Ω → 6 Ω' 2 || echec "proprietaire_windows simple Ω"
cmp -s "$P/pp_cumul.txt" "$TMP/avant" || { tail -c 60 "$P/pp_cumul.txt" | od -c >&2; echec "un texte laissé de côté a été pris"; }
avis=$(xdotool search --onlyvisible --name '^Glanette$' 2>/dev/null | grep -vx "$fenetre" | head -n 1) || true
[[ -n $avis ]] || echec "pas d'avis pour le texte hors de la page de code"
import -window "$avis" "$CAPTURES/windows_avis.png" 2>/dev/null || true
xdotool key --window "$avis" Return 2>/dev/null || true
wine "$PROPRIETAIRE" simple 'après les secrets' 1 || echec "proprietaire_windows simple"
printf '\r\napr\xe8s les secrets' >>"$TMP/avant"
attend_octets "$P/pp_cumul.txt" "$TMP/avant"

for f in pp_cumul.txt pp_cumul_tmp.txt pp_tableau.txt; do
  [[ -f $P/$f ]] || echec "pas de $f à côté du programme"
done

# The window of the Windows build in SCAN, full display, for the README.
C="$TMP/capture"
cp -r "$P" "$C"
rm -f "$C"/pp_* "$C/glanette.ini"
printf 'RadioGroup_specif = 0\r\nCheckBox_af_mini = false\r\n' >"$C/glanette.ini"
printf 'Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n2021-03-04 10:00:00\t1.52\t3.10\t12.4\r\n2021-03-04 10:15:00\t1.61\t3.05\t12.6\r\n' >"$C/pp_cumul.txt"
mv "$C/glanette.exe" "$C/capture.exe"
(cd "$C" && exec wine ./capture.exe >/dev/null 2>&1) &
PIDS+=($!)
vue=$(fenetre_nommee 'enregistrements')
sleep 2
import -window "$vue" "$CAPTURES/windows_scan_complet.png" 2>/dev/null || true
wmctrl -i -c "$vue"
for _ in $(seq 300); do xdotool search --onlyvisible --name 'enregistrements' >/dev/null 2>&1 || break; sleep 0.1; done

# A second start, in another letter case, ends at once: one window only.
for nom in GLANETTE.EXE Glanette.exe; do
  A="$TMP/autre-$nom"
  cp -r "$P" "$A"
  rm -f "$A"/pp_* "$A"/*.ini
  mv "$A/glanette.exe" "$A/$nom"
  timeout 120 wine "$A/$nom" >/dev/null 2>&1 || echec "$nom n'a pas fini à sa seconde instance"
  [[ ! -e $A/pp_cumul.txt ]] || echec "$nom a démarré à côté de glanette.exe"
done
[[ $(xdotool search --onlyvisible --name ' lignes $|^Glanette $|enregistrements' | wc -l) -eq 1 ]] ||
  echec "plus d'une fenêtre de Glanette"

# Closed as the user closes it: the settings are written beside the exe.
wmctrl -i -c "$fenetre"
for _ in $(seq 300); do [[ -f $P/glanette.ini ]] && grep -q Edit_nom_cumul "$P/glanette.ini" && break; sleep 0.1; done
grep -q '^Edit_nom_cumul = pp_cumul.txt' "$P/glanette.ini" || echec "les réglages ne sont pas à côté du programme"
grep -q "^dossier_choisi = .*Ωmega dossier" "$P/glanette.ini" || { cat "$P/glanette.ini" >&2; echec "le dossier n'est pas en UTF-8"; }
wineserver -w

# Installed where it cannot write: the files go to the user's folders.
# The Wine prefix is the tests' own: what an earlier run left there goes.
I="$WINEPREFIX/drive_c/Program Files/Glanette"
rm -rf "$I" "$WINEPREFIX"/drive_c/users/*/Documents/Glanette "$HOME/Documents/Glanette" \
  "$WINEPREFIX"/drive_c/users/*/AppData/Local/Glanette
timeout 300 wine "$INSTALLATEUR" /S || echec "l'installateur a échoué"
[[ -f $I/glanette.exe && -f $I/platforms/qwindows.dll ]] || echec "rien d'installé dans Program Files"
ls "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Glanette.lnk" >/dev/null ||
  echec "pas d'entrée dans le menu Démarrer"
if [[ $(id -u) -eq 0 ]] && mount --bind "$I" "$I" 2>/dev/null; then
  mount -o remount,bind,ro "$I"
  # Wine's processes first: a file still open keeps the folder mounted.
  umount_i() {
    arrete_wine
    wineserver -w 2>/dev/null || true
    while umount "$I" 2>/dev/null; do :; done
  }
  trap 'umount_i; nettoie' EXIT
  (cd "$I" && exec wine ./glanette.exe >"$JOURNAL" 2>&1) &
  PIDS+=($!)
  fenetre=$(fenetre_nommee '^Glanette $')
  sleep 1
  printf 'installé' | xclip -selection clipboard -i
  docs=$(find "$WINEPREFIX/drive_c/users" "$HOME" -path '*/Documents/Glanette/pp_cumul.txt' 2>/dev/null | head -n 1)
  for _ in $(seq 200); do
    docs=$(find -L "$WINEPREFIX/drive_c/users" "$HOME" -path '*Documents/Glanette/pp_cumul.txt' 2>/dev/null | head -n 1)
    [[ -n $docs ]] && break
    sleep 0.1
  done
  [[ -n $docs ]] || echec "le programme installé n'écrit pas dans les Documents de l'utilisateur"
  wmctrl -i -c "$fenetre"
  wineserver -w
  find -L "$WINEPREFIX/drive_c/users" -path '*AppData/Local/Glanette/glanette.ini' | grep -q . ||
    echec "les réglages du programme installé ne sont pas dans %LOCALAPPDATA%\\Glanette"
  umount_i
  installe="installé en lecture seule: Documents et %LOCALAPPDATA%"
else
  installe="mode installé non vérifié (il faut root pour un montage en lecture seule)"
fi

# The uninstaller removes what it installed and leaves a cumul kept there.
printf 'à garder' >"$I/pp_cumul.txt"
# It runs from a copy of itself in the temporary folder: its end is Wine's.
timeout 300 wine "$I/desinstaller-glanette.exe" /S || echec "la désinstallation a échoué"
timeout 300 wineserver -w
[[ ! -e $I/glanette.exe && ! -e $I/platforms ]] || echec "des fichiers installés restent"
[[ -f $I/pp_cumul.txt ]] || echec "la désinstallation a supprimé le cumul"
echo "windows e2e: rafale 20/20 dans l'ordre, secrets et Ω laissés, 2e instance refusée (GLANETTE.EXE, Glanette.exe), réglages à côté, $installe, désinstallation sans le cumul: 1 passed, 0 failed"
