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
    // The end that changed is written over the old one while it is small
    // beside the file (a copy over the last dates); more, or from the very
    // start, and the file is written whole. (The cumul only ever matches its
    // file whole or not at all: it is appended to, or written whole.)
    const auto garde = static_cast<std::int64_t>(commun);
    const bool ajout = etat && etat == connu && garde <= etat->taille && commun <= texte.size() &&
                       (garde == etat->taille || garde > 0) &&
                       etat->taille - garde <= std::max<std::int64_t>(1 << 20, etat->taille / 8);
    // Whatever the write leaves, the file is not the box's any more.
    const std::size_t commun_avant = commun;
    connu.reset();
    commun = 0;
    bool ajoute = false;
    if (ajout) {
        try {
            ajoute = remplace_la_fin(fichier, garde, std::string_view(texte).substr(commun_avant),
                                     etat->taille);
        } catch (const Erreur&) {
            // Given its old end back, the file can still be written by its end.
            const auto apres = etat_fichier(fichier);
            if (apres && apres->taille == etat->taille) {
                connu = apres;
                commun = commun_avant;
            }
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
