#include "ecritures.h"

#include "ajout.h"
#include "erreur.h"

namespace core {

bool Ecritures::ecrit(Vue& vue, const std::string& fichier_cumul, const std::string& fichier_anc_pp,
                      const std::string& fichier_tableau, const std::string* instantane) {
    if (cumul_du()) {
        if (!cumul_.ecrit_sur_connu(vue.texte(Boite::cumul), fichier_cumul)) return false;
        textes_dus_.clear();
    }
    if (instantane_du_) {
        instantane_connu_.reset();
        ecrire_fichier(fichier_anc_pp, instantane_a_ecrire(vue, instantane));
        instantane_du_ = false;
        instantane_garde_.reset();
        instantane_connu_ = etat_fichier(fichier_anc_pp);
    }
    ecrit_tableau(vue, fichier_tableau);
    return true;
}

namespace {
// A box's bytes past the first `commun`, which its file holds.
std::size_t au_dela(Vue& vue, Boite b, std::size_t commun) {
    const std::size_t taille = vue.texte(b).size();
    return taille - std::min(taille, commun);
}
} // namespace

std::size_t Ecritures::octets_dus(Vue& vue, const std::string* instantane) const {
    return (cumul_du() ? au_dela(vue, Boite::cumul, cumul_.commun) : 0) +
           (instantane_du_ ? instantane_a_ecrire(vue, instantane).size() : 0) +
           octets_dus_tableau(vue);
}

std::size_t Ecritures::octets_dus_tableau(Vue& vue) const {
    return tableau_du_ ? au_dela(vue, Boite::tableau, tableau_.commun) : 0;
}

bool Ecritures::cumul_comme_la_boite(Vue& vue, const std::string& fichier_cumul) {
    if (cumul_est_la_boite(vue)) return true;
    if (cumul_du() || !cumul_.connu) return false;
    try {
        return cumul_.ecrit_sur_connu(vue.texte(Boite::cumul), fichier_cumul);
    } catch (const Erreur&) {
        // Written at the next copy, which shows the failure.
        return false;
    }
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
    // start, and the file is written whole.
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

bool Ecritures::Suivi::ecrit_sur_connu(const std::string& texte, const std::string& fichier) {
    const auto etat = etat_fichier(fichier);
    // A state the program has not read is another program's text: it wins,
    // and is read first. A file gone is made again from the box.
    if (etat && etat != connu) return false;
    // The cumul matches its file whole or not at all: it is appended to, or
    // written whole.
    if (etat && static_cast<std::int64_t>(commun) == etat->taille && commun <= texte.size()) {
        const std::size_t bord = std::min<std::size_t>(commun, 4096);
        std::optional<EtatFichier> apres;
        Ajout r = Ajout::sans_journal;
        try {
            r = ajoute_si_inchange(fichier, std::string_view(texte).substr(commun), *etat,
                                   std::string_view(texte).substr(commun - bord, bord), apres);
        } catch (const Erreur&) {
            // Given its old end back, the file can still be written by its
            // end; otherwise what the failure left is the program's own, to
            // be written whole, never read back as the user's text.
            const auto reste = etat_fichier(fichier);
            if (!reste || reste->taille != etat->taille) commun = 0;
            connu = reste;
            throw;
        }
        if (r == Ajout::fichier_change) {
            lu(std::nullopt, 0);
            return false;
        }
        if (r == Ajout::fait) {
            lu(apres, texte.size());
            return true;
        }
    }
    oublie_ajout(fichier);
    bool ecrit = false;
    try {
        ecrit = ecrire_fichier_si(fichier, texte, etat);
    } catch (const Erreur&) {
        connu = etat_fichier(fichier);
        commun = 0;
        throw;
    }
    if (!ecrit) {
        lu(std::nullopt, 0);
        return false;
    }
    lu(etat_fichier(fichier), texte.size());
    return true;
}

} // namespace core
