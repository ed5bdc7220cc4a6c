// The keys of the table, letter case ignored, each numbered in the order it
// came: a hash look-up costs the same whatever the number of dates.
#pragma once

#include "grandes_pages.h"
#include "sans_casse.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace scan {

// Holds the numbers and hashes of the keys, not their bytes: the look-ups ask
// for a key's bytes by its number (`cle_de(n)`), from wherever they are kept.
class IndexCles {
public:
    static constexpr std::uint32_t absent = UINT32_MAX;

    struct Recherche {
        std::uint32_t numero; // `absent` when the key is not there
        std::uint32_t empreinte;
        std::size_t place; // where the key would go
    };

    explicit IndexCles(std::size_t prevu) {
        // Room for half the keys foreseen: it grows if more come, while
        // reserving for keys costs nothing until they come.
        std::size_t n = 16;
        while (n < prevu)
            n *= 2;
        reserve_grand(places_, n);
        places_.assign(n, absent);
        reserve_grand(empreintes_, prevu);
    }

    template <class Cle> Recherche cherche(std::string_view cle, const Cle& cle_de) {
        range_attente();
        const std::uint32_t e = sans_casse::empreinte(cle);
        const std::size_t masque = places_.size() - 1;
        for (std::size_t p = e & masque;; p = (p + 1) & masque) {
            const std::uint32_t n = places_[p];
            if (n == absent) return {absent, e, p};
            if (empreintes_[n] == e && sans_casse::egales(cle_de(n), cle)) return {n, e, p};
        }
    }

    // Adds the key that `cherche` has just failed to find, as the next number.
    void ajoute(const Recherche& r) {
        const auto n = static_cast<std::uint32_t>(empreintes_.size());
        empreintes_.push_back(r.empreinte);
        if (trop_plein()) {
            agrandit();
        } else {
            places_[r.place] = n;
            ranges_ = empreintes_.size();
        }
    }

    // Adds a key known to be absent, as the next number. It is hashed in at
    // the next look-up or with a batch of others: the slots of a batch are
    // read all at once, so that their cache misses overlap instead of
    // following one another.
    void ajoute_absente(std::string_view cle) {
        empreintes_.push_back(sans_casse::empreinte(cle));
        if (empreintes_.size() - ranges_ >= taille_lot) range_attente();
    }

    std::size_t size() const { return empreintes_.size(); }

private:
    static constexpr std::size_t taille_lot = 64;

    // Half full at most, so that a miss ends after a probe or two.
    bool trop_plein() const { return 2 * empreintes_.size() > places_.size(); }

    void insere(std::uint32_t n) {
        const std::size_t masque = places_.size() - 1;
        std::size_t p = empreintes_[n] & masque;
        while (places_[p] != absent)
            p = (p + 1) & masque;
        places_[p] = n;
    }

    void range_attente() {
        if (ranges_ == empreintes_.size()) return;
        if (trop_plein()) {
            agrandit();
            return;
        }
        const std::size_t masque = places_.size() - 1;
        std::uint32_t lus = 0;
        for (std::size_t n = ranges_; n < empreintes_.size(); ++n)
            lus |= places_[empreintes_[n] & masque];
        lus_ = lus; // keeps the reads
        for (std::size_t n = ranges_; n < empreintes_.size(); ++n)
            insere(static_cast<std::uint32_t>(n));
        ranges_ = empreintes_.size();
    }

    void agrandit() {
        std::size_t taille = 2 * places_.size();
        while (2 * empreintes_.size() > taille)
            taille *= 2;
        std::vector<std::uint32_t>().swap(places_);
        reserve_grand(places_, taille);
        places_.assign(taille, absent);
        for (std::uint32_t n = 0; n < empreintes_.size(); ++n)
            insere(n);
        ranges_ = empreintes_.size();
    }

    std::vector<std::uint32_t> places_;
    std::vector<std::uint32_t> empreintes_;
    std::size_t ranges_ = 0; // keys 0 to ranges_ - 1 are in places_
    std::uint32_t lus_ = 0;
};

} // namespace scan
