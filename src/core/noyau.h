// The program's state and the work behind the window's handlers: working
// paths, the clipboard watcher, the table build and the commands on texts.
// It meets the desktop through Bureau and the window through Vue.
#pragma once

#include "bureau.h"
#include "colonnes.h"
#include "ecriture_de_fond.h"
#include "ecritures.h"
#include "erreur.h"
#include "fichiers.h"
#include "relecture.h"
#include "tableau.h"
#include "tableau_de_fond.h"
#include "verrou_dossier.h"
#include "vue.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace core {

// Specificity: the radio group's item index.
inline constexpr int specif_scan = 0;
inline constexpr int specif_aucune = 1;
inline constexpr int specif_aucun_choix = -1;

class Noyau {
public:
    Noyau(Bureau& bureau, Vue& vue) : bureau_(&bureau), vue_(vue) {}
    // A write under way ends first: it reads the boxes and this state.
    ~Noyau() { ecriture_.reset(); }
    Noyau(const Noyau&) = delete;
    Noyau& operator=(const Noyau&) = delete;

    void set_bureau(Bureau& bureau) { bureau_ = &bureau; }

    // Working folder and the paths derived from it and the two name boxes.
    std::string dossier_choisi;
    std::string fichier_cumul;
    std::string fichier_anc_pp;
    std::string fichier_tableau;

    int nb_cumuls = 0;
    int nb_dates = 0;
    int specificite = specif_aucun_choix;
    scan::Colonnes colonnes;

    // The column half of applying a specificity: SCAN sets the column set and
    // the title row; "aucune" keeps whatever they hold.
    void applique_specif(int index);

    // Recompute the paths from the current folder and a name box's text.
    void derive_chemins_cumul(const std::string& nom_cumul);
    void derive_chemin_tableau(const std::string& nom_tableau);

    // Opens the folder browser; true when the user confirmed a folder, which
    // becomes the working folder (the paths stay until a name box changes,
    // unless another Glanette keeps the program out of its folder: then
    // they go to the chosen one at once, as when a name changes).
    bool choisit_dossier();

    // One working folder, one writer: the folders of the files in use and
    // the working folder are locked while the program runs (verrou_dossier.h).
    // While another Glanette holds one of them, the watcher takes nothing
    // and nothing is written there; it takes the lock at the first tick
    // after the folder is free.
    bool dossier_occupe() const { return exclu_; }
    // The locks go: another Glanette may take the folders.
    void rend_dossiers();

    // How a cumul file that another program changed is read again.
    Relecture relecture_cumul;
    // The texts taken since the cumul file last held the cumul box: what a
    // close would lose.
    std::size_t textes_dus() const { return ecritures_.textes_dus().size(); }
    // Before the window closes: texts the cumul file still lacks are never
    // dropped unasked. The user may try the write again, save the cumul
    // elsewhere, or close anyway. True when the window may close.
    bool fermeture_sans_perte(const std::string& prefixe, bool avec_date);

    // Start-up: removes what writes cut short left beside the three files,
    // empties the clipboard box and the snapshot box, then loads the
    // snapshot, the cumul and the table from the files that exist.
    void charge_fichiers();
    // The same in steps, so that the window answers while a large cumul is
    // read: the snapshot first, then a piece of the cumul at each call of
    // charge_morceau(), which is false once everything is loaded. Meanwhile
    // ticks take nothing: the texts read wait for the end.
    void commence_chargement();
    bool charge_morceau();
    bool en_chargement() const { return chargement_ != nullptr; }
    int avancement_chargement() const;

    // One tick of the clipboard watcher.
    void tick();

    // What the files owe from a text of at least `seuil_ecriture_de_fond`
    // bytes (a whole cumul written after an edit, too) is written on a thread
    // of its own while the window answers. Meanwhile the ticks take nothing,
    // the texts read waiting their turn, and the table, the cumul and the
    // snapshot boxes stay as they are.
    std::size_t seuil_ecriture_de_fond = std::size_t{1} << 20;
    bool ecriture_en_cours() const { return ecriture_ != nullptr; }
    // Waits for that write and takes its end; a failure shows the watcher's
    // error box.
    void attend_ecriture();

    // The specificity's processing: the table build in SCAN, emptying the
    // lists in "aucune", nothing when no specificity is chosen.
    void traite_specificite();
    void traite_scan();
    void vide_listes();

    // A table built from nothing (at start, after a clear or another
    // specificity) from a cumul of at least `seuil_tableau_de_fond` bytes is
    // built on a thread of its own while the window answers and copies are
    // taken; from a smaller one, at once.
    std::size_t seuil_tableau_de_fond = std::size_t{4} << 20;
    bool tableau_en_construction() const { return fond_ != nullptr || a_adopter_.has_value(); }
    int avancement_tableau() const { return fond_ ? fond_->avancement() : 100; }
    // Takes the table built on its thread once it is done, then what was
    // copied meanwhile; true while it is still being built.
    bool suit_tableau();
    // The same, waiting for the end of the build.
    void attend_tableau();

    // Clears the cumul, the clipboard, the snapshot, the current text, the
    // lists and the table, with their files, after the user's confirmation.
    void efface_tout();
    // Empties the snapshot box and the clipboard.
    void efface_1_et_pp();
    // Copying the cumul: the clipboard first; then (once the window has moved
    // the focus) the snapshot file, the status and the notice.
    void met_cumul_au_presse_papier();
    void termine_copie_cumul();
    void copie_tableau();
    // Saves copies of the cumul and, in SCAN, of the table, under a name the
    // user confirms in the save dialog. True once they are written.
    bool enregistre_sous(const std::string& prefixe, bool avec_date);

