#!/usr/bin/env bash
# The real program as a user runs it, under Xvfb, on generated probe cumuls
# (bench/genere_cumul.sh), each figure next to its floor measured in the same
# run:
#   start:    launch to a window that answers the window manager's ping, next
#             to an empty Qt Widgets window's; launch to the table file written;
#   copy:     one probe block copied with xclip, to the cumul file written, the
#             table file written and the window answering again, next to
#             `dd conv=fsync` and `cat` of the whole cumul file; the bytes the
#             copy wrote (/proc/PID/io: write_bytes, what reached the disk,
#             and wchar, every write() including those to the X server) next
#             to the size of the text copied;
#   burst:    60 copies 0.2 s apart from one owner: how many distinct texts
#             reach the cumul, in order, and how late the last one comes;
#   PP:       the table's "PP" button (SCAN), and the cumul's (shown in
#             "aucune" only: a start of its own), to `xclip -o` giving the
#             whole text, next to `xclip -o` of the same bytes from xclip;
#   big copy: a text as large as the cumul copied, to both files written and
#             the window answering, next to reading it from xclip and writing
#             it twice with dd;
#   memory:   peak resident size (VmHWM) through start and one copy, then
#             through the big copy, also as a multiple of the cumul's size;
#   idle:     CPU per second with a 10 MB text already taken left on the
#             clipboard.
# Each measure is repeated REPETITIONS times (3 by default); min and median
# are given, and the ratio of the medians to the floor's. Usage:
#   programme.sh GLANETTE FENETRE_VIDE PROPRIETAIRE [tailles en Mo...]
# with sizes in MB (1000 for 1 GB), 0 10 100 by default. The generated files
# and the working folder go to the temporary folder, or under build/ when it
# is a tmpfs (no disk behind it) or has less than ten times the largest size
# free.
source "$(dirname "$(readlink -f "$0")")/../tests/e2e/commun.sh"
VIDE=$(readlink -f "$2")
PROPRIETAIRE=$(readlink -f "$3")
shift 3
TAILLES=("$@")
[ ${#TAILLES[@]} -gt 0 ] || TAILLES=(0 10 100)
ICI=$(dirname "$(readlink -f "$0")")
REPETITIONS=${REPETITIONS:-3}
RAFALE=60 # copies in a burst, one every 200 ms

plus_grande=0
for mo in "${TAILLES[@]}"; do
    [[ "$mo" =~ ^[0-9]+$ ]] || echec "taille en Mo attendue: $mo"
    [ "$mo" -le "$plus_grande" ] || plus_grande=$mo
done
besoin=$(((plus_grande + 10) * 10000000))
D="$TMP/donnees"
if [ "$(stat -f -c %T "$TMP")" = tmpfs ] || [ "$(df -B1 --output=avail "$TMP" | tail -n 1)" -lt "$besoin" ]; then
    mkdir -p "$ICI/../build"
    D=$(mktemp -d "$ICI/../build/banc_programme.XXXXXX")
    trap 'rm -rf "$D"; nettoie' EXIT
fi
mkdir -p "$D"
JOURNAL="$D/journal" # the program's messages, shown if a run fails
libre=$(df -B1 --output=avail "$D" | tail -n 1)
[ "$libre" -ge "$besoin" ] || echo "attention: $((libre / 1000000)) Mo libres dans $D, il en faudrait $((besoin / 1000000))" >&2
echo "fichiers dans $D ($(stat -f -c %T "$D"), $((libre / 1000000000)) Go libres); $REPETITIONS répétitions"
demarre_xvfb

# Microseconds since the epoch, without starting a process.
us() { local t=$EPOCHREALTIME; echo "${t/[.,]/}"; }
# resume FACTEUR FORMAT VALEURS...: "min A, médiane B", each value divided by FACTEUR.
resume() {
    local f=$1 fmt=$2
    shift 2
    printf '%s\n' "$@" | sort -g | awk -v f="$f" -v fmt="$fmt" '{v[NR] = $1}
        END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
             printf "min " fmt ", médiane " fmt, v[1] / f, m / f}'
}
ms() { resume 1000 %.1f "$@"; printf ' ms'; }
mediane() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# fois A B: A / B, or "—" when B is nothing.
fois() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.1f", a / b; else printf "—"}'; }

# attend_que SECONDES PAUSE COMMANDE...: runs the command until it succeeds;
# fails past the time.
attend_que() {
    local limite=$(($(us) + $1 * 1000000)) pause=$2
    shift 2
    until "$@"; do
        [ "$(us)" -lt "$limite" ] || echec "attente trop longue: $*"
        sleep "$pause"
    done
}
a_change() { [ "$(stat -c %Y.%s "$1" 2>/dev/null)" != "$2" ]; }
taille_est() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ]; }
contient() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
# avis_de PID: the process's notice ("Glanette", the main window's title
# ending with a space), when it shows one.
avis_de() { xdotool search --all --onlyvisible --pid "$1" --name '^Glanette$' 2>/dev/null | head -n 1 | grep .; }
# ferme AVIS: Return pressed on the notice; true once it is gone (a key
# that comes before the notice is active is lost).
ferme() {
    xdotool mousemove --window "$1" 5 5 key Return 2>/dev/null || true
    sleep 0.1
    ! xdotool search --onlyvisible --name '^Glanette$' | grep -qx "$1"
}
nom_change() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" != "$2" ]; }
# presse_papier_de OCTETS: the clipboard's text, read with xclip into
# $D/sortie, has that many bytes.
presse_papier_de() {
    xclip -o -selection clipboard >"$D/sortie" 2>/dev/null || true
    taille_est "$D/sortie" "$1"
}
# jusqua_presse_papier FILE MESSAGE COMMAND...: runs the command and prints
# the µs until the clipboard gives FILE's bytes whole; fails with MESSAGE
# otherwise.
jusqua_presse_papier() {
    local t0 t1 fichier=$1 message=$2
    shift 2
    t0=$(us)
    "$@"
    local limite=$((t0 + LIM * 1000000))
    until presse_papier_de "$(stat -c %s "$fichier")"; do
        [ "$(us)" -lt "$limite" ] ||
            echec "$message: le presse-papier rend $(stat -c %s "$D/sortie") octets au lieu de $(stat -c %s "$fichier")"
        sleep 0.005
    done
    t1=$(us)
    cmp -s "$D/sortie" "$fichier" || echec "$message"
    echo $((t1 - t0))
}
# clic_pp WINDOW X Y FILE MESSAGE: the same for a click on a "PP" button.
clic_pp() {
    jusqua_presse_papier "$4" "$5" xdotool mousemove --window "$1" "$2" "$3" click --delay 0 1
}
# xclip stays to serve the text: it must not hold the output of $(...) open.
met_presse_papier() { xclip -selection clipboard -i >/dev/null 2>&1; }

