#include "compteurs.h"

#include "adosse.h"
#include "texte.h"

namespace core {

namespace {
std::string lignes(const Mesure& m) {
    return std::to_string(m.lignes()) + " lignes";
}
std::string caracteres(const Mesure& m) {
    return std::to_string(m.caracteres()) + " caractères";
}
std::size_t paires_crlf(std::string_view t) {
    std::size_t n = 0;
    for (std::size_t p = t.find(texte::crlf); p != std::string_view::npos;
         p = t.find(texte::crlf, p + 2))
        ++n;
    return n;
}
// 1 when bytes `de` - 1 and `de` are a CR LF pair.
std::size_t paire_a_cheval(std::string_view t, std::size_t de) {
    return de > 0 && de < t.size() && t[de - 1] == '\r' && t[de] == '\n' ? 1 : 0;
}
// The CR LF pairs that end at byte `de` or after, and the characters from
// `de` on. By pieces, each let go of once read: a text backed by a file
// (util::Adossement) is never whole in memory for it.
std::pair<std::size_t, std::size_t> compte_depuis(std::string_view t, std::size_t de) {
    std::size_t paires = paire_a_cheval(t, de);
    std::size_t caracteres = 0;
    util::Adossement::par_pieces(t.substr(de), [&](std::string_view p) {
        paires += paires_crlf(p);
        caracteres += texte::nb_caracteres(p);
    });
    return {paires, caracteres};
}
} // namespace

void Mesure::mesure(std::string_view t) {
    sauts_ = caracteres_ = 0;
    prolonge(t, 0);
}

void Mesure::prolonge(std::string_view t, std::size_t depuis) {
    const auto [paires, caracteres] = compte_depuis(t, depuis);
    sauts_ += paires;
    caracteres_ += caracteres;
    lignes_ = t.empty() ? 0 : t.ends_with(texte::crlf) ? sauts_ : sauts_ + 1;
}

void Mesure::prolonge(std::string_view t, std::size_t depuis, const Mesure& fin) {
    // A CR at the old end pairs with an LF that starts the tail.
    sauts_ += fin.sauts_ + paire_a_cheval(t, depuis);
    caracteres_ += fin.caracteres_;
    lignes_ = t.empty() ? 0 : t.ends_with(texte::crlf) ? sauts_ : sauts_ + 1;
}

void Mesure::raccourcit(std::string_view t, std::size_t garde) {
    // A CR LF across the cut stops being a pair.
    const auto [paires, caracteres] = compte_depuis(t, garde);
    sauts_ -= paires;
    caracteres_ -= caracteres;
    const std::string_view reste = t.substr(0, garde);
    lignes_ = reste.empty() ? 0 : reste.ends_with(texte::crlf) ? sauts_ : sauts_ + 1;
}

TextesCompteurs textes_compteurs(const EtatAffiche& e) {
    Mesures m;
    m.cumul.mesure(e.cumul);
    m.anc_pp.mesure(e.anc_pp);
    m.pp.mesure(e.pp);
    m.tableau.mesure(e.tableau);
    return textes_compteurs(e, m);
}

TextesCompteurs textes_compteurs(const EtatAffiche& e, const Mesures& m) {
    TextesCompteurs r;
    r.Label5 = lignes(m.cumul);
    r.Label6 = caracteres(m.cumul);
    r.Label7 = lignes(m.anc_pp);
    r.Label8 = caracteres(m.anc_pp);
    r.Label2 = lignes(m.pp);
    r.Label12 = caracteres(m.pp);
    r.Label13 = std::to_string(e.nb_cumuls) + " cumuls";
    r.Label15 = std::to_string(e.nb_dates) + " dates";
    r.Label16 =
        std::to_string(static_cast<long long>(e.entrees_liste_lignes) - 1) + " dates + titre";

    const std::size_t lignes_tableau = m.tableau.lignes();
    const std::string enregistrements =
        std::to_string(lignes_tableau - 1) + " enregistrements + titre";
    r.Label20 = lignes_tableau >= 2 ? enregistrements : "  ";

    const std::size_t lignes_cumul = m.cumul.lignes();
    if (lignes_tableau >= 2)
        r.titre_fenetre = enregistrements;
    else if (lignes_cumul >= 1)
        r.titre_fenetre = std::to_string(lignes_cumul) + " lignes ";
    else
        r.titre_fenetre = "Glanette ";
    return r;
}

} // namespace core
