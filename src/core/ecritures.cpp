#include "ecritures.h"

#include "ajout.h"
#include "erreur.h"

namespace core {

void Ecritures::ecrit(Vue& vue, const std::string& fichier_cumul, const std::string& fichier_anc_pp,
                      const std::string& fichier_tableau, const std::string* instantane) {
    if (cumul_du_) ecrit_cumul(vue.texte(Boite::cumul), fichier_cumul);
    if (instantane_du_) {
        instantane_connu_.reset();
        ecrire_fichier(fichier_anc_pp, instantane_garde_ ? *instantane_garde_
                                       : instantane      ? *instantane
                                                         : vue.texte(Boite::anc_pp));
        instantane_du_ = false;
        instantane_garde_.reset();
        instantane_connu_ = etat_fichier(fichier_anc_pp);
    }
    ecrit_tableau(vue, fichier_tableau);
}

void Ecritures::ecrit_cumul(const std::string& cumul, const std::string& fichier) {
    const auto etat = cumul_exact_ ? etat_fichier(fichier) : std::nullopt;
    const bool ajout = etat && etat == cumul_connu_ && etat->taille <= std::ssize(cumul);
    // Whatever the write leaves, the file is not the box's any more.
    cumul_connu_.reset();
    cumul_exact_ = false;
    bool ajoute = false;
    if (ajout) {
        try {
            ajoute = ajoute_au_fichier(fichier, std::string_view(cumul).substr(etat->taille),
                                       etat->taille);
        } catch (const Erreur&) {
            // Cut back to its old bytes, the file can still be appended to.
            const auto apres = etat_fichier(fichier);
            if (apres && apres->taille == etat->taille) cumul_lu(apres, etat->taille);
            throw;
        }
    }
    if (!ajoute) {
        oublie_ajout(fichier);
        ecrire_fichier(fichier, cumul);
    }
    cumul_du_ = false;
    cumul_lu(etat_fichier(fichier), cumul.size());
}

void Ecritures::ecrit_tableau(Vue& vue, const std::string& fichier_tableau) {
    if (!tableau_du_) return;
    ecrire_fichier(fichier_tableau, vue.texte(Boite::tableau));
    tableau_du_ = false;
}

} // namespace core
