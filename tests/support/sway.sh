# A headless sway session for the tests, with XWayland. Sourced by a script
# that has set TMP (a folder of its own) and PIDS (processes to stop at exit).
# sway will not run as root: as root it runs as the unprivileged uid 65534,
# in a runtime folder of its own that root's clients reach all the same, and
# lets root's clients into its X server.
#
# demarre_sway [SORTIES]: exports WAYLAND_DISPLAY, DISPLAY, XDG_RUNTIME_DIR
# and SWAYSOCK (for swaymsg) for a session with that many screens (1 unless
# told), or returns 1 with the reason in RAISON_SWAY.
demarre_sway() {
    RAISON_SWAY=""
    if ! command -v sway >/dev/null; then
        RAISON_SWAY="sway n'est pas installé (scripts/install-deps)"
        return 1
    fi
    local dossier="$TMP/sway"
    local lanceur=()
    mkdir -p "$dossier/run"
    if [ "$(id -u)" -eq 0 ]; then
        if ! command -v setpriv >/dev/null; then
            RAISON_SWAY="setpriv manque pour lancer sway sans les droits de root"
            return 1
        fi
        lanceur=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        chmod 711 "$TMP"
        chown -R 65534:65534 "$dossier"
    fi
    chmod 700 "$dossier/run"
    cat >"$dossier/config" <<'FIN'
xwayland enable
exec sh -c 'if command -v xhost >/dev/null; then xhost +si:localuser:root >/dev/null; fi; echo "$WAYLAND_DISPLAY $DISPLAY" > "$HOME/session.tmp" && mv "$HOME/session.tmp" "$HOME/session"'
FIN
    chmod 644 "$dossier/config"
    env -i PATH="$PATH" HOME="$dossier" XDG_RUNTIME_DIR="$dossier/run" \
        WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS="${1:-1}" WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman \
        "${lanceur[@]}" sway -c "$dossier/config" >"$dossier/journal" 2>&1 &
    SWAY_PID=$!
    PIDS+=("$SWAY_PID")
    for _ in $(seq 100); do
        [ -s "$dossier/session" ] && break
        kill -0 "$SWAY_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$dossier/session" ]; then
        RAISON_SWAY="sway ne démarre pas: $(tail -n 3 "$dossier/journal" | tr '\n' ' ')"
        return 1
    fi
    read -r WAYLAND_DISPLAY DISPLAY <"$dossier/session"
    SWAYSOCK=$(ls "$dossier"/run/sway-ipc.*.sock 2>/dev/null | head -n 1)
    export WAYLAND_DISPLAY DISPLAY XDG_RUNTIME_DIR="$dossier/run" SWAYSOCK
    unset XDG_SESSION_TYPE
}
