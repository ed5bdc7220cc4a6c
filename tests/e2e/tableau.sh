#!/usr/bin/env bash
# The real program, started beside a cumul of two blocks, writes the merged
# table at once, with the user's decimal separator.
source "$(dirname "$0")/commun.sh"

demarre_xvfb
cumul='Campagne de mesures\r\nTimestamp\tTurbidity\tDOCeq\tNO3eq\r\n2021-03-04 10:00:00\t1.52\t3.10\t12.4\r\n2021-03-04 10:15:00\t1.61\t3.05\t12.6\r\n\r\nTimestamp\tTemperature\tVoltage\tDevice Tilt\r\n2021-03-04 10:15:00\t11.8\t12.9\t0.4\r\n2021-03-04 10:30:00\t11.9\t12.8\t0.5'
titre='Timestamp\tTurbidity\tDOCeq\tNO3eq\tTOCeq\tUV254f\tUV254t\tTemperature\tVoltage\tDevice Rotation\tDevice Tilt\r\n'

for cas in "C.UTF-8 ." "fr_FR.UTF-8 ,"; do
    set -- $cas
    W="$TMP/$1"
    mkdir -p "$W"
    printf "$cumul" >"$W/pp_cumul.txt"
    LC_ALL=$1 lance "$W" glanette
    p=$2
    attend_octets "$W/pp_tableau.txt" "${titre}2021-03-04 10:00:00\t1${p}52\t3${p}10\t12${p}4\t\t\t\t\t\t\t\r\n2021-03-04 10:15:00\t1${p}61\t3${p}05\t12${p}6\t\t\t\t11${p}8\t12${p}9\t\t0${p}4\r\n2021-03-04 10:30:00\t\t\t\t\t\t\t11${p}9\t12${p}8\t\t0${p}5\r\n"
    kill "$LANCE"
    wait "$LANCE" 2>/dev/null || true
done
echo "tableau: 1 passed, 0 failed"
