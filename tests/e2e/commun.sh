# Shared set-up of the end-to-end scripts: a temporary folder, a private
# runtime folder, an Xvfb display of our own, and clean-up on exit.
set -euo pipefail

GLANETTE=$(readlink -f "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/dossier_temp.sh"
export XDG_RUNTIME_DIR="$TMP/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

echec() {
    echo "ÉCHEC: $*" >&2
    if [ -n "${JOURNAL:-}" ] && [ -s "$JOURNAL" ]; then
        echo "--- sortie du programme:" >&2
        cat "$JOURNAL" >&2
    fi
    exit 1
}

# -noreset: without it the server resets when its last client leaves, and a
# program started at that moment cannot connect.
demarre_xvfb() {
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$TMP/display" 2>/dev/null &
    PIDS+=($!)
    for _ in $(seq 100); do
        [ -s "$TMP/display" ] && break
        sleep 0.1
    done
    [ -s "$TMP/display" ] || echec "Xvfb ne démarre pas"
    export DISPLAY=":$(cat "$TMP/display")"
}

# lance DOSSIER NOM: copies the program into DOSSIER under NOM and starts it
# there; its pid is in LANCE.
lance() {
    mkdir -p "$1"
    cp "$GLANETTE" "$1/$2"
    JOURNAL="$1/$2.log"
    (cd "$1" && exec "./$2" >"$JOURNAL" 2>&1) &
    LANCE=$!
    PIDS+=("$LANCE")
}

# copie TEXTE: puts the text (printf format) on the clipboard through xclip,
# which keeps serving it until another program takes the clipboard.
copie() {
    printf "$1" | xclip -selection clipboard -i
}

# attend_octets FICHIER TEXTE [secondes]: waits until the file holds exactly
# the bytes of TEXTE (printf format).
attend_octets() {
    printf "$2" >"$TMP/attendu"
    local limite=$((${3:-10} * 10))
    for _ in $(seq "$limite"); do
        cmp -s "$1" "$TMP/attendu" && return 0
        sleep 0.1
    done
    echo "contenu de $1:" >&2
    od -c "$1" >&2 || true
    echec "$1 ne contient pas $(printf '%q' "$2")"
}

# egal_octets FICHIER TEXTE: the file holds exactly these bytes now.
egal_octets() {
    printf "$2" >"$TMP/attendu"
    cmp -s "$1" "$TMP/attendu" || {
        od -c "$1" >&2 || true
        echec "$1 ne contient pas $(printf '%q' "$2")"
    }
}

# attend_fenetre MESSAGE CRITERES...: waits for a visible window that
# `xdotool search` finds by CRITERES and prints its id; fails with MESSAGE.
attend_fenetre() {
    local message=$1 id=""
    shift
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || echec "$message"
    echo "$id"
}

# fenetre_de PID: waits for the program's window and prints its id.
fenetre_de() {
    attend_fenetre "pas de fenêtre pour le processus $1" --pid "$1"
}

# fenetre_nommee MOTIF: waits for a visible window whose title matches MOTIF
# (a regular expression) and prints its id.
fenetre_nommee() {
    attend_fenetre "pas de fenêtre « $1 »" --name "$1"
}
