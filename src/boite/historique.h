// The box's undo history. A step keeps only the bytes its edit took out of
// the text, and the length of those it put in: undoing swaps them (the bytes
// put in come out and are kept instead), and redoing swaps them back. The
// history therefore costs the bytes the user's edits moved, never a copy of
// the text, and a whole text replaced moves its string instead of copying it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace boite {

// Bytes [pos, pos + present) are in the text; `absent` is what stands there
// on the other side of the step.
struct Modification {
    std::size_t pos = 0;
    std::size_t present = 0;
    std::string absent;
};

// What made an edit: typing and deleting one way merge with the edit before,
// as a text widget merges them.
enum class Geste { autre, frappe, efface_arriere, efface_avant };

struct Pas {
    std::vector<Modification> modifications;
    Geste geste = Geste::autre;
    std::size_t curseur_avant = 0, ancre_avant = 0;
    std::size_t curseur_apres = 0, ancre_apres = 0;
};

class Historique {
public:
    // Bytes [a, b) become `nouveau`: echange does it to the text and gives
    // back the bytes it took out.
    using Echange = std::function<std::string(std::size_t a, std::size_t b, std::string nouveau)>;

    // Records an edit already made: at `pos`, `ote` was taken out and
    // `insere` bytes were put in. It joins the last step when `fusion` allows
    // and the gestures follow each other (typing on at the end of the typed
    // text, deleting on from where the last delete stopped), or when a group
    // is open.
    void enregistre(std::size_t pos, std::string ote, std::size_t insere, Geste g, bool fusion,
                    std::size_t curseur_avant, std::size_t ancre_avant, std::size_t curseur_apres);

    // Edits recorded between the two calls make one step (a move by drag).
    void ouvre_groupe() { groupe_ = true, groupe_commence_ = false; }
    void ferme_groupe() { groupe_ = false; }

    bool peut_annuler() const { return fait_ > 0; }
    bool peut_retablir() const { return fait_ < pas_.size(); }
    // Undoes or redoes one step through `echange`; the step undone, or
    // nullptr when there is none.
    const Pas* annule(const Echange& echange);
    const Pas* retablit(const Echange& echange);

    void vide();
    // Bytes held: every step's absent bytes, as allocated, and the steps.
    std::size_t octets() const { return octets_; }

private:
    void permute(Modification& m, const Echange& echange);
    static std::size_t cout(const Pas& p);

    std::vector<Pas> pas_;
    std::size_t fait_ = 0; // steps [0, fait_) are done; the rest can be redone
    std::size_t octets_ = 0;
    bool groupe_ = false, groupe_commence_ = false;
};

} // namespace boite
