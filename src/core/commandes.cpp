// The user's commands on the texts, the table and the clipboard, and the
// saved copies. A failure ends a command at its step; what was done before
// stays done.
#include "noyau.h"

#include "ajout.h"
#include "fichiers.h"
#include "grandes_pages.h"
#include "nom_propose.h"

namespace core {

void Noyau::efface_tout() {
    const char* question = specificite == specif_scan
                               ? " Voulez-vous effacer, le presse-papier, le cumul et le tableau ?"
                           : specificite == specif_aucune
                               ? " Voulez-vous effacer, le presse-papier et le cumul ?"
                               : "";
    // The files are another Glanette's while it holds the folder.
    if (!tient_dossiers()) throw Erreur(message_dossier_occupe(*verrous_.occupe()));
    if (!bureau_->confirmation(question)) return;
    // Texts still owed to the files are cleared with everything else.
    ecritures_.efface();
    oublie_constructeur();
    vue_.set_texte(Boite::cumul, {});
    oublie_ajout(fichier_cumul);
    ecrire_fichier(fichier_cumul, "");
    if (fichier_existe(fichier_cumul)) {
        vue_.set_texte(Boite::cumul, lire_fichier(fichier_cumul));
        // Emptied by the program itself: not another program's text to wait for.
        ecritures_.cumul_lu(etat_fichier(fichier_cumul), vue_.texte(Boite::cumul).size());
    }
    bureau_->vide_presse_papier();
    vue_.set_texte(Boite::anc_pp, {});
    ecrire_fichier(fichier_anc_pp, "");
    vue_.set_texte(Boite::pp, {});
    vue_.vide_listes();
    vue_.set_texte(Boite::tableau, {});
    ecrire_fichier(fichier_tableau, "");
    nb_dates = 0;
    nb_cumuls = 0;
    vue_.affiche_compteurs();
}

void Noyau::efface_1_et_pp() {
    // The snapshot file stays: the next tick reads the last text back.
    vue_.set_texte(Boite::anc_pp, {});
    ecritures_.oublie_instantane();
    bureau_->vide_presse_papier();
    vue_.affiche_compteurs();
}

void Noyau::met_cumul_au_presse_papier() {
    bureau_->met_presse_papier(util::copie_grande(vue_.texte(Boite::cumul)));
}

void Noyau::termine_copie_cumul() {
    // The snapshot file takes the text now on the clipboard, before the
    // notice opens, so that no tick takes the cumul into itself.
    // Until the file holds it, the watcher compares the clipboard with it in
    // memory: a failed write must not make the cumul taken into itself.
    const std::string& cumul = vue_.texte(Boite::cumul);
    ecritures_.instantane_donne();
    // Written from the box, without a copy of a cumul that may be large; kept
    // apart only when the write fails, as the next copy changes the box. Texts
    // owed to the cumul file may make it read again first, which changes the
    // box too: then the text is kept apart before.
    if (ecritures_.cumul_du()) ecritures_.garde_instantane(cumul);
    try {
        ecrit_en_attente(&cumul);
    } catch (...) {
        ecritures_.garde_instantane(cumul);
        throw;
    }
    ecritures_.garde_instantane(cumul);
    ecritures_.oublie_instantane(); // the box keeps its text: the file is read next
    vue_.affiche_compteurs();
    bureau_->notice("Le cumul a été copié dans le preese-papier ...");
}

void Noyau::copie_tableau() {
    if (!tableau_pret()) return;
    bureau_->met_presse_papier(util::copie_grande(vue_.texte(Boite::tableau)));
    vue_.affiche_compteurs();
}

bool Noyau::enregistre_sous(const std::string& prefixe, bool avec_date) {
    if (specificite == specif_scan && !tableau_pret()) return false;
    ReglageEnregistrement r;
    r.extension = "txt";
    r.filtre = "txt";
    if (specificite == specif_scan)
        r.titre = " Voulez-vous enregistrer le cumul et le tableau ?";
    else if (specificite == specif_aucune)
        r.titre = " Voulez-vous enregistrer le cumul ?";
    r.nom_propose = nom_propose(prefixe, avec_date, bureau_->maintenant());
    r.dossier = dossier_choisi;
    const auto chemin = bureau_->enregistrer_sous(r);
    if (!chemin) return false;

    // The boxes are read now: a copy taken while the dialog was open is in.
    ecrire_fichier(*chemin, vue_.texte(Boite::cumul));
    std::string notice = " enregistrement effectué dans \n\n" + *chemin;
    if (specificite == specif_scan) {
        const std::string tableau = chemin_copie_tableau(*chemin);
        ecrire_fichier(tableau, vue_.texte(Boite::tableau));
        notice += "\n\n" + tableau;
    }
    bureau_->notice(notice);
    return true;
}

bool Noyau::fermeture_sans_perte(const std::string& prefixe, bool avec_date) {
    attend_ecriture();
    while (const std::size_t n = textes_dus()) {
        const std::string question =
            (n == 1 ? std::string("1 texte pris n'est pas encore écrit")
                    : std::to_string(n) + " textes pris ne sont pas encore écrits") +
            " dans le fichier " + fichier_cumul + " : fermer la fenêtre maintenant les perdrait.";
        const auto reponse =
            bureau_->choix(question, {"Réessayer", "Enregistrer sous...", "Fermer quand même"});
        if (!reponse) return false; // the window stays, the texts with it
        switch (*reponse) {
        case 0:
            // A failure shows its error box, then the question again.
            execute([this] {
                if (!tient_dossiers()) throw Erreur(message_dossier_occupe(*verrous_.occupe()));
                ecrit_en_attente();
            });
            break;
        case 1: {
            // The cumul box, which holds them, goes whole to the file chosen.
            bool enregistre = false;
            execute([&] { enregistre = enregistre_sous(prefixe, avec_date); });
            if (enregistre) return true;
            break;
        }
        default:
            return true;
        }
    }
    return true;
}

} // namespace core
