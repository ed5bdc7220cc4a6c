#!/usr/bin/env bash
# Screenshots of the window in its four states (SCAN or "aucune", full or
# minimum display), with its help open, and of the table's chart on a day of
# a probe's measurements, kept in the folder given as second argument
# (`make capture` refreshes those of docs/).
source "$(dirname "$0")/commun.sh"
CAPTURES=$2
mkdir -p "$CAPTURES"

capture() {
    import -window "$id" "$CAPTURES/$1.png"
    local taille
    taille=$(identify -format '%wx%h' "$CAPTURES/$1.png")
    [ "$taille" = "1188x708" ] || echec "$1: capture de $taille"
}

demarre_xvfb
for etat in "0 false scan_complet" "0 true scan_minimum" "1 false aucune_complet" "1 true aucune_minimum"; do
    set -- $etat
    W="$TMP/$3"
    mkdir -p "$W"
    printf 'RadioGroup_specif = %s\r\nCheckBox_af_mini = %s\r\n' "$1" "$2" >"$W/glanette.ini"
    printf 'Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n2021-03-04 10:00:00\t1.52\t3.10\t12.4\r\n2021-03-04 10:15:00\t1.61\t3.05\t12.6\r\n' >"$W/pp_cumul.txt"
    lance "$W" glanette
    id=$(fenetre_de "$LANCE")
    sleep 1
    capture "$3"
    if [ "$3" = scan_complet ]; then
        # The "Aide" button, 10, 46 and 113 × 33 in the window.
        xdotool mousemove --window "$id" 66 62 click 1
        sleep 0.5
        capture aide
    fi
    kill "$LANCE"
    wait "$LANCE" 2>/dev/null || true
done
# The chart: a day and a half of copies (bench/genere_cumul.sh), opened by
# its button, 649, 472 and 27 × 25 in the window.
W="$TMP/graphique"
mkdir -p "$W"
printf 'RadioGroup_specif = 0\r\nCheckBox_af_mini = false\r\n' >"$W/glanette.ini"
bash "$(dirname "$0")/../../bench/genere_cumul.sh" 200000 "$W/pp_cumul.txt"
lance "$W" glanette
id=$(fenetre_de "$LANCE")
sleep 1
xdotool mousemove --window "$id" 662 484 click 1
graphique=$(fenetre_nommee "Graphique du tableau")
sleep 1
import -window "$graphique" "$CAPTURES/graphique.png"
[ "$(identify -format '%w' "$CAPTURES/graphique.png")" -ge 600 ] || echec "graphique: capture trop petite"
kill "$LANCE"
wait "$LANCE" 2>/dev/null || true
echo "ecran: 1 passed, 0 failed"