# attend_repos PID: waits until the process has used no CPU for half a
# second (a large cumul read and its table built); prints, in µs since the
# epoch, when it last worked.
attend_repos() {
    local avant="" maintenant dernier calme=0
    dernier=$(us)
    while [ "$calme" -lt 5 ]; do
        maintenant=$(awk '{print $14 + $15}' "/proc/$1/stat")
        if [ "$maintenant" = "$avant" ]; then
            calme=$((calme + 1))
        else
            calme=0
            dernier=$(us)
        fi
        avant=$maintenant
        sleep 0.1
    done
    echo "$dernier"
}

# attend_reponse PID: waits for the process's window, then for its answer
# to a ping.
attend_reponse() {
    local id=""
    while [ -z "$id" ]; do
        id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] || sleep 0.01
        kill -0 "$1" 2>/dev/null || echec "le programme s'est arrêté"
    done
    repond "$id"
    echo "$id"
}
repond() { until "$PROPRIETAIRE" ping "$1" 200 >/dev/null; do :; done; }
pic_ko() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
# Sets the peak back to what the process holds now.
remet_pic() { echo 5 >"/proc/$1/clear_refs"; }
io() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/io"; }
# CPU time of every thread of the process, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }

demarre_vide() {
    local t0 t1
    t0=$(us)
    "$VIDE" &
    local p=$!
    attend_reponse "$p" >/dev/null
    t1=$(us)
    kill "$p"
    wait "$p" 2>/dev/null || true
    echo $((t1 - t0))
}

