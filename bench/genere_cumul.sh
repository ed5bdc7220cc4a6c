#!/usr/bin/env bash
# genere_cumul.sh OCTETS FICHIER [ANNEE]: a probe cumul as months of copies
# make it, ending with the block that brings it to OCTETS bytes or more.
# Each copy is one block of the probe's export: a heading line, then 50 lines
# of values, one a minute, with CR LF line breaks including the last line's.
# The cumul holds them as the program appends copies: the first as it is,
# each next one after a CR LF, which leaves an empty line between blocks.
# Dates run on from ANNEE-01-01 00:00 (2021 by default), one minute a line,
# never repeating. Blocks show twelve of the probe's parameters in four orders;
# the SCAN table reads the three after the timestamp, so each block fills
# three of its columns, the blocks in turn fill them all, and the table comes
# to about 49 % of the cumul.
# 1000000000 octets take about 10 s.
set -euo pipefail
awk -v voulu="$1" -v annee="${3:-2021}" 'BEGIN {
    ORS = "\r\n"
    # Column orders: the first three are the ones the table reads.
    n = split("Turbidity\tDOCeq\tNO3eq\tTOCeq\tUV254f\tUV254t\tTemperature\tVoltage\tDevice Tilt\tTSSeq\tSAC254\tPressure|" \
              "TOCeq\tUV254f\tUV254t\tTurbidity\tDOCeq\tNO3eq\tTemperature\tVoltage\tDevice Tilt\tTSSeq\tSAC254\tPressure|" \
              "Temperature\tVoltage\tDevice Tilt\tTurbidity\tDOCeq\tNO3eq\tTOCeq\tUV254f\tUV254t\tTSSeq\tSAC254\tPressure|" \
              "NO3eq\tTurbidity\tDevice Rotation\tDOCeq\tTOCeq\tUV254f\tUV254t\tTemperature\tVoltage\tTSSeq\tSAC254\tPressure",
              jeux, "|")
    # Each parameter: lowest value, range, decimals.
    split("Turbidity:0.5:30:2|DOCeq:1:7:3|NO3eq:5:35:3|TOCeq:2:9:3|UV254f:5:55:2|UV254t:6:60:2|" \
          "Temperature:6:18:2|Voltage:11.8:0.6:3|Device Tilt:0.1:4:2|Device Rotation:0:360:1|" \
          "TSSeq:2:80:1|SAC254:3:50:2|Pressure:1.2:0.8:3", params, "|")
    for (p in params) {
        split(params[p], f, ":")
        bas[f[1]] = f[2]; ampl[f[1]] = f[3]; dec[f[1]] = f[4]
    }
    # A pool of value lines per order, smooth with some noise; lines take
    # them in turn, so that generating costs a print a line.
    P = 997
    graine = 12345
    for (j = 1; j <= n; j++) {
        entete[j] = "Timestamp\t" jeux[j]
        nc = split(jeux[j], cols, "\t")
        for (i = 0; i < P; i++) {
            l = ""
            for (k = 1; k <= nc; k++) {
                c = cols[k]
                graine = graine * 16807 % 2147483647
                v = bas[c] + ampl[c] * (0.5 + 0.4 * sin(i * 6.2832 / P * (k + 1)) + 0.1 * graine / 2147483647)
                l = l "\t" sprintf("%." dec[c] "f", v)
            }
            valeurs[j, i] = l
        }
    }
    for (m = 0; m < 60; m++) minute[m] = sprintf(":%02d:00", m)
    split("31 28 31 30 31 30 31 31 30 31 30 31", jours_mois, " ")
    mois = 1; jour = 1; heure = 0; mn = 0
    prefixe = sprintf("%04d-%02d-%02d %02d", annee, mois, jour, heure)
    taille = 0; bloc = 0; i = 0
    while (taille < voulu) {
        j = bloc % n + 1
        if (bloc > 0) { print ""; taille += 2 }
        print entete[j]; taille += length(entete[j]) + 2
        for (ligne = 0; ligne < 50; ligne++) {
            l = prefixe minute[mn] valeurs[j, i]
            print l; taille += length(l) + 2
            if (++i == P) i = 0
            if (++mn == 60) {
                mn = 0
                if (++heure == 24) {
                    heure = 0
                    fin = jours_mois[mois]
                    if (mois == 2 && annee % 4 == 0 && (annee % 100 != 0 || annee % 400 == 0)) fin = 29
                    if (++jour > fin) { jour = 1; if (++mois > 12) { mois = 1; annee++ } }
                }
                prefixe = sprintf("%04d-%02d-%02d %02d", annee, mois, jour, heure)
            }
        }
        bloc++
    }
}' >"$2"
