#!/usr/bin/env bash
# The real program as a user runs it, under Xvfb, each figure next to its
# floor measured in the same run:
#   start: launch to a window that answers the window manager's ping, next to
#          an empty Qt Widgets window's;
#   copy:  a probe block copied with xclip, to the cumul file written and the
#          window answering again, next to `dd conv=fsync` of the cumul file;
#   big copy: a text as large as the cumul copied, to both files written;
#   memory: peak resident size through start and the copies;
#   idle:   CPU per second with a 10 MB text already taken left on the clipboard.
# Each measure is repeated; min and median are given. Usage:
#   programme.sh GLANETTE FENETRE_VIDE PROPRIETAIRE [tailles en Mo...]
source "$(dirname "$(readlink -f "$0")")/../tests/e2e/commun.sh"
VIDE=$(readlink -f "$2")
PROPRIETAIRE=$(readlink -f "$3")
shift 3
TAILLES=("$@")
[ ${#TAILLES[@]} -gt 0 ] || TAILLES=(0 10 100)
ICI=$(dirname "$(readlink -f "$0")")
REPETITIONS=${REPETITIONS:-3}
demarre_xvfb

maintenant() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }
# min and median of numbers
resume() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {printf "min %d, médiane %d", v[1], v[int((NR+1)/2)]}'; }

# attend_reponse PID: waits for the process's window, then for its answer
# to a ping.
attend_reponse() {
    local id=""
    while [ -z "$id" ]; do
        id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] || sleep 0.01
        kill -0 "$1" 2>/dev/null || { echo "le programme s'est arrêté" >&2; exit 1; }
    done
    until "$PROPRIETAIRE" ping "$id" 200 >/dev/null; do :; done
    echo "$id"
}
pic_memoire() { awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$1/status"; }
# CPU time of every thread of the process, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }

demarre_vide() {
    local t0 t1
    t0=$(maintenant)
    "$VIDE" &
    local p=$!
    attend_reponse "$p" >/dev/null
    t1=$(maintenant)
    kill "$p"
    wait "$p" 2>/dev/null || true
    ms "$t0" "$t1"
}

bloc() {
    printf 'Timestamp\tTurbidity\tDOCeq\tNO3eq\n'
    for m in $(seq 10 59); do printf '2030-01-01 10:%02d:00\t1.%d\t2.%d\t3.%d\n' "$m" "$m" "$m" "$m"; done
}

for r in $(seq "$REPETITIONS"); do bloc | sed "s/^2030/20$((30 + r))/" >"$TMP/bloc$r.txt"; done
bash "$ICI/genere_cumul.sh" 10000000 "$TMP/dix.txt"
sed -i 's/^2021/2023/' "$TMP/dix.txt"

for mo in "${TAILLES[@]}"; do
    W="$TMP/w$mo"
    mkdir -p "$W"
    cp "$GLANETTE" "$W/glanette"
    if [ "$mo" -gt 0 ]; then
        bash "$ICI/genere_cumul.sh" $((mo * 1000000)) "$TMP/cumul$mo.txt"
    else
        : >"$TMP/cumul$mo.txt"
    fi
    taille=$(stat -c %s "$TMP/cumul$mo.txt")
    departs=() fichiers=() vides=() copies=() dds=() cats=() memoires=() grosses=()
    for r in $(seq "$REPETITIONS"); do
        rm -f "$W"/pp_*
        cp "$TMP/cumul$mo.txt" "$W/pp_cumul.txt"
        # The clipboard holds the text already taken: the start takes nothing.
        printf 'déjà pris' >"$W/pp_cumul_tmp.txt"
        printf 'déjà pris' | xclip -selection clipboard -i
        sync
        vides+=("$(demarre_vide)")

        t0=$(maintenant)
        (cd "$W" && exec ./glanette >/dev/null 2>&1) &
        p=$!
        id=$(attend_reponse "$p")
        t1=$(maintenant)
        departs+=("$(ms "$t0" "$t1")")
        sleep 1.5

        # One copy of a probe block: to the cumul file and an answering window.
        avant=$(stat -c %Y.%s "$W/pp_cumul.txt")
        t0=$(maintenant)
        xclip -selection clipboard -i <"$TMP/bloc$r.txt"
        while [ "$(stat -c %Y.%s "$W/pp_cumul.txt")" = "$avant" ]; do sleep 0.002; done
        t_fichier=$(maintenant)
        fichiers+=("$(ms "$t0" "$t_fichier")")
        until "$PROPRIETAIRE" ping "$id" 200 >/dev/null; do :; done
        t1=$(maintenant)
        copies+=("$(ms "$t0" "$t1")")

        t0=$(maintenant)
        dd if="$W/pp_cumul.txt" of="$TMP/copie_dd" bs=1M conv=fsync 2>/dev/null
        t1=$(maintenant)
        dds+=("$(ms "$t0" "$t1")")
        t0=$(maintenant)
        cat "$W/pp_cumul.txt" >/dev/null
        t1=$(maintenant)
        cats+=("$(ms "$t0" "$t1")")

        memoires+=("$(pic_memoire "$p")")

        if [ "$mo" -gt 0 ] && [ "$r" = 1 ]; then
            # A text as large as the cumul, copied: both files written.
            sed 's/^2021/2022/' "$TMP/cumul$mo.txt" >"$TMP/gros.txt"
            t0=$(maintenant)
            xclip -selection clipboard -i <"$TMP/gros.txt"
            t_xclip=$(maintenant) # xclip has read the text and owns the clipboard
            until [ "$(stat -c %s "$W/pp_cumul_tmp.txt")" = "$(stat -c %s "$TMP/gros.txt")" ]; do
                sleep 0.01
            done
            t1=$(maintenant)
            until "$PROPRIETAIRE" ping "$id" 200 >/dev/null; do :; done
            t2=$(maintenant)
            grosses+=("$(ms "$t0" "$t1")")
            reponse_grosse=$(ms "$t0" "$t2")
            charge_xclip=$(ms "$t0" "$t_xclip")
            memoire_grosse=$(pic_memoire "$p")
        fi

        if [ "$r" = 1 ]; then
            # Idle with a 10 MB text taken and left on the clipboard.
            xclip -selection clipboard -i <"$TMP/dix.txt"
            until [ "$(stat -c %s "$W/pp_cumul_tmp.txt")" = "$(stat -c %s "$TMP/dix.txt")" ]; do sleep 0.05; done
            sleep 2
            c0=$(cpu_ns "$p")
            sleep 10
            c1=$(cpu_ns "$p")
            repos=$(awk -v a="$c0" -v b="$c1" 'BEGIN {printf "%.2f", (b - a) / 1e6 / 10}')
        fi
        kill "$p"
        wait "$p" 2>/dev/null || true
    done
    echo "== cumul de $((taille / 1000000)) Mo ($taille octets), $REPETITIONS fois"
    echo "  démarrage jusqu'à une fenêtre qui répond: $(resume "${departs[@]}") ms; fenêtre Qt vide: $(resume "${vides[@]}") ms"
    echo "  une copie (bloc de 50 lignes, SCAN), de xclip au fichier du cumul: $(resume "${fichiers[@]}") ms"
    echo "  la même jusqu'au fichier et à la fenêtre qui répond: $(resume "${copies[@]}") ms; dd conv=fsync du cumul: $(resume "${dds[@]}") ms; cat: $(resume "${cats[@]}") ms"
    echo "  pic de mémoire résidente, démarrage et une copie: $(resume "${memoires[@]}") Mo"
    if [ ${#grosses[@]} -gt 0 ]; then
        echo "  un texte de la taille du cumul copié: deux fichiers écrits en ${grosses[0]} ms dont ${charge_xclip} ms pour que xclip lise le texte et prenne le presse-papier, fenêtre qui répond en $reponse_grosse ms (pic de mémoire ensuite: $memoire_grosse Mo)"
    fi
    echo "  repos, texte de 10 Mo pris laissé au presse-papier: $repos ms de CPU par seconde"
done
