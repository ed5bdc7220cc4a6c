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
kill -9 "$LANCE"
wait "$LANCE" 2>/dev/null || true

# The rest runs on Xvfb: texts are copied with xclip, and the start that
# cannot take its lock opens an error box.
unset QT_QPA_PLATFORM
demarre_xvfb
VERROU="$XDG_RUNTIME_DIR/glanette.instance.lock"

# second_silencieux: a start under the same name from another folder ends at
# once with status 0, says nothing and writes nothing.
second_silencieux() {
    rm -rf "$TMP/b"
    mkdir -p "$TMP/b"
    cp "$GLANETTE" "$TMP/b/glanette"
    (cd "$TMP/b" && timeout 10 ./glanette >"$TMP/b/sortie" 2>&1) || echec "$1: le second lancement a rendu $?"
    [ ! -s "$TMP/b/sortie" ] || echec "$1: le second lancement a écrit: $(cat "$TMP/b/sortie")"
    [ ! -e "$TMP/b/pp_cumul.txt" ] || echec "$1: le second lancement a écrit des fichiers"
}

# What a dead holder leaves in the lock file never keeps a start out: the
# file a kill -9 left, emptied as a kill during its first write leaves it;
# the id of a process that has ended, in the layout older versions wrote;
# bytes that mean nothing. The new start runs, takes copies, holds the lock.
true &
mort=$!
wait "$mort"
cas=("vide" "" "processus mort" "$mort\nglanette\n$(hostname)\n" "illisible" '\377\000\001')
for ((i = 0; i < ${#cas[@]}; i += 2)); do
    [ -e "$VERROU" ] || echec "pas de fichier de verrou laissé par le kill"
    printf "${cas[i + 1]}" >"$VERROU"
    dossier="$TMP/repris$i"
    lance "$dossier" glanette
    copie "repris $i"
    attend_octets "$dossier/pp_cumul_tmp.txt" "repris $i"
    [ "$(cat "$VERROU")" = "$LANCE" ] || echec "${cas[i]}: le verrou ne nomme pas $LANCE: $(od -c "$VERROU")"
    second_silencieux "${cas[i]}"
    kill -9 "$LANCE"
    wait "$LANCE" 2>/dev/null || true
done

# A runtime folder that cannot be made, its name taken by a file: the start
# says why in one line and in a box, writes nothing and fails.
printf 'x' >"$TMP/pas_un_dossier"
S="$TMP/sans_verrou"
mkdir -p "$S"
cp "$GLANETTE" "$S/glanette"
(cd "$S" && XDG_RUNTIME_DIR="$TMP/pas_un_dossier" exec ./glanette >"$S/sortie" 2>"$S/erreurs") &
refuse=$!
PIDS+=("$refuse")
boite=$(fenetre_de "$refuse")
[ "$(xdotool getwindowname "$boite")" = Glanette ] || echec "titre de la boîte: $(xdotool getwindowname "$boite")"
ligne="Glanette ne peut pas démarrer : impossible de prendre le verrou $TMP/pas_un_dossier/glanette.instance.lock ("
[ "$(grep -cF "$ligne" "$S/erreurs")" = 1 ] || echec "ligne d'erreur attendue, reçu: $(cat "$S/erreurs")"
for _ in $(seq 50); do
    kill -0 "$refuse" 2>/dev/null || break
    xdotool key --window "$boite" Return 2>/dev/null || true
    sleep 0.2
done
statut=0
wait "$refuse" || statut=$?
[ "$statut" != 0 ] || echec "le lancement sans verrou a rendu 0"
[ ! -s "$S/sortie" ] || echec "sortie inattendue: $(cat "$S/sortie")"
[ ! -e "$S/pp_cumul.txt" ] && [ ! -e "$S/glanette.ini" ] || echec "le lancement sans verrou a écrit des fichiers"
echo "instance_unique: 1 passed, 0 failed"
