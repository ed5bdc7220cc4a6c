#!/usr/bin/env bash
# Copies in quick succession are each taken, in order, once, also when each
# copy changes the owner twice within a few milliseconds; a text marked
# secret by a password manager is never taken; an owner that never answers
# leaves the window answering.
source "$(dirname "$0")/commun.sh"
PROPRIETAIRE=$(readlink -f "$2")

# Each owner takes over from the last before it goes: an owner that leaves
# the clipboard empties it, which is a text of its own (the empty one). The
# next owner is waited for until it holds the clipboard (a loaded machine
# may take more than a moment to start it): until its text is served, or,
# for one that never answers, until a read of it gets no answer.
prend_la_main() {
    local rc
    for _ in $(seq 200); do
        rc=0
        if [ -n "$1" ]; then
            [ "$(timeout 1 xclip -o -selection clipboard 2>/dev/null || true)" = "$1" ] && return 0
        else
            timeout 0.3 xclip -o -selection clipboard >/dev/null 2>&1 || rc=$?
            [ "$rc" -eq 124 ] && return 0
        fi
        sleep 0.05
    done
    echec "le nouveau propriétaire ne prend pas le presse-papier"
}

demarre_xvfb
W="$TMP/travail"
printf 'RadioGroup_specif = 1\r\n' >"$TMP/glanette.ini"
mkdir -p "$W"
cp "$TMP/glanette.ini" "$W/glanette.ini"
lance "$W" glanette
fenetre=$(fenetre_de "$LANCE")
sleep 1

# Sixty texts, one every 0.2 s, from an owner of our own.
"$PROPRIETAIRE" rafale 60 200 texte- &
rafale=$!
PIDS+=($rafale)
attendu=""
for i in $(seq 60); do attendu+="texte-$i\r\n"; done
attend_octets "$W/pp_cumul.txt" "${attendu%\\r\\n}" 30

# A text marked secret: nothing taken, the files unchanged.
cp "$W/pp_cumul.txt" "$TMP/avant"
"$PROPRIETAIRE" secret 'mot de passe' &
secret=$!
PIDS+=($secret)
prend_la_main 'mot de passe'
kill "$rafale"
sleep 2
cmp -s "$W/pp_cumul.txt" "$TMP/avant" || { tail -c 50 "$W/pp_cumul.txt" | od -c >&2; echec "le texte secret a été pris"; }
egal_octets "$W/pp_cumul_tmp.txt" 'texte-60'

# An owner that never answers: the window keeps answering the window
# manager's ping within a second, again and again, while the read waits.
"$PROPRIETAIRE" muet &
muet=$!
PIDS+=($muet)
prend_la_main ''
kill "$secret"
for _ in $(seq 10); do
    ms=$("$PROPRIETAIRE" ping "$fenetre" 1000) || echec "la fenêtre ne répond pas au ping (${ms} ms)"
    sleep 0.3
done
copie 'après le muet'
# The new owner holds the clipboard before the silent one goes: gone first,
# it would leave the clipboard empty for a moment, which is a text too.
prend_la_main 'après le muet'
kill "$muet"
attend_octets "$W/pp_cumul_tmp.txt" 'après le muet' 5
egal_octets "$W/pp_cumul.txt" "${attendu%\\r\\n}\r\naprès le muet"

# Twenty copies 0.3 s apart, each taken twice 5 ms apart by two owners, the
# first of which never answers (as XWayland on Weston hands them over): the
# change is read at once, the read given up for the second owner as soon as
# it comes, and each text, there far longer than the settle, is taken once,
# in order.
"$PROPRIETAIRE" double 20 300 double- &
PIDS+=($!)
doubles=""
for i in $(seq 20); do doubles+="double-$i\r\n"; done
attend_octets "$W/pp_cumul.txt" "${attendu%\\r\\n}\r\naprès le muet\r\n${doubles%\\r\\n}" 30
echo "rafale: 60 copies à 0,2 s prises, 20 copies à double changement prises, secret laissé, fenêtre réactive face au muet: 1 passed, 0 failed"
