#!/usr/bin/env bash
# The real program in SCAN: its chart button opens the chart window beside
# the main one, and a copy taken while it is open adds its rows to the chart;
# in a comma locale too.
source "$(dirname "$0")/commun.sh"

# bloc PREMIERE N: a probe block of N rows a minute apart from 10:PREMIERE.
bloc() {
    printf 'Timestamp\\tTurbidity\\tDOCeq\\tNO3eq\\r\\n'
    for ((i = $1; i < $1 + $2; i++)); do
        printf '2021-03-04 10:%02d:00\\t1.%d\\t3.1\\t12.4\\r\\n' "$i" "$i"
    done
}

demarre_xvfb
for locale in C.UTF-8 fr_FR.UTF-8; do
    W="$TMP/$locale"
    mkdir -p "$W"
    printf 'RadioGroup_specif = 0\r\nCheckBox_af_mini = false\r\n' >"$W/glanette.ini"
    printf "$(bloc 0 2)" >"$W/pp_cumul.txt"
    LC_ALL=$locale lance "$W" glanette
    id=$(fenetre_de "$LANCE")
    sleep 0.5
    # The chart's button, 649, 472 and 27 × 25 in the window.
    xdotool mousemove --window "$id" 662 484 click 1
    fenetre_nommee "Graphique du tableau : 2 lignes" >/dev/null
    # The main window goes on taking copies: three new dates, three new rows.
    copie "$(bloc 2 3)"
    fenetre_nommee "Graphique du tableau : 5 lignes" >/dev/null
    [ "$(grep -c '^2021' "$W/pp_tableau.txt")" = 5 ] || echec "$locale: le tableau n'a pas 5 lignes"
    kill "$LANCE"
    wait "$LANCE" 2>/dev/null || true
done
echo "graphique: 1 passed, 0 failed"
