#!/usr/bin/env bash
# Started outside a graphical session, the program says so in one French line
# and ends with status 1 (Qt alone would abort with a core dump).
source "$(dirname "$0")/commun.sh"

# essai NOM LIGNE_ATTENDUE [VARIABLE=VALEUR...]: runs the program with only
# those display variables; its last line of errors must be LIGNE_ATTENDUE.
essai() {
    local nom=$1 attendu=$2
    shift 2
    local statut=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$GLANETTE" >"$TMP/sortie" 2>"$TMP/erreurs" || statut=$?
    JOURNAL="$TMP/erreurs"
    [ "$statut" = 1 ] || echec "$nom: statut $statut au lieu de 1"
    [ ! -s "$TMP/sortie" ] || echec "$nom: sortie standard non vide"
    [ "$(tail -n 1 "$TMP/erreurs")" = "$attendu" ] || echec "$nom: dernière ligne inattendue"
}

essai "sans affichage" "Glanette a besoin d'une session graphique : ni DISPLAY ni WAYLAND_DISPLAY n'est défini."
[ "$(wc -l <"$TMP/erreurs")" = 1 ] || echec "sans affichage: plus d'une ligne"

# A display named but served by nobody.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
essai "affichage absent" "Glanette a besoin d'une session graphique : l'affichage ne peut pas être ouvert." DISPLAY=":$n"
echo "sans_affichage: 2 passed, 0 failed"
