/*
 * Records edits as steps and plays them back in either direction. The steps sit in one vector
 * split by fait_: undoing moves the split down, redoing moves it up, and recording first drops
 * what lies above it. Text is touched only through the caller's echange, whose returned bytes
 * become what the next swap puts back. The total octets_ stays right because a step's cost is
 * subtracted before the step changes and added again afterwards.
 */
#include "historique.h"

namespace boite {

std::size_t Historique::cout(const Pas& p) {
    std::size_t n = sizeof(Pas) + p.modifications.capacity() * sizeof(Modification);
    for (const Modification& m : p.modifications)
        n += m.absent.capacity();
    return n;
}

void Historique::enregistre(std::size_t pos, std::string ote, std::size_t insere, Geste g,
                            bool fusion, std::size_t curseur_avant, std::size_t ancre_avant,
                            std::size_t curseur_apres) {
    // Steps undone are lost once the user edits again.
    while (pas_.size() > fait_) {
        octets_ -= cout(pas_.back());
        pas_.pop_back();
    }
    if (fait_ > 0) {
        Pas& dernier = pas_[fait_ - 1];
        bool joint = groupe_ && groupe_commence_;
        if (joint) {
            octets_ -= cout(dernier);
            dernier.modifications.push_back({pos, insere, std::move(ote)});
        } else if (fusion && g != Geste::autre && dernier.geste == g &&
                   dernier.modifications.size() == 1) {
            Modification& m = dernier.modifications.front();
            // The merge may change the string's capacity, so the old cost leaves the total first;
            // when no case below matches, it is put back.
            octets_ -= cout(dernier);
            if (g == Geste::frappe && ote.empty() && pos == m.pos + m.present) {
                m.present += insere;
                joint = true;
            } else if (g == Geste::efface_arriere && insere == 0 && m.present == 0 &&
                       pos + ote.size() == m.pos) {
                // Deleting backwards moves left: after a delete at 10, one byte taken at 9 fits
                // since 9 + 1 = 10, so it goes in front and the edit now starts at 9.
                m.absent.insert(0, ote);
                m.pos = pos;
                joint = true;
            } else if (g == Geste::efface_avant && insere == 0 && m.present == 0 && pos == m.pos) {
                m.absent += ote;
                joint = true;
            }
            if (!joint) octets_ += cout(dernier);
        }
        if (joint) {
            dernier.curseur_apres = dernier.ancre_apres = curseur_apres;
            octets_ += cout(dernier);
            return;
        }
    }
    Pas p;
    p.modifications.push_back({pos, insere, std::move(ote)});
    p.geste = g;
    p.curseur_avant = curseur_avant;
    p.ancre_avant = ancre_avant;
    p.curseur_apres = p.ancre_apres = curseur_apres;
    octets_ += cout(p);
    pas_.push_back(std::move(p));
    fait_ = pas_.size();
    if (groupe_) groupe_commence_ = true;
}

// The same exchange undoes and redoes: what is present goes out and is kept,
// what was kept comes in.
void Historique::permute(Modification& m, const Echange& echange) {
    // Measured before the move below, which leaves the string's content unspecified.
    const std::size_t entre = m.absent.size();
    std::string sorti = echange(m.pos, m.pos + m.present, std::move(m.absent));
    m.absent = std::move(sorti);
    m.present = entre;
}

const Pas* Historique::annule(const Echange& echange) {
    if (fait_ == 0) return nullptr;
    Pas& p = pas_[--fait_];
    octets_ -= cout(p);
    // Each position holds for the text as the edits before it left it, so the last edit must be
    // reversed first.
    for (auto it = p.modifications.rbegin(); it != p.modifications.rend(); ++it)
        permute(*it, echange);
    octets_ += cout(p);
    return &p;
}

const Pas* Historique::retablit(const Echange& echange) {
    if (fait_ == pas_.size()) return nullptr;
    Pas& p = pas_[fait_++];
    octets_ -= cout(p);
    for (Modification& m : p.modifications)
        permute(m, echange);
    octets_ += cout(p);
    return &p;
}

void Historique::vide() {
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<Pas>().swap(pas_);
    fait_ = 0;
    octets_ = 0;
    groupe_ = groupe_commence_ = false;
}

} // namespace boite
