#include "noyau.h"

#include "ajout.h"
#include "chemins.h"
#include "fichiers.h"
#include "grandes_pages.h"
#include "tableau.h"
#include "texte.h"

namespace core {

void Noyau::montre_erreur(const std::string& message) {
    bureau_->erreur(avec_point(message));
}

void Noyau::derive_chemins_cumul(const std::string& nom_cumul) {
    attend_ecriture();
    fichier_cumul = joint(dossier_choisi, nom_cumul);
    fichier_anc_pp = chemin_anc_pp(fichier_cumul);
    // Texts waiting for the old snapshot file are the new one's concern no
    // more; texts waiting for a cumul file go to the new one.
    ecritures_.change_de_fichiers();
}

void Noyau::derive_chemin_tableau(const std::string& nom_tableau) {
    attend_ecriture();
    fichier_tableau = joint(dossier_choisi, nom_tableau);
}

bool Noyau::choisit_dossier() {
    attend_ecriture();
    auto choix = bureau_->choisit_dossier("choisissez votre dossier");
    if (!choix) return false;
    dossier_choisi = *choix;
    // Kept out of its folder, the program wrote nothing there: the user
    // chose another folder to work in now, not at the next name change.
    if (exclu_) {
        derive_chemins_cumul(nom_de(fichier_cumul));
        derive_chemin_tableau(nom_de(fichier_tableau));
        tient_dossiers();
    }
    return true;
}

bool Noyau::tient_dossiers() {
    std::vector<std::string> dossiers{dossier_choisi};
    for (const std::string* f : {&fichier_cumul, &fichier_tableau})
        if (!f->empty()) dossiers.push_back(dossier_de(*f));
    const bool etait_exclu = exclu_;
    exclu_ = !verrous_.suit(dossiers);
    // Taken over from another Glanette, which may have been killed in the
    // middle of a write: cleaned as a start cleans.
    if (etait_exclu && !exclu_) repare_fichiers();
    return !exclu_;
}

void Noyau::rend_dossiers() {
    attend_ecriture();
    verrous_.rend_tout();
}

void Noyau::repare_fichiers() {
    // A kill between a write's temporary file and its rename leaves the
    // temporary file, as large as the text, and nothing else would ever
    // remove it. The file itself still holds its old text or its new one.
    for (const std::string* f : {&fichier_cumul, &fichier_anc_pp, &fichier_tableau})
        supprime_restes(*f);
    // A copy cut short while it was appended is taken back: the text is
    // taken again from the clipboard, whole.
    repare_ajout(fichier_cumul);
    repare_ajout(fichier_tableau);
}

void Noyau::charge_fichiers() {
    commence_chargement();
    while (charge_morceau()) {
    }
}

void Noyau::commence_chargement() {
    chargement_.reset();
    // Another Glanette's files are only read: its writes under way are not
    // leftovers.
    exclu_ = false;
    if (tient_dossiers()) repare_fichiers();
    vue_.set_texte(Boite::pp, {});
    vue_.set_texte(Boite::anc_pp, {});
    if (const auto etat = etat_fichier(fichier_anc_pp)) {
        vue_.set_texte(Boite::anc_pp, lire_fichier(fichier_anc_pp));
        ecritures_.instantane_lu(etat);
    }
    if (fichier_existe(fichier_cumul)) {
        chargement_ = std::make_unique<LecteurParMorceaux>(fichier_cumul);
        // Room for the whole file and as much again: the pieces, and the
        // copies of the following weeks, are appended without moving it.
        std::string t;
        util::reserve_grand(t, 2 * static_cast<std::size_t>(chargement_->etat().taille) + 65536);
        vue_.set_texte(Boite::cumul, std::move(t));
        oublie_constructeur();
    }
}

bool Noyau::charge_morceau() {
    if (chargement_) {
        if (auto bout = chargement_->suivant()) {
            vue_.ajoute_texte(Boite::cumul, *bout);
            return true;
        }
        // A file that changed while it was read is read again before the
        // next copy is written to it. (One that an editor was saving when it
        // was read will change again: the write looks first.)
        const auto etat = etat_fichier(fichier_cumul);
        ecritures_.cumul_lu(etat == chargement_->etat() ? etat : std::nullopt,
                            vue_.texte(Boite::cumul).size());
        chargement_.reset();
    }
    // In SCAN the table is built from the cumul right after: its file would
    // be read only to be replaced.
    if (specificite != specif_scan && fichier_existe(fichier_tableau))
        vue_.set_texte(Boite::tableau, lire_fichier(fichier_tableau));
    return false;
}

int Noyau::avancement_chargement() const {
    if (!chargement_) return 100;
    return static_cast<int>(chargement_->lus() * 100 /
                            std::max<std::int64_t>(chargement_->etat().taille, 1));
}

void Noyau::traite_specificite() {
    if (specificite == specif_scan)
        traite_scan();
    else if (specificite == specif_aucune)
        vide_listes();
}

void Noyau::applique_specif(int index) {
    attend_ecriture();
    specificite = index;
    if (index == specif_scan) scan::applique_scan(colonnes);
    oublie_constructeur();
}

void Noyau::oublie_constructeur() {
    constructeur_.reset();
    tableau_montre_.reset();
    fond_.reset();
    a_adopter_.reset();
}

bool Noyau::construit_au_fond() {
    const std::string& cumul = vue_.texte(Boite::cumul);
    if (cumul.size() < seuil_tableau_de_fond || vue_.edite(Boite::cumul)) return false;
    oublie_constructeur();
    return lance_fond(std::nullopt);
}

bool Noyau::poursuit_au_fond() {
    // The thread reads the file past what the builder read: it must hold the
    // box's text byte for byte.
    if (!ecritures_.cumul_est_la_boite(vue_)) return false;
    // The lists shown let go of the rows, which the builder goes on writing.
    vue_.vide_listes();
    std::optional<scan::Constructeur> suite = std::move(constructeur_);
    constructeur_.reset();
    return lance_fond(std::move(suite));
}

bool Noyau::lance_fond(std::optional<scan::Constructeur> suite) {
    // The thread reads the file: it must hold the box's bytes. One read with
    // other line breaks is written as the box holds them first, as the next
    // copy would: a file being read cannot be replaced on Windows.
    // Kept out of the folder, the program writes nothing there.
    if (exclu_ ? !ecritures_.cumul_est_la_boite(vue_)
               : !ecritures_.cumul_comme_la_boite(vue_, fichier_cumul)) {
        if (suite) constructeur_ = std::move(suite);
        return false;
    }
    // Kept out of the folder, the thread does not write the table there: it
    // stays owed.
    fond_ = std::make_unique<TableauDeFond>(TableauDeFond::Demande{
        fichier_cumul, *ecritures_.etat_cumul_connu(), vue_.texte(Boite::cumul).size(), colonnes,
        bureau_->separateur_decimal(), exclu_ ? "" : fichier_tableau, std::move(suite)});
    return true;
}

bool Noyau::suit_tableau() {
    if (a_adopter_) return true;
    if (!fond_) return false;
    // The table box stays as it is while the files are written from it.
    if (ecriture_ || !fond_->fini()) return true;
    adopte_tableau();
    return false;
}

void Noyau::attend_tableau() {
    // Taking a table may start the next one, for what was copied meanwhile,
    // or wait for the room of its end (taken by attend_ecriture).
    for (;;) {
        attend_ecriture();
        if (!fond_) return;
        adopte_tableau();
    }
}

void Noyau::adopte_tableau() {
    TableauDeFond::Resultat r = a_adopter_ ? std::move(*a_adopter_) : fond_->prend();
    a_adopter_.reset();
    fond_.reset();
    if (!std::exchange(tableau_prepare_, false) && r.valide && r.suite && !exclu_ &&
        r.tableau.texte.size() >= seuil_ecriture_de_fond) {
        // The room that a large end fills past the table box's text is made
        // ready on the write's thread first, as for a large copy: the pages,
        // or a larger buffer holding the box's text.
        const std::string& t = vue_.texte(Boite::tableau);
        const std::size_t fin = r.tableau.texte_depuis + r.tableau.texte.size();
        if (tableau_montre_ && t.size() == *tableau_montre_ && !vue_.edite(Boite::tableau) &&
            r.tableau.texte_depuis <= t.size() && fin > t.size()) {
            a_adopter_ = std::move(r);
            prepare_place(Boite::tableau, fin);
            return;
        }
    }
    if (r.valide) {
        constructeur_ = std::move(r.constructeur);
        nb_dates = r.tableau.nb_dates;
        vue_.remplit_listes(std::move(r.tableau.cles), std::move(r.tableau.lignes));
    }
    const std::string& montre = vue_.texte(Boite::tableau);
    if (r.valide && r.suite) {
        // The end of the table of a large copy: shown as any other end,
        // while the box still shows the table it goes on from.
        if (tableau_montre_ && montre.size() == *tableau_montre_ && !vue_.edite(Boite::tableau) &&
            r.tableau.texte_depuis <= montre.size()) {
            if (r.index)
                vue_.remplace_fin_indexee(Boite::tableau, r.tableau.texte_depuis, r.tableau.texte,
                                          *r.index);
            else
                vue_.remplace_fin(Boite::tableau, r.tableau.texte_depuis, r.tableau.texte);
            tableau_montre_ = montre.size();
            ecritures_.tableau_a_ecrire(r.tableau.texte_depuis);
        } else {
            // The box was given another text meanwhile: the whole table.
            tableau_montre_.reset();
        }
    } else if (r.valide) {
        vue_.set_texte_compte(Boite::tableau, std::move(r.tableau.texte), r.mesure);
        tableau_montre_ = montre.size();
        if (r.fichier_tableau)
            ecritures_.tableau_lu(r.fichier_tableau, *tableau_montre_);
        else
            ecritures_.tableau_a_ecrire(0);
    }
    // The copies taken meanwhile go on from there; a build that could not
    // be used is made again here.
    execute([this] { traite_scan(); });
    vue_.affiche_compteurs();
}

bool Noyau::tableau_pret() {
    if (!fond_) return true;
    bureau_->notice("Le tableau est en cours de construction (" +
                    std::to_string(fond_->avancement()) + " %) : réessayez dans un instant.");
    return false;
}

void Noyau::traite_scan() {
    if (fichier_tableau.empty()) return;
    // Built on its thread: it takes what was copied meanwhile when it is done.
    if (fond_) return;
    const std::string& cumul = vue_.texte(Boite::cumul);
    // A large copy is read by the builder on its thread too.
    if (constructeur_ && !vue_.edite(Boite::cumul) && constructeur_->octets_lus() <= cumul.size() &&
        cumul.size() - constructeur_->octets_lus() >= seuil_tableau_de_fond && poursuit_au_fond())
        return;
    const bool suite =
        constructeur_ && !vue_.edite(Boite::cumul) && constructeur_->octets_lus() <= cumul.size() &&
        constructeur_->lit(std::string_view(cumul).substr(constructeur_->octets_lus()));
    if (!suite) {
        if (construit_au_fond()) return;
        constructeur_.emplace(colonnes, cumul.size());
        static_cast<void>(constructeur_->lit(cumul)); // from nothing, any text is read
        tableau_montre_.reset();
    }
    // While the box shows the builder's last table, only the lines that
    // changed are made and shown: a copy of new dates costs its own lines.
    const std::string& montre = vue_.texte(Boite::tableau);
    const bool par_la_fin =
        tableau_montre_ && montre.size() == *tableau_montre_ && !vue_.edite(Boite::tableau);
    const char decimale = bureau_->separateur_decimal();
    // The lists shown give their entries back first: the builder then makes
    // the new ones from the old in place instead of copying them.
    if (par_la_fin) vue_.vide_listes();
    scan::Tableau t =
        par_la_fin ? constructeur_->suite_du_tableau(decimale) : constructeur_->tableau(decimale);
    nb_dates = t.nb_dates;
    vue_.remplit_listes(std::move(t.cles), std::move(t.lignes));
    if (par_la_fin)
        vue_.remplace_fin(Boite::tableau, t.texte_depuis, t.texte);
    else
        vue_.set_texte(Boite::tableau, std::move(t.texte));
    tableau_montre_ = vue_.texte(Boite::tableau).size();
    // The lists and the box hold the new table even when the file fails;
    // the watcher writes it again with the next write that succeeds.
    ecritures_.tableau_a_ecrire(t.texte_depuis);
    // A large end (the table of a large copy) is written on the write's
    // thread; it need not wait for the cumul's write.
    if (!exclu_ && !ecriture_) {
        if (ecritures_.octets_dus_tableau(vue_) >= seuil_ecriture_de_fond)
            lance_ecriture([this, tableau = fichier_tableau] {
                ecritures_.ecrit_tableau(vue_, tableau);
                return true;
            });
        else
            ecritures_.ecrit_tableau(vue_, fichier_tableau);
    }
    vue_.affiche_compteurs();
}

void Noyau::vide_listes() {
    vue_.vide_listes();
}

} // namespace core
