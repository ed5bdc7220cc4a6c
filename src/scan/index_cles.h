// The keys of the table, letter case ignored, each numbered in the order it
// came: a hash look-up costs the same whatever the number of dates.
#pragma once

#include "grandes_pages.h"
#include "sans_casse.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace scan {

// Keys are views: their bytes must outlive the index.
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
        reserve_grand(cles_, prevu);
        reserve_grand(empreintes_, prevu);
    }

    Recherche cherche(std::string_view cle) {
        range_attente();
        const std::uint32_t e = sans_casse::empreinte(cle);
        const std::size_t masque = places_.size() - 1;
        for (std::size_t p = e & masque;; p = (p + 1) & masque) {
            const std::uint32_t n = places_[p];
            if (n == absent) return {absent, e, p};
            if (empreintes_[n] == e && sans_casse::egales(cles_[n], cle)) return {n, e, p};
        }
    }

    // Adds a key that `cherche` has just failed to find; gives its number.
    std::uint32_t ajoute(const Recherche& r, std::string_view cle) {
        const auto n = static_cast<std::uint32_t>(cles_.size());
        cles_.push_back(cle);
        empreintes_.push_back(r.empreinte);
        if (trop_plein()) {
            agrandit();
        } else {
            places_[r.place] = n;
            ranges_ = cles_.size();
        }
        return n;
    }

    // Adds a key known to be absent. It is hashed in at the next look-up or
    // with a batch of others: the slots of a batch are read all at once, so
    // that their cache misses overlap instead of following one another.
    std::uint32_t ajoute_absente(std::string_view cle) {
        const auto n = static_cast<std::uint32_t>(cles_.size());
        cles_.push_back(cle);
        empreintes_.push_back(sans_casse::empreinte(cle));
        if (cles_.size() - ranges_ >= taille_lot) range_attente();
        return n;
    }

    std::string_view cle(std::uint32_t n) const { return cles_[n]; }

    // The keys by number; the index is spent, its table released.
    std::vector<std::string_view> rend_cles() && {
        std::vector<std::uint32_t>().swap(places_);
        std::vector<std::uint32_t>().swap(empreintes_);
        return std::move(cles_);
    }

private:
    static constexpr std::size_t taille_lot = 64;

    // Half full at most, so that a miss ends after a probe or two.
    bool trop_plein() const { return 2 * cles_.size() > places_.size(); }

    void insere(std::uint32_t n) {
        const std::size_t masque = places_.size() - 1;
        std::size_t p = empreintes_[n] & masque;
        while (places_[p] != absent)
            p = (p + 1) & masque;
        places_[p] = n;
    }

    void range_attente() {
        if (ranges_ == cles_.size()) return;
        if (trop_plein()) {
            agrandit();
            return;
        }
        const std::size_t masque = places_.size() - 1;
        std::uint32_t lus = 0;
        for (std::size_t n = ranges_; n < cles_.size(); ++n)
            lus |= places_[empreintes_[n] & masque];
        lus_ = lus; // keeps the reads
        for (std::size_t n = ranges_; n < cles_.size(); ++n)
            insere(static_cast<std::uint32_t>(n));
        ranges_ = cles_.size();
    }

    void agrandit() {
        std::size_t taille = 2 * places_.size();
        while (2 * cles_.size() > taille)
            taille *= 2;
        std::vector<std::uint32_t>().swap(places_);
        reserve_grand(places_, taille);
        places_.assign(taille, absent);
        for (std::uint32_t n = 0; n < cles_.size(); ++n)
            insere(n);
        ranges_ = cles_.size();
    }

    std::vector<std::uint32_t> places_;
    std::vector<std::string_view> cles_;
    std::vector<std::uint32_t> empreintes_;
    std::size_t ranges_ = 0; // keys 0 to ranges_ - 1 are in places_
    std::uint32_t lus_ = 0;
};

} // namespace scan
