/*
 * Makes names by string work alone, without looking at the disk.
 */
#include "nom_propose.h"

#include "chemins.h"
#include "util.h"

#include <cstdio>

namespace core {

std::string date_heure(const DateHeure& t) {
    // Six ints of at most 11 characters, five separators and the NUL take 72 bytes.
    char s[80];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d-%02d-%02d", t.annee, t.mois, t.jour, t.heure,
                  t.minute, t.seconde);
    return s;
}

std::string nom_propose(std::string_view prefixe, bool avec_date, const DateHeure& t) {
    std::string nom = util::sup_blancs_fin(prefixe);
    if (avec_date) {
        if (!nom.empty()) nom += ' ';
        nom += date_heure(t);
    }
    return nom;
}

std::string chemin_copie_tableau(std::string_view chemin_cumul, char sep) {
    // Views the path's own bytes, which outlive nom_de's result; a dot in a folder name stays out
    // of the search.
    const std::string_view nom =
        std::string_view(chemin_cumul)
            .substr(chemin_cumul.size() - nom_de(chemin_cumul, sep).size());
    const std::size_t point = nom.rfind('.');
    if (point == std::string_view::npos) return std::string(chemin_cumul) + ".txt";
    // "/a.b/cumul.txt" keeps 14 - 9 + 5 = 10 bytes: "/a.b/cumul_tab.txt".
    return std::string(chemin_cumul.substr(0, chemin_cumul.size() - nom.size() + point)) +
           "_tab.txt";
}

} // namespace core
