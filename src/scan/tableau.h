// The SCAN table builder: merges the measurement blocks of a cumul into one
// row per timestamp over the eleven columns of the SCAN set.
#pragma once

#include "colonnes.h"
#include "liste.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace scan {

// What one build gives. Nothing of an earlier build survives into it.
struct Tableau {
    // `lignes_par_date`: its keys (the date list) and its rows (the row list)
    // in the map's order, keys compared with letter case ignored. The first
    // entry is the title: key and row both "0" followed by `titre`. A date
    // row is the date and ten values joined by "_", the values as copied.
    Liste cles;
    Liste lignes;
    // Date entries made, those left out of the table text included.
    int nb_dates = 0;
    // The table box's text and the table file's bytes: the title line, then
    // the line of every row that begins with "2", cells separated by tabs,
    // each line followed by CR LF.
    std::string texte;
};

// A cumul line is read up to this many characters (not bytes: a multi-byte
// character is never cut); the rest of the line is not read.
inline constexpr std::size_t longueur_max_ligne = 4096;

// Reads the whole cumul again; linear in its size. A comma as
// `separateur_decimal` writes every "." of the table text as "," (the lists
// keep the points); any other separator leaves them.
Tableau construit_tableau(std::string_view cumul, const Colonnes& c, char separateur_decimal);

} // namespace scan
