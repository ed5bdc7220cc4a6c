#!/usr/bin/env bash
# Texts copied inside the program through Qt's clipboard (Ctrl+C in the
# cumul box, in the prefix box, the table's "PP" button) are taken as the
# clipboard holds them, between texts copied by another program: each once,
# in order, and never an empty text in their place.
source "$(dirname "$0")/commun.sh"

demarre_xvfb
W="$TMP/travail"
mkdir -p "$W"
printf 'RadioGroup_specif = 0\r\nCheckBox_af_mini = false\r\n' >"$W/glanette.ini"
lance "$W" glanette
id=$(fenetre_de "$LANCE")
sleep 1

# attend_cumul: waits until the cumul file holds exactly $TMP/cumul.
attend_cumul() {
    for _ in $(seq 100); do
        cmp -s "$W/pp_cumul.txt" "$TMP/cumul" && return 0
        sleep 0.1
    done
    echo "attendu:" >&2
    od -c "$TMP/cumul" >&2
    echo "contenu de pp_cumul.txt:" >&2
    od -c "$W/pp_cumul.txt" >&2 || true
    echec "le cumul n'est pas celui attendu ($1)"
}
# clique X Y: a click at these coordinates of the window's surface.
clique() {
    xdotool mousemove --window "$id" "$1" "$2" click 1
    sleep 0.3
}
touches() {
    xdotool key --delay 50 "$@"
    sleep 0.3
}

# Another program's text, with a measurement block for the table.
copie 'alpha line\nbeta line\nTimestamp\tVoltage\n2021-03-04 10:00:00\t12.9\n'
printf 'alpha line\r\nbeta line\r\nTimestamp\tVoltage\r\n2021-03-04 10:00:00\t12.9\r\n' >"$TMP/cumul"
attend_cumul "le texte de xclip"

# The cumul box (359, 89, 280 × 529): its first line selected and copied.
clique 450 300
touches ctrl+Home shift+End ctrl+c
printf '\r\nalpha line' >>"$TMP/cumul"
attend_cumul "Ctrl+C dans le cumul"
[ "$(xclip -o -selection clipboard)" = "alpha line" ] ||
    echec "Ctrl+C dans le cumul ne met pas la ligne au presse-papier"

# The prefix box (678, 250, 89 × 21), which holds "SCAN".
clique 720 260
touches ctrl+a ctrl+c
printf '\r\nSCAN' >>"$TMP/cumul"
attend_cumul "Ctrl+C dans le préfixe"

# The table's "PP" (1119, 22, 38 × 27): the table as it stands, once.
cp "$W/pp_tableau.txt" "$TMP/tableau"
[ -s "$TMP/tableau" ] || echec "pas de tableau"
clique 1138 35
printf '\r\n' >>"$TMP/cumul"
cat "$TMP/tableau" >>"$TMP/cumul"
attend_cumul "le PP du tableau"

# Then Ctrl+C in the cumul box again: its second line.
clique 450 300
touches ctrl+Home Down shift+End ctrl+c
printf '\r\nbeta line' >>"$TMP/cumul"
attend_cumul "Ctrl+C après le PP"

copie 'dernier texte'
printf '\r\ndernier texte' >>"$TMP/cumul"
attend_cumul "le dernier texte de xclip"
sleep 2
cmp -s "$W/pp_cumul.txt" "$TMP/cumul" || echec "le cumul a changé après coup"
egal_octets "$W/pp_cumul_tmp.txt" 'dernier texte'
echo "copie_interne: 1 passed, 0 failed"
