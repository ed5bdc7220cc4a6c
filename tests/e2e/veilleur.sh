#!/usr/bin/env bash
# The real program under Xvfb takes each new clipboard text into its files.
source "$(dirname "$0")/commun.sh"

demarre_xvfb
W="$TMP/travail"
lance "$W" glanette
sleep 1

copie 'a\tb\r\nc\td\r\n'
attend_octets "$W/pp_cumul_tmp.txt" 'a\tb\r\nc\td\r\n'
copie 'B'
attend_octets "$W/pp_cumul_tmp.txt" 'B'
copie 'C'
attend_octets "$W/pp_cumul_tmp.txt" 'C'
egal_octets "$W/pp_cumul.txt" 'a\tb\r\nc\td\r\n\r\nB\r\nC'

# A restart with the clipboard unchanged takes nothing.
kill "$LANCE"
wait "$LANCE" 2>/dev/null || true
lance "$W" glanette
sleep 3
kill -0 "$LANCE" || echec "le programme s'est arrêté"
egal_octets "$W/pp_cumul.txt" 'a\tb\r\nc\td\r\n\r\nB\r\nC'
egal_octets "$W/pp_cumul_tmp.txt" 'C'

# A text copied afterwards is taken by the restarted program.
copie 'D'
attend_octets "$W/pp_cumul.txt" 'a\tb\r\nc\td\r\n\r\nB\r\nC\r\nD'
echo "veilleur: 1 passed, 0 failed"
