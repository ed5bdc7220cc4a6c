#!/usr/bin/env bash
# One running instance per executable file name, with the real program.
source "$(dirname "$0")/commun.sh"
export QT_QPA_PLATFORM=offscreen

vivant_apres() { sleep "$2"; kill -0 "$1" 2>/dev/null; }

lance "$TMP/a" glanette
premier=$LANCE
vivant_apres "$premier" 1 || echec "le premier lancement s'arrête"

# Same file name, even from another folder: ends at once, silently.
mkdir -p "$TMP/b"
cp "$GLANETTE" "$TMP/b/glanette"
debut=$(date +%s)
(cd "$TMP/b" && timeout 10 ./glanette >"$TMP/b/sortie" 2>&1) || echec "le second lancement a rendu $?"
[ $(($(date +%s) - debut)) -lt 5 ] || echec "le second lancement a duré"
[ ! -s "$TMP/b/sortie" ] || echec "le second lancement a écrit: $(cat "$TMP/b/sortie")"
[ ! -e "$TMP/b/pp_cumul.txt" ] && [ ! -e "$TMP/b/pp_tableau.txt" ] || echec "le second lancement a écrit des fichiers"
kill -0 "$premier" || echec "le premier s'est arrêté"

# Another file name starts beside it.
lance "$TMP/c" glanette2
vivant_apres "$LANCE" 1 || echec "la copie sous un autre nom s'arrête"
kill "$LANCE"

# After the first one is killed, a new start works.
kill -9 "$premier"
wait "$premier" 2>/dev/null || true
lance "$TMP/a" glanette
vivant_apres "$LANCE" 1 || echec "le lancement après un kill -9 s'arrête"
echo "instance_unique: 1 passed, 0 failed"
