#!/usr/bin/env bash
# The real program on a full disk and in a working folder deleted then made
# again: the files keep their old bytes, one error box shows the lasting
# failure, and once a write succeeds every text copied meanwhile is in the
# cumul, in order, once.
source "$(dirname "$0")/commun.sh"

demarre_xvfb

# boites: how many error boxes (windows titled "Glanette") are open.
boites() { xdotool search --onlyvisible --name '^Glanette$' 2>/dev/null | wc -l; }
ferme_boites() {
    for id in $(xdotool search --onlyvisible --name '^Glanette$' 2>/dev/null); do
        xdotool key --window "$id" Return 2>/dev/null || true
        xdotool keyup Return 2>/dev/null || true
    done
}

# A working folder deleted while the program runs, then made again.
W="$TMP/efface"
lance "$W" glanette
sleep 1
copie 'A'
attend_octets "$W/pp_cumul.txt" 'A'
mv "$W" "$W.parti"
copie 'B'
sleep 2.5
[ "$(boites)" = 1 ] || echec "une boîte d'erreur attendue, $(boites) vues"
mkdir "$W"
ferme_boites
attend_octets "$W/pp_cumul.txt" 'A\r\nB'
attend_octets "$W/pp_cumul_tmp.txt" 'B'
kill "$LANCE"
wait "$LANCE" 2>/dev/null || true

if [ "$(id -u)" != 0 ]; then
    echo "disque: disque plein sauté (monter un tmpfs demande root)"
    echo "disque: 1 passed, 0 failed"
    exit 0
fi

P="$TMP/petit"
mkdir -p "$P"
mount -t tmpfs -o size=2m glanette-e2e "$P" || {
    echo "disque: disque plein sauté (mount impossible ici)"
    echo "disque: 1 passed, 0 failed"
    exit 0
}
trap 'umount -l "$P" 2>/dev/null; nettoie' EXIT
# The program lives outside the small file system; its working folder in it.
mkdir -p "$P/w" "$TMP/prog"
printf 'dossier_choisi = %s\r\n' "$P/w" >"$TMP/prog/glanette.ini"
# Copied before the start: the clipboard still holds the last text copied
# above, which a first tick coming before the copy would take.
copie 'texte A'
lance "$TMP/prog" glanette
attend_octets "$P/w/pp_cumul.txt" 'texte A'
cp "$P/w/pp_tableau.txt" "$TMP/tableau_avant"
dd if=/dev/zero of="$P/bouchon" bs=64k 2>/dev/null || true
dd if=/dev/zero of="$P/bouchon2" bs=1 2>/dev/null || true
long=$(printf 'B%.0s' $(seq 6000))
copie "$long"
sleep 1.5
copie 'texte C'
sleep 1.5
copie 'texte D final'
sleep 1.5
egal_octets "$P/w/pp_cumul.txt" 'texte A'
egal_octets "$P/w/pp_cumul_tmp.txt" 'texte A'
cmp -s "$P/w/pp_tableau.txt" "$TMP/tableau_avant" || echec "le tableau a changé sur disque plein"

[ "$(boites)" = 1 ] || echec "une boîte d'erreur attendue sur disque plein, $(boites) vues"
rm -f "$P/bouchon" "$P/bouchon2"
ferme_boites
attend_octets "$P/w/pp_cumul.txt" "texte A\r\n$long\r\ntexte C\r\ntexte D final"
attend_octets "$P/w/pp_cumul_tmp.txt" 'texte D final'
kill "$LANCE"
wait "$LANCE" 2>/dev/null || true
echo "disque: 1 passed, 0 failed"
