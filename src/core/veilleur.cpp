// The clipboard watcher: once a second, a clipboard text that differs from the
// last text taken is appended to the cumul, and both are kept in their files.
#include "noyau.h"

#include "fichiers.h"
#include "texte.h"

namespace core {

void Noyau::tick() {
    // A modal box opened from the tick itself lets further ticks through on
    // some platforms; the first failure's box must be answered first.
    if (boite_erreur_veilleur_ || fichier_cumul.empty()) return;
    try {
        // A clipboard that cannot be read now is not an empty text: skip.
        auto lu = bureau_->lit_presse_papier();
        if (!lu) return;
        // Read with the same line-break rule as a file, so that a text equals
        // its own copy read back from the snapshot file.
        std::string courant = texte::normalise_sauts(*lu);
        vue_.set_texte(Boite::pp, courant);

        std::string anc_pp;
        if (fichier_existe(fichier_anc_pp)) anc_pp = lire_fichier(fichier_anc_pp);
        const bool change = courant != anc_pp;
        vue_.set_texte(Boite::anc_pp, std::move(anc_pp));
        if (change) accumule(std::move(courant));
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

void Noyau::accumule(std::string courant) {
    vue_.set_texte(Boite::anc_pp, courant);

    // A text already written to the cumul file by a tick whose snapshot write
    // failed is not appended twice: only the snapshot is written again.
    if (anc_pp_en_attente_ != courant) {
        std::string cumul =
            fichier_existe(fichier_cumul) ? lire_fichier(fichier_cumul) : vue_.texte(Boite::cumul);
        if (texte::derniere_ligne_pleine(cumul)) cumul += texte::crlf;
        cumul += courant;
        // The cumul file first, the snapshot file after it: when the cumul
        // cannot be written, the snapshot file still differs from the
        // clipboard, so the next tick takes the text again instead of losing it.
        ecrire_fichier(fichier_cumul, cumul);
        vue_.set_texte(Boite::cumul, std::move(cumul));
        anc_pp_en_attente_ = courant;
    }
    ecrire_fichier(fichier_anc_pp, courant);
    anc_pp_en_attente_.reset();
    erreur_veilleur_.clear();

    ++nb_cumuls;
    vue_.affiche_compteurs();
    bureau_->bip();
    traite_specificite();
}
} // namespace core
