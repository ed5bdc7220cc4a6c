#include "ecritures.h"

#include "ajout.h"
#include "erreur.h"

namespace core {

void Ecritures::ecrit(Vue& vue, const std::string& fichier_cumul, const std::string& fichier_anc_pp,
                      const std::string& fichier_tableau, const std::string* instantane) {
    if (cumul_du_) {
        cumul_.ecrit(vue.texte(Boite::cumul), fichier_cumul);
        cumul_du_ = false;
    }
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

void Ecritures::ecrit_tableau(Vue& vue, const std::string& fichier_tableau) {
    if (!tableau_du_) return;
    tableau_.ecrit(vue.texte(Boite::tableau), fichier_tableau);
    tableau_du_ = false;
}

void Ecritures::Suivi::ecrit(const std::string& texte, const std::string& fichier) {
    const auto etat = connu ? etat_fichier(fichier) : std::nullopt;
    const bool ajout = etat && etat == connu && etat->taille == static_cast<std::int64_t>(commun) &&
                       commun <= texte.size();
    // Whatever the write leaves, the file is not the box's any more.
    connu.reset();
    commun = 0;
    bool ajoute = false;
    if (ajout) {
        try {
            ajoute = ajoute_au_fichier(fichier, std::string_view(texte).substr(etat->taille),
                                       etat->taille);
        } catch (const Erreur&) {
            // Cut back to its old bytes, the file can still be appended to.
            const auto apres = etat_fichier(fichier);
            if (apres && apres->taille == etat->taille)
                lu(apres, static_cast<std::size_t>(etat->taille));
            throw;
        }
    }
    if (!ajoute) {
        oublie_ajout(fichier);
        ecrire_fichier(fichier, texte);
    }
    lu(etat_fichier(fichier), texte.size());
}

} // namespace core
