#!/usr/bin/env bash
# Screenshots of the window in its four states (SCAN or "aucune", full or
# minimum display), kept in the folder given as second argument.
source "$(dirname "$0")/commun.sh"
CAPTURES=$2
mkdir -p "$CAPTURES"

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
    import -window "$id" "$CAPTURES/$3.png"
    taille=$(identify -format '%wx%h' "$CAPTURES/$3.png")
    [ "$taille" = "1188x708" ] || echec "$3: capture de $taille"
    kill "$LANCE"
    wait "$LANCE" 2>/dev/null || true
done
echo "ecran: 1 passed, 0 failed"
