/*
 * Fills a column set from the constant headings; look-ups then scan that set, not the constants.
 */
#include "colonnes.h"

namespace scan {

void applique_scan(Colonnes& c) {
    // The loop only appends, so a second call would otherwise double the title.
    c.titre.clear();
    for (int k = 1; k <= nb_colonnes; ++k) {
        c.colonnes[k] = intitules_scan[k - 1];
        if (k > 1) c.titre += '_';
        c.titre += intitules_scan[k - 1];
    }
}

int num_colonne(const Colonnes& c, std::string_view intitule) {
    if (intitule.empty()) return 0;
    for (int k = 1; k <= nb_colonnes; ++k)
        if (c.colonnes[k] == intitule) return k;
    return 0;
}

} // namespace scan