    // Runs a handler's work; a failure shows the error box and ends it there,
    // what was done before it staying done. Returns false after a failure.
    template <class F> bool execute(F&& travail) {
        // A command comes after the write under way.
        attend_ecriture();
        try {
            travail();
            return true;
        } catch (const Erreur& e) {
            montre_erreur(e.what());
            return false;
        }
    }

    void montre_erreur(const std::string& message);

private:
    // `lu`: the text just read (`courant` is then its bytes), still to go
    // to the clipboard box, which shows it once the files are written.
    void accumule(const std::string& courant, std::shared_ptr<const std::string> lu);
    // Writes what the files still lack (ecritures.h).
    // `anc_pp`: the snapshot's text when its box does not hold it yet.
    // `au_fond`: a large write may go on its thread (ecriture_de_fond.h).
    void ecrit_en_attente(const std::string* anc_pp = nullptr, bool au_fond = false);
    // The text being taken, held once: its two boxes show it once its files
    // hold it (after the write on its thread, for a large one), and it
    // waits here while the cumul box's room is made ready.
    struct Pris {
        std::shared_ptr<const std::string> texte;
        bool pour_pp = false; // the clipboard box does not show it yet
        // A large text's index and counts, made on a thread of their own
        // while its files are written.
        std::shared_future<Vue::Prepare> prepare;
    };
    std::optional<Pris> pris_;
    void prend_texte(Pris p);
    void montre_pris();
    // A box's room up to byte `fin` made ready on the write's thread, for a
    // text (the cumul) or a table's large end that waits meanwhile: the
    // pages it will fill, or a larger buffer holding the box's text (a large
    // cumul's copy would hold the window for seconds).
    // `avant` then `suite` are the text that waits (the cumul's): a larger
    // buffer holds it already, backed as it is copied there, and the box
    // takes the buffer (ajoute_agrandi) without a copy on the window's thread.
    void prepare_place(Boite b, std::size_t fin, std::string_view avant = {},
                       std::string_view suite = {});
    std::optional<Boite> place_preparee_; // the box whose room is being made
    std::optional<std::string> agrandi_;
    bool place_prete_ = false; // the cumul's room is made: take the text
    // The files' write on its thread, and what follows it once done: the
    // table of the text taken.
    std::unique_ptr<EcritureDeFond> ecriture_;
    bool specificite_apres_ecriture_ = false;
    std::chrono::steady_clock::time_point rappel_ecriture_{};
    void lance_ecriture(std::function<bool()> ecrit);
    void guette_ecriture();
    // Takes the end of the write under way (waiting for it); failures go to
    // erreur_tick_. True when the write failed.
    bool termine_ecriture();
    // A failure of the watcher, shown once until a tick succeeds.
    void signale_au_veilleur(const std::string& message);
    // The cumul file as another program saved it wins: once it is at rest it
    // becomes the box, and the texts taken since the file last held the box
    // follow it. False while it is still being written: they wait in memory.
    bool reprend_cumul();
    bool cumul_repris_ = false; // the box was given the file's text: the table follows
    // Ticks asked for while the cumul file is still being written: a few,
    // then the once-a-second ticks go on alone.
    int rappels_ = 0;
    static constexpr int rappels_max = 10;
    // Takes or keeps the folders' locks; false while another Glanette holds one.
    bool tient_dossiers();
    VerrousDossiers verrous_;
    bool exclu_ = false;
    // What writes cut short left beside the files, cleaned when the folder
    // becomes the program's.
    void repare_fichiers();
    // Puts in the snapshot box the snapshot as the watcher compares it: the
    // text still owed to its file, else the file's (read only when changed).
    void charge_instantane();
    // A kill between the cumul's write and the snapshot's leaves the cumul
    // file newer than the snapshot file and ending with the text taken.
    bool tick_interrompu(const std::string& courant);
    // Runs one step of a tick; its failure is kept to be shown at the end of
    // the tick, and the steps after it still run.
    template <class F> void tente(F&& etape) {
        try {
            etape();
        } catch (const Erreur& e) {
            if (!erreur_tick_) erreur_tick_ = e.what();
        }
    }

    Bureau* bureau_;
    Vue& vue_;
    // The watcher's own error box holds further ticks back while it is open,
    // and a failure that repeats at each retry is shown once.
    bool boite_erreur_veilleur_ = false;
    std::string erreur_veilleur_;
    std::optional<std::string> erreur_tick_;
    // The writes owed to the files, and the files' states as last read.
    Ecritures ecritures_;
    // The table builder goes on from the cumul's end while the cumul box only
    // grows; any other change of the box makes it start again from nothing.
    std::optional<scan::Constructeur> constructeur_;
    // The size of the table text the builder last made, while the table box
    // shows it; nothing once the box was given another text.
    std::optional<std::size_t> tableau_montre_;
    std::unique_ptr<TableauDeFond> fond_;
    // A table built on its thread, waiting for the room its end goes to.
    std::optional<TableauDeFond::Resultat> a_adopter_;
    bool tableau_prepare_ = false;
    std::unique_ptr<LecteurParMorceaux> chargement_;
    // The builder and its table go: the table is built again from the box.
    void oublie_constructeur();
    bool construit_au_fond();
    bool poursuit_au_fond();
    bool lance_fond(std::optional<scan::Constructeur> suite);
    void adopte_tableau();
    // A command that needs the table while it is built says so and ends.
    bool tableau_pret();
};

} // namespace core
