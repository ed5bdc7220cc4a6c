// The status display's texts, computed afresh from what the boxes, the row
// list and the two counters hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

struct EtatAffiche {
    std::string_view cumul, anc_pp, pp, tableau; // the four boxes' texts
    std::size_t entrees_liste_lignes = 0;        // lines of the row list
    int nb_cumuls = 0;
    int nb_dates = 0;
};

struct TextesCompteurs {
    std::string Label5, Label6;  // cumul: lines, characters
    std::string Label7, Label8;  // snapshot
    std::string Label2, Label12; // clipboard box
    std::string Label13;         // accumulations
    std::string Label15;         // dates of the last build
    std::string Label16;         // rows of the row list, title apart
    std::string Label20;         // records of the table, title apart
    std::string titre_fenetre;
};

// The lines and characters of a text, kept up to date as it grows at its
// end, so that a long cumul is not counted again whole at each copy.
class Mesure {
public:
    void mesure(std::string_view t);
    // `t` is the text measured before, grown from its first `depuis` bytes.
    void prolonge(std::string_view t, std::size_t depuis);
    // The same, with the tail t.substr(depuis) already counted as `fin`.
    void prolonge(std::string_view t, std::size_t depuis, const Mesure& fin);
    // `t` is the text measured before, about to be cut to its first `garde`
    // bytes (a line start): counts what goes.
    void raccourcit(std::string_view t, std::size_t garde);
    std::size_t lignes() const { return lignes_; }
    std::size_t caracteres() const { return caracteres_; }

private:
    std::size_t lignes_ = 0, caracteres_ = 0, sauts_ = 0;
};

struct Mesures {
    Mesure cumul, anc_pp, pp, tableau;
};

TextesCompteurs textes_compteurs(const EtatAffiche& e);
// The same, with the four boxes already counted.
TextesCompteurs textes_compteurs(const EtatAffiche& e, const Mesures& m);

} // namespace core
