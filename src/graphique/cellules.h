// The SCAN table's cells read: times as the table writes them, numbers with
// its decimal separator. Pure C++, no Qt.
#pragma once

#include <string_view>

namespace graphique {

// A time as written in the table, in seconds from 1970-01-01 00:00 of the
// same clock (no time zone): year first, then month and day, optionally
// hours, minutes and seconds with a fraction ("2021-03-04 10:15:00",
// "2021/03/04 10:15", "2021-03-04T10:15:00.5", "2021,03,04 10:15:00,5" once
// a comma locale turned its points into commas). NaN for anything else.
double lit_horodatage(std::string_view texte);

// A cell's number, with `separateur` as its decimal separator (spaces around
// it allowed): NaN when the cell is empty, "_" or anything but one number.
double lit_valeur(std::string_view cellule, char separateur);

// The probe's own layout of a time, "2021-03-04 10:15:00".
bool forme_sonde(std::string_view s);

// "hh:mm:ss" at s in seconds, NaN unless it is exactly that.
double heure_du_jour(const char* s);

// s without the spaces at its ends.
std::string_view sans_espaces(std::string_view s);

} // namespace graphique
