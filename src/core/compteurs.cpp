#include "compteurs.h"

#include "texte.h"

namespace core {

namespace {
std::string lignes(std::string_view t) {
    return std::to_string(texte::nb_lignes(t)) + " lignes";
}
std::string caracteres(std::string_view t) {
    return std::to_string(texte::nb_caracteres(t)) + " caractères";
}
} // namespace

TextesCompteurs textes_compteurs(const EtatAffiche& e) {
    TextesCompteurs r;
    r.Label5 = lignes(e.cumul);
    r.Label6 = caracteres(e.cumul);
    r.Label7 = lignes(e.anc_pp);
    r.Label8 = caracteres(e.anc_pp);
    r.Label2 = lignes(e.pp);
    r.Label12 = caracteres(e.pp);
    r.Label13 = std::to_string(e.nb_cumuls) + " cumuls";
    r.Label15 = std::to_string(e.nb_dates) + " dates";
    r.Label16 =
        std::to_string(static_cast<long long>(e.entrees_liste_lignes) - 1) + " dates + titre";

    const std::size_t lignes_tableau = texte::nb_lignes(e.tableau);
    const std::string enregistrements =
        std::to_string(lignes_tableau - 1) + " enregistrements + titre";
    r.Label20 = lignes_tableau >= 2 ? enregistrements : "  ";

    const std::size_t lignes_cumul = texte::nb_lignes(e.cumul);
    if (lignes_tableau >= 2)
        r.titre_fenetre = enregistrements;
    else if (lignes_cumul >= 1)
        r.titre_fenetre = std::to_string(lignes_cumul) + " lignes ";
    else
        r.titre_fenetre = "Glanette ";
    return r;
}

} // namespace core
