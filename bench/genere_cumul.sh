#!/usr/bin/env bash
# genere_cumul.sh OCTETS FICHIER: a probe cumul of about that size, made of
# blocks as users copy them: a heading line, then timestamped values; blocks
# of three column sets, each over the same hours, so that dates repeat.
set -euo pipefail
awk -v voulu="$1" 'BEGIN {
    ORS = "\r\n"
    split("Turbidity\tDOCeq\tNO3eq|TOCeq\tUV254f\tUV254t|Temperature\tVoltage\tDevice Tilt", jeux, "|")
    taille = 0; jour = 0
    while (taille < voulu) {
        for (j = 1; j <= 3 && taille < voulu; j++) {
            entete = "Timestamp\t" jeux[j]
            print entete; taille += length(entete) + 2
            for (h = 0; h < 24; h++) for (m = 0; m < 60; m += 2) {
                l = sprintf("2021-%02d-%02d %02d:%02d:00\t%.2f\t%.3f\t%.1f", 1 + int(jour / 28) % 12,
                            1 + jour % 28, h, m, (h * 7 + m) % 97 / 3.0, (m * 13 + jour) % 89 / 7.0,
                            (h + m + jour) % 50)
                print l; taille += length(l) + 2
            }
            print ""; taille += 2
        }
        jour++
    }
}' >"$2"
