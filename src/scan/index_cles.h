// The keys of the table, letter case ignored, each numbered in the order it
// came: one hash look-up per line of the cumul, whatever the number of dates.
#pragma once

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
        std::size_t n = 16;
        while (n < 2 * prevu)
            n *= 2;
        places_.assign(n, absent);
        cles_.reserve(prevu);
        empreintes_.reserve(prevu);
    }

    Recherche cherche(std::string_view cle) const {
        const std::uint32_t e = sans_casse::empreinte(cle);
        const std::size_t masque = places_.size() - 1;
        for (std::size_t p = e & masque;; p = (p + 1) & masque) {
            const std::uint32_t n = places_[p];
            if (n == absent) return {absent, e, p};
            if (empreintes_[n] == e && sans_casse::egales(cles_[n], cle)) return {n, e, p};
        }
    }

    // Adds a key that `cherche` just failed to find; gives its number.
    std::uint32_t ajoute(const Recherche& r, std::string_view cle) {
        const auto n = static_cast<std::uint32_t>(cles_.size());
        cles_.push_back(cle);
        empreintes_.push_back(r.empreinte);
        // Half full at most, so that a miss ends after a probe or two.
        if (2 * cles_.size() > places_.size())
            agrandit();
        else
            places_[r.place] = n;
        return n;
    }

    std::size_t size() const { return cles_.size(); }

    // The keys by number; the index is spent, its table released.
    std::vector<std::string_view> rend_cles() && {
        std::vector<std::uint32_t>().swap(places_);
        std::vector<std::uint32_t>().swap(empreintes_);
        return std::move(cles_);
    }

private:
    void agrandit() {
        places_.assign(2 * places_.size(), absent);
        const std::size_t masque = places_.size() - 1;
        for (std::uint32_t n = 0; n < cles_.size(); ++n) {
            std::size_t p = empreintes_[n] & masque;
            while (places_[p] != absent)
                p = (p + 1) & masque;
            places_[p] = n;
        }
    }

    std::vector<std::uint32_t> places_;
    std::vector<std::string_view> cles_;
    std::vector<std::uint32_t> empreintes_;
};

} // namespace scan
