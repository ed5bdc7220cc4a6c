// The clipboard watcher: a clipboard text that differs from the last text
// taken is appended to the cumul, and both are kept in their files.
#include "noyau.h"

#include "chemins.h"
#include "fichiers.h"
#include "texte.h"

namespace core {

void Noyau::tick() {
    // A modal box opened from the tick itself lets further ticks through on
    // some platforms; the first failure's box must be answered first.
    if (boite_erreur_veilleur_ || fichier_cumul.empty()) return;
    erreur_tick_.reset();
    try {
        // Nothing changed on the clipboard, in the snapshot file or in the
        // boxes: nothing to read, only the writes still owed to retry.
        const bool rien_de_neuf = bureau_->presse_papier_inchange() && !anc_pp_en_attente_ &&
                                  !vue_.edite(Boite::pp) && !vue_.edite(Boite::anc_pp) &&
                                  anc_pp_connu_ && etat_fichier(fichier_anc_pp) == anc_pp_connu_;
        if (rien_de_neuf) {
            tente([this] { ecrit_en_attente(); });
        } else if (auto lu = bureau_->lit_presse_papier()) {
            // Read with the same line-break rule as a file, so that a text
            // equals its own copy read back from the snapshot file.
            std::string courant = texte::normalise_sauts(*lu);
            vue_.set_texte(Boite::pp, courant);
            std::string anc_pp = instantane();
            const bool change = courant != anc_pp;
            vue_.set_texte(Boite::anc_pp, std::move(anc_pp));
            if (!change) {
                tente([this] { ecrit_en_attente(); });
            } else if (tick_interrompu(courant)) {
                anc_pp_en_attente_ = courant;
                vue_.set_texte(Boite::anc_pp, courant);
                tente([this] { ecrit_en_attente(); });
            } else {
                accumule(courant);
            }
        } else {
            // A clipboard that cannot be read now is not an empty text.
            tente([this] { ecrit_en_attente(); });
        }
        if (erreur_tick_) throw Erreur(*erreur_tick_);
        erreur_veilleur_.clear();
    } catch (const Erreur& e) {
        // The same failure at every retry is shown once, until a tick succeeds.
        if (e.what() == erreur_veilleur_) return;
        erreur_veilleur_ = e.what();
        boite_erreur_veilleur_ = true;
        montre_erreur(erreur_veilleur_);
        boite_erreur_veilleur_ = false;
    }
}

std::string Noyau::instantane() {
    if (anc_pp_en_attente_) return *anc_pp_en_attente_;
    const auto etat = etat_fichier(fichier_anc_pp);
    if (!etat) {
        anc_pp_connu_.reset();
        // A snapshot file deleted by hand makes the text taken again; a
        // working folder gone whole (a network share that dropped, a folder
        // being moved) does not: the last text taken stands until it is back.
        if (!dossier_existe(dossier_de(fichier_anc_pp))) return vue_.texte(Boite::anc_pp);
        return {};
    }
    if (etat == anc_pp_connu_ && !vue_.edite(Boite::anc_pp)) return vue_.texte(Boite::anc_pp);
    std::string t = lire_fichier(fichier_anc_pp);
    anc_pp_connu_ = etat;
    return t;
}

bool Noyau::tick_interrompu(const std::string& courant) {
    const auto cumul = etat_fichier(fichier_cumul);
    const auto anc_pp = etat_fichier(fichier_anc_pp);
    if (!cumul || !anc_pp || cumul->date_ns <= anc_pp->date_ns) return false;
    // Appended text always begins the cumul or follows a CR LF.
    const std::string fin = lire_fin(fichier_cumul, courant.size() + texte::crlf.size());
    return fin == courant || fin == std::string(texte::crlf) + courant;
}

void Noyau::accumule(const std::string& courant) {
    vue_.set_texte(Boite::anc_pp, courant);
    // The cumul file replaces the box's text, unless the box holds texts the
    // file lacks, or already holds exactly the file's text.
    if (!cumul_en_attente_) {
        const auto etat = etat_fichier(fichier_cumul);
        if (etat && (etat != cumul_connu_ || vue_.edite(Boite::cumul))) {
            vue_.set_texte(Boite::cumul, lire_fichier(fichier_cumul));
            constructeur_.reset();
        }
    }
    // Text typed into the box goes out with it: the table starts again.
    if (vue_.edite(Boite::cumul)) constructeur_.reset();
    std::string fin;
    if (texte::derniere_ligne_pleine(vue_.texte(Boite::cumul))) fin = texte::crlf;
    fin += courant;
    vue_.ajoute_texte(Boite::cumul, fin);
    cumul_en_attente_ = true;
    anc_pp_en_attente_ = courant;
    // Taken now, whatever the files do: a failed write is retried at each
    // tick, and its box comes once, at the end of the tick.
    tente([this] { ecrit_en_attente(); });

    ++nb_cumuls;
    vue_.affiche_compteurs();
    bureau_->bip();
    tente([this] { traite_specificite(); });
}

void Noyau::ecrit_en_attente() {
    if (cumul_en_attente_) {
        cumul_connu_.reset();
        ecrire_fichier(fichier_cumul, vue_.texte(Boite::cumul));
        cumul_en_attente_ = false;
        cumul_connu_ = etat_fichier(fichier_cumul);
    }
    if (anc_pp_en_attente_) {
        anc_pp_connu_.reset();
        ecrire_fichier(fichier_anc_pp, *anc_pp_en_attente_);
        anc_pp_en_attente_.reset();
        anc_pp_connu_ = etat_fichier(fichier_anc_pp);
    }
    if (tableau_en_attente_) {
        ecrire_fichier(fichier_tableau, vue_.texte(Boite::tableau));
        tableau_en_attente_ = false;
    }
}

} // namespace core
