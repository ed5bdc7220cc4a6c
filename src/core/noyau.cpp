#include "noyau.h"

#include "chemins.h"
#include "fichiers.h"
#include "tableau.h"

namespace core {

void Noyau::montre_erreur(const std::string& message) {
    bureau_->erreur(avec_point(message));
}

void Noyau::derive_chemins_cumul(const std::string& nom_cumul) {
    fichier_cumul = joint(dossier_choisi, nom_cumul);
    fichier_anc_pp = chemin_anc_pp(fichier_cumul);
    // Texts waiting for the old snapshot file are the new one's concern no
    // more; texts waiting for a cumul file go to the new one.
    ecritures_.change_de_fichiers();
}

void Noyau::derive_chemin_tableau(const std::string& nom_tableau) {
    fichier_tableau = joint(dossier_choisi, nom_tableau);
}

bool Noyau::choisit_dossier() {
    auto choix = bureau_->choisit_dossier("choisissez votre dossier");
    if (!choix) return false;
    dossier_choisi = *choix;
    return true;
}

void Noyau::charge_fichiers() {
    // A kill between a write's temporary file and its rename leaves the
    // temporary file, as large as the text, and nothing else would ever
    // remove it. The file itself still holds its old text or its new one.
    for (const std::string* f : {&fichier_cumul, &fichier_anc_pp, &fichier_tableau})
        supprime_restes(*f);
    vue_.set_texte(Boite::pp, {});
    vue_.set_texte(Boite::anc_pp, {});
    if (const auto etat = etat_fichier(fichier_anc_pp)) {
        vue_.set_texte(Boite::anc_pp, lire_fichier(fichier_anc_pp));
        ecritures_.instantane_lu(etat);
    }
    if (const auto etat = etat_fichier(fichier_cumul)) {
        vue_.set_texte(Boite::cumul, lire_fichier(fichier_cumul));
        ecritures_.cumul_lu(etat);
        constructeur_.reset();
    }
    // In SCAN the table is built from the cumul right after: its file would
    // be read only to be replaced.
    if (specificite != specif_scan && fichier_existe(fichier_tableau))
        vue_.set_texte(Boite::tableau, lire_fichier(fichier_tableau));
}

void Noyau::traite_specificite() {
    if (specificite == specif_scan)
        traite_scan();
    else if (specificite == specif_aucune)
        vide_listes();
}

void Noyau::applique_specif(int index) {
    specificite = index;
    if (index == specif_scan) scan::applique_scan(colonnes);
    constructeur_.reset();
}

void Noyau::traite_scan() {
    if (fichier_tableau.empty()) return;
    const std::string& cumul = vue_.texte(Boite::cumul);
    const bool suite =
        constructeur_ && !vue_.edite(Boite::cumul) && constructeur_->octets_lus() <= cumul.size() &&
        constructeur_->lit(std::string_view(cumul).substr(constructeur_->octets_lus()));
    if (!suite) {
        constructeur_.emplace(colonnes, cumul.size());
        static_cast<void>(constructeur_->lit(cumul)); // from nothing, any text is read
    }
    scan::Tableau t = constructeur_->tableau(bureau_->separateur_decimal());
    nb_dates = t.nb_dates;
    vue_.remplit_listes(std::move(t.cles), std::move(t.lignes));
    vue_.set_texte(Boite::tableau, std::move(t.texte));
    // The lists and the box hold the new table even when the file fails;
    // the watcher writes it again with the next write that succeeds.
    ecritures_.tableau_a_ecrire();
    ecritures_.ecrit_tableau(vue_, fichier_tableau);
    vue_.affiche_compteurs();
}

void Noyau::vide_listes() {
    vue_.vide_listes();
}

} // namespace core