# prepare CUMUL SPECIFICITE: the working folder holds that cumul and the
# settings, and the clipboard the text already taken: the start takes nothing.
prepare() {
    rm -f "$W"/pp_* "$W/glanette.ini"
    cp "$1" "$W/pp_cumul.txt"
    printf 'RadioGroup_specif = %s\r\n' "$2" >"$W/glanette.ini"
    printf 'déjà pris' >"$W/pp_cumul_tmp.txt"
    printf 'déjà pris' | met_presse_papier
    sync
}
lance_glanette() {
    (cd "$W" && exec ./glanette >/dev/null 2>"$JOURNAL") &
    P=$!
    PIDS+=("$P")
}
arrete() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
# plancher_xclip FICHIER: µs for `xclip -o` to read that text from xclip.
plancher_xclip() {
    met_presse_papier <"$1"
    sleep 0.3
    local t0 t1
    t0=$(us)
    xclip -o -selection clipboard >"$D/sortie"
    t1=$(us)
    cmp -s "$D/sortie" "$1" || echec "xclip -o ne rend pas $1"
    echo $((t1 - t0))
}

bash "$ICI/genere_cumul.sh" 10000000 "$D/dix.txt" 2600
# One block of the probe, as copied, dated after every other text.
for r in $(seq "$REPETITIONS"); do bash "$ICI/genere_cumul.sh" 1 "$D/bloc$r.txt" $((2900 + r)); done
octets_bloc=$(stat -c %s "$D/bloc1.txt")
lignes_bloc=$(wc -l <"$D/bloc1.txt")

