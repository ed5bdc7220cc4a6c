#!/usr/bin/env bash
# A large cumul: the window answers while the cumul is read and its table is
# built; texts copied meanwhile are taken once each, in order, and are in the
# table; the next start finds the table file right and leaves it as it is.
source "$(dirname "$0")/commun.sh"
ICI=$(dirname "$(readlink -f "$0")")
PROPRIETAIRE=$(readlink -f "$2")

# attend_repos PID: waits until the process has used no CPU for a second.
attend_repos() {
    local avant="" maintenant
    for _ in $(seq 600); do
        maintenant=$(awk '{print $14 + $15}' "/proc/$1/stat")
        [ "$maintenant" = "$avant" ] && return 0
        avant=$maintenant
        sleep 1
    done
    echec "le programme ne s'arrête pas de calculer"
}

demarre_xvfb
W="$TMP/travail"
mkdir -p "$W"
bash "$ICI/../../bench/genere_cumul.sh" 30000000 "$W/pp_cumul.txt"
printf 'déjà pris' >"$W/pp_cumul_tmp.txt"
copie 'déjà pris'
cp "$W/pp_cumul.txt" "$TMP/cumul_avant"

bloc() { # bloc N: a probe block dated after the cumul's end
    printf 'Timestamp\tTurbidity\tDOCeq\tNO3eq'
    for m in 10 11 12; do printf '\r\n2099-01-%02d 10:%02d:00\t1.%d\t2.%d\t3.%d' "$1" "$m" "$1" "$m" "$1"; done
}
lance "$W" glanette
fenetre=$(fenetre_de "$LANCE")
attendu=$(cat "$TMP/cumul_avant"; for n in 1 2 3 4 5; do printf '\r\n'; bloc "$n"; done)
for n in 1 2 3 4 5; do
    bloc "$n" | xclip -selection clipboard -i
    "$PROPRIETAIRE" ping "$fenetre" 1000 >/dev/null || echec "la fenêtre ne répond pas pendant le chargement"
    sleep 0.3
done
printf '%s' "$attendu" >"$TMP/cumul_attendu"
for _ in $(seq 300); do cmp -s "$W/pp_cumul.txt" "$TMP/cumul_attendu" && break; sleep 0.1; done
cmp -s "$W/pp_cumul.txt" "$TMP/cumul_attendu" || { tail -c 300 "$W/pp_cumul.txt" | od -c | tail >&2; echec "le cumul n'a pas chaque copie une fois, dans l'ordre"; }

# The table: the title, then one line per distinct date of the whole cumul.
dates=$(tr -d '\r' <"$TMP/cumul_attendu" | awk -F'\t' '/^2/ {print $1}' | sort -u | wc -l)
for _ in $(seq 300); do
    [ "$(grep -c '' "$W/pp_tableau.txt" 2>/dev/null)" = $((dates + 1)) ] && break
    sleep 0.1
done
[ "$(grep -c '' "$W/pp_tableau.txt")" = $((dates + 1)) ] || echec "le tableau n'a pas $((dates + 1)) lignes"
for n in 1 2 3 4 5; do
    grep -q "^2099-01-0$n 10:12:00	1.$n	2.12	3.$n" "$W/pp_tableau.txt" || echec "la copie $n manque au tableau"
done
sleep 1
kill "$LANCE"
wait "$LANCE" 2>/dev/null || true

# Started again: the table built anew is the one in the file, left untouched.
avant=$(stat -c '%i %Y.%y %s' "$W/pp_tableau.txt")
lance "$W" glanette
fenetre_de "$LANCE" >/dev/null
attend_repos "$LANCE"
[ "$(stat -c '%i %Y.%y %s' "$W/pp_tableau.txt")" = "$avant" ] || echec "le tableau juste a été réécrit"
cmp -s "$W/pp_cumul.txt" "$TMP/cumul_attendu" || echec "le cumul a changé au redémarrage"
echo "demarrage: fenêtre réactive pendant le chargement, copies prises une fois, tableau juste: 1 passed, 0 failed"
