// The SCAN column set: the eleven headings of the merged table, in table
// order, and the title row that joins them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace scan {

inline constexpr int nb_colonnes = 11;

// The headings of the probe's columns; the first is the timestamp, the key of
// a table row.
inline constexpr std::array<std::string_view, nb_colonnes> intitules_scan = {
    "Timestamp", "Turbidity",   "DOCeq",   "NO3eq",           "TOCeq",      "UV254f",
    "UV254t",    "Temperature", "Voltage", "Device Rotation", "Device Tilt"};

// All empty until the SCAN specificity is first applied; choosing "aucune"
// afterwards leaves them as they are.
struct Colonnes {
    // Numbered 1 to 11 as the columns of the table; [0] is never used.
    std::array<std::string, nb_colonnes + 1> colonnes;
    // The eleven headings joined by "_"; headings never hold "_", so the row
    // splits back into eleven fields.
    std::string titre;
};

// Sets the eleven headings and the title row; applying it again changes nothing.
void applique_scan(Colonnes& c);

// The column k (1 to 11) whose heading equals `intitule` exactly, case and
// spaces included; 0 for any other text. The empty text is 0 even before the
// set is applied, when every heading is still empty.
int num_colonne(const Colonnes& c, std::string_view intitule);

} // namespace scan
