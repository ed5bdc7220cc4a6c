#include "ecritures.h"

namespace core {

void Ecritures::ecrit(Vue& vue, const std::string& fichier_cumul, const std::string& fichier_anc_pp,
                      const std::string& fichier_tableau, const std::string* instantane) {
    if (cumul_du_) {
        // Whatever the write leaves, the file is not the box's any more.
        cumul_connu_.reset();
        ecrire_fichier(fichier_cumul, vue.texte(Boite::cumul));
        cumul_du_ = false;
        cumul_connu_ = etat_fichier(fichier_cumul);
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
    ecrire_fichier(fichier_tableau, vue.texte(Boite::tableau));
    tableau_du_ = false;
}

} // namespace core
