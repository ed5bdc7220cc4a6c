#!/usr/bin/env bash
# The cumul file open in an editor that reloads it and saves it every 50 ms
# while 100 texts are copied, one every 0.1 s: an editor that saves in place
# (empties the file, pauses, writes) and one that saves by renaming. The
# editor stops after the 60th copy. Afterwards the cumul begins with the
# editor's last save, byte for byte, which begins with the month of lines
# the cumul had (a half-read file written back would have lost them), and
# every text copied after that save follows it, in order, once; nothing
# else but texts copied before it, in order, once.
source "$(dirname "$0")/commun.sh"
EDITEUR=$(readlink -f "$2")

demarre_xvfb

# A month of copies: 71,428 lines, 4.8 MB.
awk 'BEGIN { for (i = 1; i <= 71428; i++)
    printf "ancienne ligne %06d : 2021-03-04 10:00:00\t12.5\t3.10\t11.8 mesure ok\r\n", i }' \
    >"$TMP/mois.txt"
[ "$(stat -c %s "$TMP/mois.txt")" -gt 4800000 ] || echec "cumul de départ trop petit"

for mode in en_place renomme; do
    W="$TMP/$mode"
    mkdir -p "$W"
    printf 'RadioGroup_specif = 1\r\n' >"$W/glanette.ini"
    cp "$TMP/mois.txt" "$W/pp_cumul.txt"
    # The clipboard holds the last text taken: nothing is taken at start.
    copie "départ $mode"
    printf "départ $mode" >"$W/pp_cumul_tmp.txt"
    lance "$W" glanette
    fenetre_de "$LANCE" >/dev/null
    sleep 1

    arguments=("$mode" "$W/pp_cumul.txt" "$TMP/derniere_$mode" 50)
    [ "$mode" = en_place ] && arguments+=(15)
    "$EDITEUR" "${arguments[@]}" &
    editeur=$!
    PIDS+=("$editeur")
    for i in $(seq 100); do
        copie "texte-$i"
        sleep 0.1
        if [ "$i" = 60 ]; then
            # It ends the save under way and keeps its text.
            kill -TERM "$editeur"
            wait "$editeur" || echec "$mode: l'éditeur a échoué"
        fi
    done
    attend_octets "$W/pp_cumul_tmp.txt" 'texte-100' 20

    F="$W/pp_cumul.txt"
    [ "$(tr -cd '\000' <"$F" | wc -c)" = 0 ] || echec "$mode: des octets nuls dans le cumul"
    cmp -s -n "$(stat -c %s "$TMP/mois.txt")" "$F" "$TMP/mois.txt" ||
        echec "$mode: les lignes du mois ne sont plus en tête du cumul ($(stat -c %s "$F") octets)"
    taille=$(stat -c %s "$TMP/derniere_$mode")
    cmp -s -n "$taille" "$F" "$TMP/derniere_$mode" ||
        echec "$mode: le cumul ne commence plus par la dernière sauvegarde de l'éditeur ($(stat -c %s "$F") octets)"
    # After it: one line break, then whole texts in the order they were
    # copied, each once, those after the save all there.
    bilan=$(tail -c +$((taille + 1)) "$F" | tr -d '\r' | awk '
        function faute(m) { print "ERREUR " m; erreur = 1; exit }
        NR == 1 { if ($0 != "") faute("début: " $0); next }
        !/^texte-[0-9]+$/ { faute("ligne: " $0) }
        { n = substr($0, 7) + 0
          if (n <= dernier) faute("ordre: " n " après " dernier)
          dernier = n; vu[n] = 1; total++ }
        END { if (erreur) exit
              for (i = 61; i <= 100; i++) if (!(i in vu)) faute("manque: texte-" i)
              partis = ""
              for (i = 1; i <= 60; i++) if (!(i in vu)) partis = partis " " i
              print total (partis == "" ? "" : " (partis, copiés avant la sauvegarde:" partis ")") }')
    case "$bilan" in ERREUR*) echec "$mode: $bilan" ;; esac
    echo "editeur $mode: dernière sauvegarde intacte, $bilan textes sur 100 à sa suite (les 40 d'après tous là)"
    kill "$LANCE"
    wait "$LANCE" 2>/dev/null || true
done
echo "editeur: 1 passed, 0 failed"
