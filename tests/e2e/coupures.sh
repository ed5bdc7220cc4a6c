#!/usr/bin/env bash
# The real program killed with SIGKILL at random moments while texts are
# copied: after every kill the cumul file is whole (each text taken at most
# once, in the order copied), and a text that stayed on the clipboard for two
# seconds before the kill is there exactly once after the restart.
source "$(dirname "$0")/commun.sh"

demarre_xvfb
W="$TMP/travail"
C="$W/pp_cumul.txt"

# verifie: the cumul file is "texte-N" lines joined by CR LF, N increasing.
verifie() {
    [ -e "$C" ] || return 0
    local precedent=0 ligne n
    if [ -s "$C" ] && [ "$(tail -c 1 "$C" | od -An -c | tr -d ' ')" = '\n' ]; then
        echec "le cumul finit par un saut de ligne: $(od -c "$C" | tail -n 3)"
    fi
    while IFS= read -r ligne || [ -n "$ligne" ]; do
        ligne=${ligne%$'\r'}
        [[ "$ligne" =~ ^texte-([0-9]+)$ ]] || echec "cumul déchiré ou texte inconnu: '$ligne'"
        n=${BASH_REMATCH[1]}
        ((n > precedent)) || echec "texte-$n pris deux fois ou hors d'ordre"
        precedent=$n
    done <"$C"
}

# compte N: how many times texte-N is in the cumul file.
compte() { tr -d '\r' <"$C" 2>/dev/null | grep -cx "texte-$1" || true; }

RANDOM=4242
debut=$SECONDS
coupures=0
i=0
while ((SECONDS - debut < 55)); do
    lance "$W" glanette
    sleep 0.$((RANDOM % 5))
    i=$((i + 1))
    copie "texte-$i"
    if ((i % 6 == 0)); then
        # Stays two seconds: must be kept exactly once, restart or not.
        sleep 2.1
        kill -KILL "$LANCE"
        wait "$LANCE" 2>/dev/null || true
        verifie
        [ "$(compte "$i")" = 1 ] || echec "texte-$i resté 2 s n'est pas pris une fois avant la coupure"
        lance "$W" glanette
        sleep 1.5
        [ "$(compte "$i")" = 1 ] || echec "texte-$i doublé ou perdu au redémarrage"
    else
        # Within the tick: some kills land between the writes of a copy.
        sleep 0.$((RANDOM % 10))$((RANDOM % 10))
    fi
    kill -KILL "$LANCE"
    wait "$LANCE" 2>/dev/null || true
    coupures=$((coupures + 1))
    verifie
done

((coupures >= 24)) || echec "seulement $coupures coupures"
# The last text, still on the clipboard, is taken once by a last start.
lance "$W" glanette
for _ in $(seq 50); do
    [ "$(compte "$i")" = 1 ] && break
    sleep 0.1
done
[ "$(compte "$i")" = 1 ] || echec "texte-$i non pris après le dernier redémarrage"
verifie
echo "coupures ($coupures SIGKILL, $(tr -d '\r' <"$C" | grep -c .) textes gardés): 1 passed, 0 failed"