W="$D/travail"
mkdir -p "$W"
cp "$GLANETTE" "$W/glanette"
for mo in "${TAILLES[@]}"; do
    C="$D/cumul.txt"
    rm -f "$D"/cumul* "$D"/gros* "$D"/tableau* "$D"/copie_dd "$D"/sortie
    if [ "$mo" -gt 0 ]; then
        bash "$ICI/genere_cumul.sh" $((mo * 1000000)) "$C"
        # As large as the cumul, over other dates.
        bash "$ICI/genere_cumul.sh" $((mo * 1000000)) "$D/gros.txt" 2100
    else
        : >"$C"
    fi
    taille=$(stat -c %s "$C")
    LIM=$((120 + mo)) # seconds that a wait may take before the run fails
    departs=() tableaux_depart=() vides=() fichiers=() tableaux=() copies=() dds=() cats=()
    disques=() wchars=() memoires=() memoires_r=() memoires_pp=() pp_tableau=() planchers_tableau=()
    rafales=() rafales_doubles=() rafales_desordre=0 retards=() grosses=() charges=()
    reponses_grosses=() gels=() memoires_grosses=() memoires_grosses_r=() repos=() pp_cumul=()
    charges_depart=() ctrl_c=() graphiques=() memoires_graphique=() copies_graphique=()
    planchers_cumul=()
    for r in $(seq "$REPETITIONS"); do
        # ---- SCAN, as after start: a copy, the table's PP, a burst, a big
        # copy, then idle.
        prepare "$C" 0
        vides+=("$(demarre_vide)")
        t0=$(us)
        lance_glanette
        p=$P
        id=$(attend_reponse "$p")
        t1=$(us)
        departs+=($((t1 - t0)))
        attend_que "$LIM" 0.005 test -e "$W/pp_tableau.txt"
        t2=$(us)
        tableaux_depart+=($((t2 - t0)))
        # The cumul read and its table built: the commands answer again.
        t3=$(attend_repos "$p")
        charges_depart+=($((t3 - t0)))
        sleep 1.5

        # One copy of a probe block.
        avant=$(stat -c %Y.%s "$W/pp_cumul.txt")
        avant_tableau=$(stat -c %Y.%s "$W/pp_tableau.txt")
        disque0=$(io "$p" write_bytes)
        wchar0=$(io "$p" wchar)
        t0=$(us)
        met_presse_papier <"$D/bloc$r.txt"
        attend_que "$LIM" 0.002 a_change "$W/pp_cumul.txt" "$avant"
        t_fichier=$(us)
        # The window's answer, waited for beside the table file.
        (repond "$id" && us >"$D/t_reponse") &
        attente=$!
        attend_que "$LIM" 0.002 a_change "$W/pp_tableau.txt" "$avant_tableau"
        t_tableau=$(us)
        wait "$attente"
        fichiers+=($((t_fichier - t0)))
        tableaux+=($((t_tableau - t0)))
        copies+=($(($(cat "$D/t_reponse") - t0)))
        attend_que "$LIM" 0.01 taille_est "$W/pp_cumul_tmp.txt" "$octets_bloc"
        sleep 0.5
        disques+=($(($(io "$p" write_bytes) - disque0)))
        wchars+=($(($(io "$p" wchar) - wchar0)))

        t0=$(us)
        dd if="$W/pp_cumul.txt" of="$D/copie_dd" bs=1M conv=fsync 2>/dev/null
        t1=$(us)
        dds+=($((t1 - t0)))
        t0=$(us)
        cat "$W/pp_cumul.txt" >/dev/null
        t1=$(us)
        cats+=($((t1 - t0)))
        rm -f "$D/copie_dd"

        ko=$(pic_ko "$p")
        memoires+=("$ko")
        [ "$taille" -eq 0 ] || memoires_r+=("$(awk -v k="$ko" -v t="$taille" 'BEGIN {print k * 1024 / t}')")

        # The table's PP (button SpeedButton_tableau, 1119, 22 and 38 × 27),
        # to the whole table read back from the clipboard, LF line breaks.
        tr -d '\r' <"$W/pp_tableau.txt" >"$D/tableau_lf.txt"
        octets_tableau=$(stat -c %s "$W/pp_tableau.txt")
        remet_pic "$p"
        pp_tableau+=("$(clic_pp "$id" 1138 35 "$D/tableau_lf.txt" "le PP du tableau ne donne pas le tableau")")
        # The table read back is a new text, taken: its peak once at rest.
        attend_repos "$p" >/dev/null
        memoires_pp+=("$(pic_ko "$p")")

        # A burst: RAFALE texts, one every 200 ms, from one owner.
        debut=$(stat -c %s "$W/pp_cumul.txt")
        t0=$(us)
        "$PROPRIETAIRE" rafale "$RAFALE" 200 "rafale$r-" &
        q=$!
        PIDS+=("$q")
        # Until the last text is taken; or, once the owner has set it, until
        # the snapshot file has not changed for a while: some were missed.
        fin_rafale=$((t0 + RAFALE * 200000))
        limite=$((fin_rafale + LIM * 1000000))
        calme=$(((5 + mo / 50) * 1000000))
        vu="" depuis=$t0
        until contient "$W/pp_cumul_tmp.txt" "rafale$r-$RAFALE"; do
            t1=$(us)
            instantane=$(cat "$W/pp_cumul_tmp.txt" 2>/dev/null || true)
            if [ "$instantane" != "$vu" ]; then
                vu=$instantane depuis=$t1
            elif [ "$t1" -gt "$fin_rafale" ] && [ $((t1 - depuis)) -gt "$calme" ]; then
                break
            fi
            [ "$t1" -lt "$limite" ] || break
            sleep 0.01
        done
        t1=$(us)
        contient "$W/pp_cumul_tmp.txt" "rafale$r-$RAFALE" && retards+=($((t1 - t0 - (RAFALE - 1) * 200000)))
        sleep 1
        tail -c +$((debut + 1)) "$W/pp_cumul.txt" | tr -d '\r' | { grep -a -x "rafale$r-[0-9]*" || true; } |
            sed 's/.*-//' >"$D/rafale"
        rafales+=("$(sort -un "$D/rafale" | wc -l)")
        rafales_doubles+=($(($(wc -l <"$D/rafale") - $(sort -un "$D/rafale" | wc -l))))
        awk 'NR > 1 && $1 <= p {exit 1} {p = $1}' "$D/rafale" || rafales_desordre=$((rafales_desordre + 1))
        # The next owner takes over before the burst's goes: an owner that
        # leaves the clipboard empties it, which is a text of its own.
        printf 'fin de rafale' | met_presse_papier
        attend_que "$LIM" 0.01 contient "$W/pp_cumul_tmp.txt" 'fin de rafale'
        arrete "$q"

        if [ "$mo" -gt 0 ]; then
            # A text as large as the cumul, copied: both files written.
            gros=$(stat -c %s "$D/gros.txt")
            # The window pinged all along: its longest wait for an answer.
            rm -f "$D/gel_fin" "$D/gel"
            (while [ ! -e "$D/gel_fin" ]; do
                "$PROPRIETAIRE" ping "$id" 600000 >>"$D/gel" || true
                sleep 0.02
            done) &
            gel_pid=$!
            # Its own peak: the table's PP before it peaks apart.
            remet_pic "$p"
            t0=$(us)
            met_presse_papier <"$D/gros.txt"
            t_xclip=$(us) # xclip has read the text and owns the clipboard
            attend_que "$LIM" 0.01 taille_est "$W/pp_cumul_tmp.txt" "$gros"
            t1=$(us)
            repond "$id"
            t2=$(us)
            grosses+=($((t1 - t0)))
            charges+=($((t_xclip - t0)))
            reponses_grosses+=($((t2 - t0)))
            # The table of the big text is built after: its adoption counts.
            sleep 3
            touch "$D/gel_fin"
            wait "$gel_pid" 2>/dev/null || true
            gels+=("$(sort -g "$D/gel" | tail -n 1)000")
            ko=$(pic_ko "$p")
            ko=$((ko > ${memoires[-1]} ? ko : ${memoires[-1]})) # start and a copy before it
            memoires_grosses+=("$ko")
            memoires_grosses_r+=("$(awk -v k="$ko" -v t="$taille" 'BEGIN {print k * 1024 / t}')")
        fi

        # Idle with a 10 MB text taken and left on the clipboard.
        met_presse_papier <"$D/dix.txt"
        attend_que "$LIM" 0.05 taille_est "$W/pp_cumul_tmp.txt" "$(stat -c %s "$D/dix.txt")"
        sleep 2
        c0=$(cpu_ns "$p")
        sleep 10
        c1=$(cpu_ns "$p")
        repos+=($(((c1 - c0) / 10000))) # µs of CPU per second
        arrete "$p"
        planchers_tableau+=("$(plancher_xclip "$D/tableau_lf.txt")")

        # ---- "aucune", where the cumul's PP shows (735, 82 and 38 × 27): to
        # the whole cumul read back from the clipboard.
        if [ "$mo" -gt 0 ]; then cp "$C" "$D/cumul_pp.txt"; else cp "$D/bloc$r.txt" "$D/cumul_pp.txt"; fi
        [ -e "$D/cumul_lf.txt" ] && [ "$mo" -gt 0 ] || tr -d '\r' <"$D/cumul_pp.txt" >"$D/cumul_lf.txt"
        octets_cumul_pp=$(stat -c %s "$D/cumul_pp.txt")
        prepare "$D/cumul_pp.txt" 1
        lance_glanette
        p=$P
        id=$(attend_reponse "$p")
        attend_repos "$p" >/dev/null # the controls are greyed while the cumul is read
        sleep 1.5
        pp_cumul+=("$(clic_pp "$id" 754 95 "$D/cumul_lf.txt" "le PP du cumul ne donne pas le cumul")")
        # The whole cumul box selected and copied with Ctrl+C, once the PP's
        # notice is closed (the keys go to the window under the pointer).
        attend_que "$LIM" 0.05 avis_de "$p"
        avis=$(avis_de "$p")
        attend_que "$LIM" 0.2 ferme "$avis"
        # The clipboard emptied first, so that the copy is seen arriving; the
        # empty text is taken, as any text (which may add a line break to the
        # cumul), before the box's text is selected: its LF form is awaited.
        xclip -selection clipboard -i </dev/null >/dev/null 2>&1
        attend_que "$LIM" 0.05 taille_est "$W/pp_cumul_tmp.txt" 0
        tr -d '\r' <"$W/pp_cumul.txt" >"$D/cumul_ctrl_c.txt"
        xdotool mousemove --window "$id" 490 300 click 1 key ctrl+a
        sleep 1.5
        ctrl_c+=("$(jusqua_presse_papier "$D/cumul_ctrl_c.txt" "Ctrl+C du cumul ne donne pas le cumul" xdotool key ctrl+c)")
        arrete "$p"
        planchers_cumul+=("$(plancher_xclip "$D/cumul_lf.txt")")
        [ "$mo" -gt 0 ] || rm -f "$D/cumul_lf.txt"

        # ---- The table's chart, opened by its button (758, 484 in the minimum
        # display) once the table is built, then one copy that adds its points.
        prepare "$C" 0
        lance_glanette
        p=$P
        id=$(attend_reponse "$p")
        attend_repos "$p" >/dev/null
        sleep 1
        t0=$(us)
        xdotool mousemove --window "$id" 758 484 click --delay 0 1
        attend_que "$LIM" 0.005 xdotool search --all --onlyvisible --pid "$p" --name "Graphique du tableau"
        gid=$(xdotool search --all --onlyvisible --pid "$p" --name "Graphique du tableau" | head -n 1)
        repond "$gid"
        t1=$(us)
        graphiques+=($((t1 - t0)))
        nom_graphique=$(xdotool getwindowname "$gid")
        memoires_graphique+=("$(pic_ko "$p")")
        avant=$(stat -c %Y.%s "$W/pp_cumul.txt")
        t0=$(us)
        met_presse_papier <"$D/bloc$r.txt"
        attend_que "$LIM" 0.002 a_change "$W/pp_cumul.txt" "$avant"
        attend_que "$LIM" 0.002 nom_change "$gid" "$nom_graphique"
        repond "$gid"
        t1=$(us)
        copies_graphique+=($((t1 - t0)))
        arrete "$p"
    done

    echo "== cumul de $mo Mo ($taille octets; tableau de $octets_tableau octets après une copie), $REPETITIONS fois"
    echo "  démarrage jusqu'à une fenêtre qui répond: $(ms "${departs[@]}"); fenêtre Qt vide: $(ms "${vides[@]}") (× $(fois "$(mediane "${departs[@]}")" "$(mediane "${vides[@]}")"))"
    echo "  démarrage jusqu'au fichier du tableau écrit: $(ms "${tableaux_depart[@]}")"
    echo "  démarrage jusqu'au repos (cumul lu, tableau construit, commandes de nouveau actives): $(ms "${charges_depart[@]}")"
    echo "  une copie (bloc de sonde de $lignes_bloc lignes, $octets_bloc octets), de xclip au fichier du cumul écrit: $(ms "${fichiers[@]}"); dd conv=fsync du cumul entier: $(ms "${dds[@]}") (× $(fois "$(mediane "${fichiers[@]}")" "$(mediane "${dds[@]}")")); cat: $(ms "${cats[@]}")"
    echo "    jusqu'au fichier du tableau écrit: $(ms "${tableaux[@]}"); jusqu'à la fenêtre qui répond de nouveau: $(ms "${copies[@]}")"
    echo "    octets écrits pour cette copie de $octets_bloc octets: sur le disque (write_bytes) $(resume 1 %d "${disques[@]}") (× $(fois "$(mediane "${disques[@]}")" "$octets_bloc")); par write() (wchar, X compris) $(resume 1 %d "${wchars[@]}") (× $(fois "$(mediane "${wchars[@]}")" "$octets_bloc"))"
    desordre=""
    [ "$rafales_desordre" -eq 0 ] || desordre=", dans le désordre $rafales_desordre fois"
    retard=""
    [ ${#retards[@]} -eq 0 ] || retard="; dernier texte pris $(ms "${retards[@]}") après sa copie"
    echo "  rafale de $RAFALE copies à 0,2 s: textes distincts dans le cumul: $(resume 1 %d "${rafales[@]}") sur $RAFALE (en double: $(resume 1 %d "${rafales_doubles[@]}")$desordre)$retard"
    echo "  PP du tableau ($octets_tableau octets) jusqu'à ce que xclip -o le rende entier: $(ms "${pp_tableau[@]}"); xclip -o des mêmes octets servis par xclip: $(ms "${planchers_tableau[@]}") (× $(fois "$(mediane "${pp_tableau[@]}")" "$(mediane "${planchers_tableau[@]}")"))"
    echo "    pic de mémoire résidente pendant ce PP et la reprise du tableau relu: $(resume 1024 %.0f "${memoires_pp[@]}") Mo"
    echo "  PP du cumul (\"aucune\", $octets_cumul_pp octets) jusqu'à ce que xclip -o le rende entier: $(ms "${pp_cumul[@]}"); xclip -o des mêmes octets servis par xclip: $(ms "${planchers_cumul[@]}") (× $(fois "$(mediane "${pp_cumul[@]}")" "$(mediane "${planchers_cumul[@]}")"))"
    echo "  Ctrl+C du cumul entier sélectionné dans sa boîte, jusqu'à ce que xclip -o le rende entier: $(ms "${ctrl_c[@]}") (× $(fois "$(mediane "${ctrl_c[@]}")" "$(mediane "${planchers_cumul[@]}")") du plancher ci-dessus)"
    if [ ${#grosses[@]} -gt 0 ]; then
        plancher_gros=$(awk -v x="$(mediane "${planchers_cumul[@]}")" -v d="$(mediane "${dds[@]}")" 'BEGIN {print x + 2 * d}')
        echo "  un texte de la taille du cumul copié: deux fichiers écrits en $(ms "${grosses[@]}"), dont $(ms "${charges[@]}") pour que xclip lise le texte et prenne le presse-papier; fenêtre qui répond en $(ms "${reponses_grosses[@]}")"
        echo "    plus longue attente d'une réponse de la fenêtre pendant ce temps (pings toutes les 20 ms): $(ms "${gels[@]}")"
        echo "    plancher (xclip -o du cumul + 2 dd conv=fsync, médianes): $(awk -v p="$plancher_gros" 'BEGIN {printf "%.1f", p / 1000}') ms (× $(fois "$(mediane "${grosses[@]}")" "$plancher_gros"))"
    fi
    if [ "$taille" -gt 0 ]; then
        echo "  pic de mémoire résidente, démarrage et une copie: $(resume 1024 %.0f "${memoires[@]}") Mo, soit $(resume 1 %.1f "${memoires_r[@]}") fois le cumul"
    else
        echo "  pic de mémoire résidente, démarrage et une copie: $(resume 1024 %.0f "${memoires[@]}") Mo"
    fi
    [ ${#memoires_grosses[@]} -eq 0 ] ||
        echo "  pic après le texte de la taille du cumul (démarrage, une copie, puis ce texte): $(resume 1024 %.0f "${memoires_grosses[@]}") Mo, soit $(resume 1 %.1f "${memoires_grosses_r[@]}") fois le cumul"
    echo "  repos, texte de 10 Mo pris laissé au presse-papier: $(resume 1000 %.2f "${repos[@]}") ms de CPU par seconde"
    echo "  graphique du tableau (\"$nom_graphique\"), du clic sur son bouton à sa fenêtre qui répond: $(ms "${graphiques[@]}"); pic de mémoire résidente ensuite: $(resume 1024 %.0f "${memoires_graphique[@]}") Mo"
    echo "    une copie, graphique ouvert, jusqu'à ses points ajoutés: $(ms "${copies_graphique[@]}")"
done
