#!/usr/bin/env bash
# Runs a test program inside a headless sway session of its own; where sway
# cannot start, says so and succeeds.
set -euo pipefail
source "$(dirname "$0")/../support/sway.sh"

TMP=$(mktemp -d)
PIDS=()
nettoie() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$TMP"
}
trap nettoie EXIT

if ! demarre_sway; then
    echo "wayland: skipped: $RAISON_SWAY"
    exit 0
fi
"$@"
