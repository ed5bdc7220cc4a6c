// What the core needs of the window: the four text boxes, which hold their
// texts, the date and row lists, and the status display.
#pragma once

#include "compteurs.h"
#include "index_lignes.h"
#include "liste.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core {

enum class Boite { pp, anc_pp, cumul, tableau };

class Vue {
public:
    virtual ~Vue() = default;

    virtual const std::string& texte(Boite b) = 0;
    virtual void set_texte(Boite b, std::string texte) = 0;
    // The same with a text that others hold too (another box, a write under
    // way), which the box need not copy.
    virtual void set_texte_partage(Boite b, std::shared_ptr<const std::string> texte) {
        set_texte(b, *texte);
    }
    // A large text, with what showing it takes made off the window's thread.
    struct Prepare {
        std::shared_ptr<texte::IndexLignes> index; // its line index
        Mesure mesure;                             // its lines and characters
    };
    // The same as set_texte_partage, or ajoute_texte, without scanning it.
    virtual void set_texte_prepare(Boite b, std::shared_ptr<const std::string> texte,
                                   const Prepare& p) {
        static_cast<void>(p);
        set_texte_partage(b, std::move(texte));
    }
    virtual void ajoute_prepare(Boite b, std::string_view fin, const Prepare& p) {
        static_cast<void>(p);
        ajoute_texte(b, fin);
    }
    // The box's text becomes `texte`: its own text followed by what is
    // added, made on the write's thread in a larger buffer, `sans_index`
    // bytes (a line break) then a text prepared as `p` when given.
    virtual void ajoute_agrandi(Boite b, std::string texte, std::size_t sans_index,
                                const Prepare* p) {
        static_cast<void>(sans_index);
        static_cast<void>(p);
        set_texte(b, std::move(texte));
    }
    // The same with its lines and characters already counted (off the
    // window's thread), so that the status need not count them again.
    virtual void set_texte_compte(Boite b, std::string texte, const Mesure& m) {
        static_cast<void>(m);
        set_texte(b, std::move(texte));
    }
    // The box's own text again, with more room reserved after it: nothing
    // else changes.
    virtual void agrandit(Boite b, std::string meme_texte) { set_texte(b, std::move(meme_texte)); }
    // Room in the box's line index for `lignes` more lines, made by the
    // function given (if any) on the write's thread while the boxes are
    // frozen, and taken by index_agrandi once that write is done: the
    // index of a large cumul is not moved on the window's thread.
    virtual std::function<void()> agrandit_index(Boite b, std::size_t lignes) {
        static_cast<void>(b);
        static_cast<void>(lignes);
        return {};
    }
    virtual void index_agrandi(Boite b) { static_cast<void>(b); }
    // Adds text at the end of a box: costs the added text, not the box's.
    virtual void ajoute_texte(Boite b, std::string_view fin) = 0;
    // The box's text from byte `depuis` on becomes `fin`: costs the bytes
    // replaced, not the box's.
    virtual void remplace_fin(Boite b, std::size_t depuis, std::string_view fin) = 0;
    // The same with fin's line index made already (off the window's thread).
    virtual void remplace_fin_indexee(Boite b, std::size_t depuis, std::string_view fin,
                                      const texte::IndexLignes& index) {
        static_cast<void>(index);
        remplace_fin(b, depuis, fin);
    }
    // True when the user has typed into the box since the program last set
    // or extended its text.
    virtual bool edite(Boite b) = 0;

    // While the files are written on a thread from the cumul, snapshot and
    // table boxes, those boxes refuse the user's edits.
    virtual void fige_boites(bool fige) { static_cast<void>(fige); }

    // The date list and the row list, in the table's order.
    virtual void remplit_listes(scan::Liste cles, scan::Liste lignes) = 0;
    virtual void vide_listes() = 0;

    virtual void affiche_compteurs() = 0;
};

} // namespace core
