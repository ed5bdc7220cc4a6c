#!/usr/bin/env bash
# Runs a test program inside a headless sway session of its own; where sway
# cannot start, says so and succeeds.
set -euo pipefail
source "$(dirname "$0")/../support/sway.sh"

source "$(dirname "$0")/../support/dossier_temp.sh"

if ! demarre_sway; then
    echo "wayland: skipped: $RAISON_SWAY"
    exit 0
fi
"$@"
