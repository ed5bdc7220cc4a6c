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

// Holds the keys' numbers only, four bytes a slot, each with a few bits of
// its key's hash: a probe that meets another key rarely reads that key. The
// bytes of a key are asked for by its number (`cle_de`), from wherever they
// are kept.
class IndexCles {
public:
    static constexpr std::uint32_t absent = UINT32_MAX;
    // Numbers below this fit a slot beside the bits of hash: some 134 million
    // keys, a cumul of several gigabytes.
    static constexpr std::size_t max_cles = (std::size_t{1} << 27) - 1;
    using Cle = std::string_view (*)(const void* source, std::uint32_t numero);
    // Told every so many keys read when the index grows, which reads them
    // all: their store may let go of the pages read (see Magasin).
    using Lus = void (*)(const void* source);

    struct Recherche {
        std::uint32_t numero; // `absent` when the key is not there
        std::uint32_t empreinte;
        std::size_t place; // where the key would go
    };

    IndexCles(std::size_t prevu, Cle cle_de, const void* source, Lus lus = nullptr)
        : cle_de_(cle_de), lus_de_(lus), source_(source) {
        // Room for the keys foreseen: it grows if more come.
        std::size_t n = 16;
        while (3 * n < 4 * prevu)
            n *= 2;
        util::reserve_grand(places_, n);
        places_.assign(n, vide);
    }

    Recherche cherche(std::string_view cle) {
        range_attente();
        const std::uint32_t e = sans_casse::empreinte(cle);
        const std::size_t masque = places_.size() - 1;
        const std::uint32_t marque = e & masque_marque;
        for (std::size_t p = e & masque;; p = (p + 1) & masque) {
            const std::uint32_t s = places_[p];
            if (s == vide) return {absent, e, p};
            if ((s & masque_marque) == marque &&
                sans_casse::egales(cle_de_(source_, s >> bits_marque), cle))
                return {s >> bits_marque, e, p};
        }
    }

    // Adds the key that `cherche` has just failed to find, as the next number.
    void ajoute(const Recherche& r) {
        const auto n = static_cast<std::uint32_t>(nombre_++);
        if (trop_plein())
            agrandit();
        else
            places_[r.place] = n << bits_marque | (r.empreinte & masque_marque);
    }

    // Adds a key known to be absent, as the next number. It is hashed in at
    // the next look-up or with a batch of others: the slots of a batch are
    // read all at once, so that their cache misses overlap instead of
    // following one another.
    void ajoute_absente(std::string_view cle) {
        attente_.emplace_back(static_cast<std::uint32_t>(nombre_++), sans_casse::empreinte(cle));
        if (attente_.size() >= taille_lot) range_attente();
    }

    std::size_t size() const { return nombre_; }

private:
    static constexpr std::size_t taille_lot = 64;
    static constexpr int bits_marque = 5;
    static constexpr std::uint32_t masque_marque = (1u << bits_marque) - 1;
    static constexpr std::uint32_t vide = UINT32_MAX; // no number reaches 2^27 - 1

    // Three quarters full at most: a miss ends after a few probes, most in
    // one cache line.
    bool trop_plein() const { return 4 * nombre_ > 3 * places_.size(); }

    void insere(std::uint32_t n, std::uint32_t e) {
        const std::size_t masque = places_.size() - 1;
        std::size_t p = e & masque;
        while (places_[p] != vide)
            p = (p + 1) & masque;
        places_[p] = n << bits_marque | (e & masque_marque);
    }

    void range_attente() {
        if (attente_.empty()) return;
        if (trop_plein()) {
            agrandit();
            return;
        }
        const std::size_t masque = places_.size() - 1;
        std::uint32_t lus = 0;
        for (const auto& [n, e] : attente_)
            lus |= places_[e & masque];
        lus_ = lus; // keeps the reads
        for (const auto& [n, e] : attente_)
            insere(n, e);
        attente_.clear();
    }

    // Every key is hashed again from its bytes: the hashes are not kept, as
    // growing happens a few times in all.
    void agrandit() {
        std::size_t taille = 2 * places_.size();
        while (4 * nombre_ > 3 * taille)
            taille *= 2;
        std::vector<std::uint32_t>().swap(places_);
        util::reserve_grand(places_, taille);
        places_.assign(taille, vide);
        for (std::uint32_t n = 0; n < nombre_; ++n) {
            insere(n, sans_casse::empreinte(cle_de_(source_, n)));
            if (lus_de_ && (n + 1) % (1u << 16) == 0) lus_de_(source_);
        }
        if (lus_de_) lus_de_(source_);
        attente_.clear();
    }

    Cle cle_de_;
    Lus lus_de_;
    const void* source_;
    std::vector<std::uint32_t> places_;
    std::size_t nombre_ = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> attente_; // numbers and hashes
    std::uint32_t lus_ = 0;
};

} // namespace scan
