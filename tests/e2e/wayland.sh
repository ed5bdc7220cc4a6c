#!/usr/bin/env bash
# The real program in a sway session, reached through XWayland as on a
# Wayland desktop, with none of its windows focused: texts copied by a native
# Wayland program (wl-copy) are taken once each, in order, with no empty
# entry, and the cumul it copies reaches a native program (wl-paste). sway,
# like KWin, hands the clipboard to X clients only while one of their windows
# is active: this passes only through the data-control route.
# A secret copied in an X program, whose mark the bridge drops, is not taken.
# The program's own connection to the compositor goes through a relay that
# cuts it for real: the loss is said once, the X reader stands in (an X copy
# is taken), and once the relay lets it through again the route is back and
# takes what was copied meanwhile and after.
source "$(dirname "$0")/commun.sh"
source "$(dirname "$0")/../support/sway.sh"

# Two screens: the program's window on the first, the focus on the empty
# second one.
if ! demarre_sway 2; then
    echo "wayland: skipped: $RAISON_SWAY"
    exit 0
fi

PROPRIETAIRE=$(readlink -f "$2")
RELAIS=${3:+$(readlink -f "$3")}
W="$TMP/travail"
mkdir -p "$W"
printf 'RadioGroup_specif = 1\r\n' >"$W/glanette.ini"
if [ -n "$RELAIS" ]; then
    "$RELAIS" relais-glanette >"$TMP/relais" &
    RELAIS_PID=$!
    PIDS+=("$RELAIS_PID")
    for _ in $(seq 100); do
        grep -q prêt "$TMP/relais" && break
        sleep 0.1
    done
    grep -q prêt "$TMP/relais" || echec "le relais ne démarre pas"
    WAYLAND_DISPLAY=relais-glanette lance "$W" glanette
else
    lance "$W" glanette
fi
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

# A secret copied in an X program reaches the compositor without its mark:
# the X side, asked, still has it.
"$PROPRIETAIRE" secret 'mot de passe' &
PIDS+=($!)
sleep 2
egal_octets "$W/pp_cumul.txt" 'un\r\ndeux\r\n\r\ntrois'
wl_copie 'quatre'
attend_octets "$W/pp_cumul_tmp.txt" 'quatre'
CUMUL='un\r\ndeux\r\n\r\ntrois\r\nquatre'
egal_octets "$W/pp_cumul.txt" "$CUMUL"

if [ -z "$RELAIS" ]; then
    echo "wayland: 1 passed, 0 failed (connexion coupée: skipped, sans la route Wayland)"
    exit 0
fi
# boites: the number of the program's windows shown titled "Glanette": its
# boxes, the notice of the "PP" button's copy among them.
boites() {
    xdotool search --onlyvisible --pid "$LANCE" --name '^Glanette$' 2>/dev/null | wc -l
}
avant=$(boites)
kill -USR1 "$RELAIS_PID"
for _ in $(seq 100); do
    [ "$(boites)" -gt "$avant" ] && break
    sleep 0.1
done
[ "$(boites)" -eq $((avant + 1)) ] || echec "la perte de la connexion n'est pas dite une fois"
copie 'par X'
attend_octets "$W/pp_cumul_tmp.txt" 'par X'
wl_copie 'pendant'
sleep 3
[ "$(boites)" -eq $((avant + 1)) ] || echec "la perte de la connexion est dite plus d'une fois"
kill -USR2 "$RELAIS_PID"
attend_octets "$W/pp_cumul_tmp.txt" 'pendant'
wl_copie 'après'
attend_octets "$W/pp_cumul_tmp.txt" 'après'
sleep 1
egal_octets "$W/pp_cumul.txt" "$CUMUL\r\npar X\r\npendant\r\naprès"
[ "$(boites)" -eq $((avant + 1)) ] || echec "le retour de la connexion ouvre une boîte"
echo "wayland: 1 passed, 0 failed"
