// What the three working files still owe to the boxes, and the states in
// which the files last matched them.
//
// A text taken is kept in memory until its file holds it: the cumul box
// holds texts that the cumul file lacks, the snapshot file lacks the last
// text taken, the table file lacks the table shown. What is owed goes out
// with the next write that succeeds, always in the order cumul, snapshot,
// table, so that a text is never marked as taken before it is kept; until
// then, the files are not read back over it.
//
// The cumul and table files grow by appends while their boxes only grew
// since the files last matched them byte for byte; they are written whole
// after anything else (an edit of the box, a table row changed, line breaks
// mended on reading, another file).
//
// The cumul file is the user's as much as the program's: another program
// (an editor) may save it. What it saved wins. The texts taken since the
// file last held the box are kept one by one, so that they can follow the
// other program's text once it is read (Noyau::reprend_cumul); the cumul
// file is never written over a state the program has not read.
#pragma once

#include "fichiers.h"
#include "vue.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace core {

class Ecritures {
public:
    // A text was appended to the cumul box and became the snapshot, shown in
    // its box: both files owe it.
    void texte_pris(std::shared_ptr<const std::string> texte) {
        textes_dus_.push_back(std::move(texte));
        instantane_du_ = true;
        instantane_garde_.reset();
    }
    // The snapshot file owes what its box shows now (a tick cut short between
    // its two writes left the cumul file ahead).
    void instantane_de_la_boite() { instantane_du_ = true; }
    // The snapshot file owes the text that the next write is given
    // (`instantane`); garde_instantane keeps it if that write fails.
    void instantane_donne() {
        instantane_garde_.reset();
        instantane_du_ = true;
    }
    // Once the box may change (the user types in it), the text owed is kept
    // apart from it.
    void garde_instantane(const std::string& boite) {
        if (instantane_du_ && !instantane_garde_) instantane_garde_ = boite;
    }
    // The table box holds a table that its file lacks, the same as the last
    // one up to byte `depuis`.
    void tableau_a_ecrire(std::size_t depuis = 0) {
        tableau_du_ = true;
        tableau_.change_depuis(depuis);
    }

    bool cumul_du() const { return !textes_dus_.empty(); }
    // The texts taken since the cumul file last held the cumul box, in the
    // order they were taken.
    const std::deque<std::shared_ptr<const std::string>>& textes_dus() const { return textes_dus_; }
    bool instantane_du() const { return instantane_du_; }
    // The snapshot owed, when kept apart from its box.
    const std::optional<std::string>& instantane_garde() const { return instantane_garde_; }

    // Writes what is owed, in order; the first failure throws and leaves the
    // rest owed. `instantane`: the snapshot's text when its box does not
    // show it yet. False, with nothing written, when the cumul file is not
    // in the state last read (another program changed it): it must be read
    // again first.
    [[nodiscard]] bool ecrit(Vue& vue, const std::string& fichier_cumul,
                             const std::string& fichier_anc_pp, const std::string& fichier_tableau,
                             const std::string* instantane = nullptr);

    // Bytes the next write would send: the cumul's past what its file holds
    // (all of it when it is written whole), the snapshot, the table's end.
    std::size_t octets_dus(Vue& vue, const std::string* instantane = nullptr) const;
    std::size_t octets_dus_tableau(Vue& vue) const;

    // The table alone, at once: it is built from the cumul box, never read
    // back from its file, so it need not wait for the cumul's write.
    void ecrit_tableau(Vue& vue, const std::string& fichier_tableau);

    // The files as the boxes last matched them: a file still in that state
    // need not be read again.
    bool cumul_connu(const std::optional<EtatFichier>& etat) const { return etat == cumul_.connu; }
    // The cumul box was just filled from the file in that state; the file's
    // bytes are the box's when their sizes agree (a mended line break adds a
    // byte).
    void cumul_lu(std::optional<EtatFichier> etat, std::size_t taille_boite) {
        cumul_.lu(etat, taille_boite);
    }
    // The table file was found holding, or made to hold, the table box's text.
    void tableau_lu(std::optional<EtatFichier> etat, std::size_t taille_boite) {
        tableau_du_ = false;
        tableau_.lu(etat, taille_boite);
    }
    const std::optional<EtatFichier>& etat_cumul_connu() const { return cumul_.connu; }
    // The box changed other than by growing at its end: its next write is whole.
    void cumul_change() { cumul_.change_depuis(0); }
    // Whether the cumul file holds the box's bytes, nothing being owed to it.
    bool cumul_est_la_boite(Vue& vue) const {
        return !cumul_du() && cumul_.connu &&
               cumul_.connu->taille == static_cast<std::int64_t>(vue.texte(Boite::cumul).size());
    }
    // The same, a file read with other line breaks than the box's made to
    // hold the box's bytes now rather than at the next copy.
    bool cumul_comme_la_boite(Vue& vue, const std::string& fichier_cumul);
    // The cumul file must be read before it is written again.
    void oublie_cumul() { cumul_.lu(std::nullopt, 0); }
    bool instantane_connu(const std::optional<EtatFichier>& etat) const {
        return instantane_connu_ && etat == instantane_connu_;
    }
    void instantane_lu(std::optional<EtatFichier> etat) { instantane_connu_ = etat; }
    // The snapshot box no longer shows the file: it is read at the next tick.
    void oublie_instantane() { instantane_connu_.reset(); }

    // Another cumul file was named: the snapshot owed was the old file's
    // concern; the texts the cumul box holds go to the new one.
    void change_de_fichiers() {
        instantane_du_ = false;
        instantane_garde_.reset();
        cumul_ = {};
        instantane_connu_.reset();
    }
    // Everything was cleared: nothing is owed, nothing is known.
    void efface() { *this = Ecritures{}; }

private:
    // The snapshot's text the next write sends.
    const std::string& instantane_a_ecrire(Vue& vue, const std::string* instantane) const {
        return instantane_garde_ ? *instantane_garde_ : instantane ? *instantane : vue.texte(Boite::anc_pp);
    }

    // A file that grows with its box: its state when it last matched the
    // box, and how many of the box's first bytes it then held.
    struct Suivi {
        std::optional<EtatFichier> connu;
        std::size_t commun = 0;
        void lu(std::optional<EtatFichier> etat, std::size_t taille_boite) {
            connu = etat;
            commun =
                etat && etat->taille == static_cast<std::int64_t>(taille_boite) ? taille_boite : 0;
        }
        void change_depuis(std::size_t depuis) { commun = std::min(commun, depuis); }
        // Appends what the box has past the file, or writes it whole.
        void ecrit(const std::string& texte, const std::string& fichier);
        // The same for the cumul, which another program may have saved: only
        // over the state last read. False, with nothing counted as written,
        // when the file is found in another.
        bool ecrit_sur_connu(const std::string& texte, const std::string& fichier);
    };

    std::deque<std::shared_ptr<const std::string>> textes_dus_;
    bool instantane_du_ = false;
    std::optional<std::string> instantane_garde_;
    bool tableau_du_ = false;
    Suivi cumul_, tableau_;
    std::optional<EtatFichier> instantane_connu_;
};

} // namespace core
