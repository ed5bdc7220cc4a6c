# A temporary folder for a test script and the processes it starts, all
# removed at exit. Sourced; sets TMP and PIDS.
TMP=$(mktemp -d)
PIDS=()

nettoie() {
    # SIGTERM lets Xvfb remove its lock and socket, so that the next display
    # number it hands out is free.
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$TMP"
}
trap nettoie EXIT
