#!/usr/bin/env bash
# The real program in a sway session, reached through XWayland as on a
# Wayland desktop, with none of its windows focused: texts copied by a native
# Wayland program (wl-copy) are taken once each, in order, with no empty
# entry, and the cumul it copies reaches a native program (wl-paste). sway,
# like KWin, hands the clipboard to X clients only while one of their windows
# is active: this passes only through the data-control route.
source "$(dirname "$0")/commun.sh"
source "$(dirname "$0")/../support/sway.sh"

# Two screens: the program's window on the first, the focus on the empty
# second one.
if ! demarre_sway 2; then
    echo "wayland: skipped: $RAISON_SWAY"
    exit 0
fi

W="$TMP/travail"
mkdir -p "$W"
printf 'RadioGroup_specif = 1\r\n' >"$W/glanette.ini"
lance "$W" glanette
id=$(fenetre_de "$LANCE")

# focus_sur ECRAN: gives the focus to that screen's workspace.
focus_sur() {
    swaymsg -q focus output "$1" || echec "swaymsg ne déplace pas le focus"
}
focus_sur HEADLESS-2
arbre=$(swaymsg -t get_tree | tr -d ' \n')
grep -q '"type":"con"[^{]*"focused":true' <<<"$arbre" && echec "la fenêtre du programme a le focus"
sleep 1

wl_copie() {
    printf "$1" | wl-copy
}
wl_copie 'un'
attend_octets "$W/pp_cumul_tmp.txt" 'un'
wl_copie 'deux\n'
attend_octets "$W/pp_cumul_tmp.txt" 'deux\r\n'
wl_copie 'trois'
attend_octets "$W/pp_cumul_tmp.txt" 'trois'
sleep 1
egal_octets "$W/pp_cumul.txt" 'un\r\ndeux\r\n\r\ntrois'

# The focus going to the program's window and back takes nothing: no empty
# entry, no text taken twice.
focus_sur HEADLESS-1
sleep 1
focus_sur HEADLESS-2
sleep 1
egal_octets "$W/pp_cumul.txt" 'un\r\ndeux\r\n\r\ntrois'

# The "PP" button of the cumul, clicked without taking the focus.
xdotool mousemove --window "$id" 754 95 click 1
for _ in $(seq 100); do
    [ "$(wl-paste --no-newline 2>/dev/null)" = "$(printf 'un\ndeux\n\ntrois')" ] && break
    sleep 0.1
done
[ "$(wl-paste --no-newline 2>/dev/null)" = "$(printf 'un\ndeux\n\ntrois')" ] ||
    echec "le cumul copié n'atteint pas wl-paste: $(wl-paste --no-newline 2>&1 | od -c | head -n 5)"
sleep 1
egal_octets "$W/pp_cumul.txt" 'un\r\ndeux\r\n\r\ntrois'
echo "wayland: 1 passed, 0 failed"
