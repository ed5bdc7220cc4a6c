// The rows of the table while it is built: a row is a date and ten values
// joined by "_", and the values of a data line replace some of its fields.
#pragma once

#include "colonnes.h"
#include "grandes_pages.h"
#include "liste.h"
#include "sans_casse.h"
#include "util.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

inline constexpr char sep_rang = '_';

// Notes in `fins` where fields 1 to `nb` - 1 of a row end, that is the places
// of its first separators; gives how many it found. Eight bytes at a time,
// since every data line scans a row.
inline int trouve_separateurs(std::string_view rang, int nb,
                              std::array<std::size_t, nb_colonnes + 1>& fins) {
    constexpr std::uint64_t un = sans_casse::un_par_octet;
    constexpr std::uint64_t bas = 0x7f * un;
    int k = 1;
    std::size_t i = 0;
    // The lowest bit of a little-endian word is in its first byte.
    for (; std::endian::native == std::endian::little && i + 8 <= rang.size() && k < nb; i += 8) {
        const std::uint64_t x = sans_casse::charge(rang.data() + i, 8) ^ (sep_rang * un);
        // High bit of each byte that was the separator (now zero), exactly.
        std::uint64_t egaux = ~(((x & bas) + bas) | x | bas);
        for (; egaux && k < nb; egaux &= egaux - 1)
            fins[k++] = i + static_cast<std::size_t>(std::countr_zero(egaux)) / 8;
    }
    for (; i < rang.size() && k < nb; ++i)
        if (rang[i] == sep_rang) fins[k++] = i;
    return k - 1;
}

// The row with each value in the field its column number names (0: nowhere),
// in order, a later value winning; written to `sortie`. As `remplace_champ`
// three times over, but in one pass over the row when no value holds "_".
inline void place_valeurs(std::string_view rang, const std::array<std::string_view, 3>& valeurs,
                          const std::array<int, 3>& colonnes, std::string& sortie) {
    bool sans_sep = true;
    for (const std::string_view v : valeurs)
        for (const char c : v)
            sans_sep = sans_sep && c != sep_rang;
    const int dernier = *std::max_element(colonnes.begin(), colonnes.end());
    std::array<std::size_t, nb_colonnes + 1> fins{};
    if (!sans_sep || (dernier > 1 && trouve_separateurs(rang, dernier, fins) < dernier - 1)) {
        // A value holding "_" moves the fields after it: placed one at a
        // time, each finds its field as the row then stands.
        sortie.assign(rang);
        for (std::size_t i = 0; i < valeurs.size(); ++i)
            util::remplace_champ(valeurs[i], sortie, sep_rang, colonnes[i]);
        return;
    }
    if (dernier > 0) {
        const std::size_t fin = rang.find(sep_rang, dernier == 1 ? 0 : fins[dernier - 1] + 1);
        fins[dernier] = fin == std::string_view::npos ? rang.size() : fin;
    }
    std::array<const std::string_view*, nb_colonnes + 1> par_colonne{};
    for (std::size_t i = 0; i < valeurs.size(); ++i)
        if (colonnes[i] > 0) par_colonne[colonnes[i]] = &valeurs[i];
    sortie.clear();
    std::size_t lu = 0;
    for (int k = 1; k <= dernier; ++k) {
        if (!par_colonne[k]) continue;
        const std::size_t debut = k == 1 ? 0 : fins[k - 1] + 1;
        sortie.append(rang.substr(lu, debut - lu)).append(*par_colonne[k]);
        lu = fins[k];
    }
    sortie.append(rang.substr(lu));
}

// The rows by number, end to end in one store rather than in a string each:
// a string per row costs about twice the row itself, and the table of a
// cumul holds about as many bytes as the cumul.
class Rangs {
public:
    struct Rang {
        std::size_t debut;
        std::size_t longueur;
        std::size_t place; // the room it has
    };

    explicit Rangs(std::size_t prevu_octets, std::size_t prevu_rangs)
        : magasin_(std::make_shared<Magasin>(prevu_octets)) {
        reserve_grand(rangs_, prevu_rangs);
    }

    std::size_t size() const { return rangs_.size(); }
    const Rang& rang(std::uint32_t n) const { return rangs_[n]; }
    std::string_view operator[](std::uint32_t n) const {
        return {magasin_->octets() + rangs_[n].debut, rangs_[n].longueur};
    }

    // A new row gets no room to grow: in many cumuls a date is met once.
    void ajoute(std::string_view rang) { rangs_.push_back(loge(rang, 0)); }

    void remplace(std::uint32_t n, std::string_view rang) {
        Rang& r = rangs_[n];
        if (rang.size() <= r.place) {
            std::memcpy(magasin_->octets() + r.debut, rang.data(), rang.size());
            r.longueur = rang.size();
            return;
        }
        if (r.place < libres_.size()) libres_[r.place].push_back(r.debut);
        // A row that has grown once is likely to grow again with the next
        // block over its date.
        r = loge(rang, marge);
    }

    // The store, which the lists share once every row is made.
    const std::shared_ptr<Magasin>& magasin() const { return magasin_; }
    void libere() { std::vector<Rang>().swap(rangs_); }

private:
    static constexpr std::size_t marge = 16;

    Rang loge(std::string_view rang, std::size_t marge_voulue) {
        std::size_t place = rang.size() + marge_voulue;
        // A freed place a little larger than needed will do: values vary by
        // a character or two.
        const std::size_t fin = std::min(place + 8, libres_.size());
        while (place < fin && libres_[place].empty())
            ++place;
        std::size_t p = 0;
        if (place < fin) {
            p = libres_[place].back();
            libres_[place].pop_back();
        } else {
            place = rang.size() + marge_voulue;
            p = magasin_->place(place);
        }
        std::memcpy(magasin_->octets() + p, rang.data(), rang.size());
        return {p, rang.size(), place};
    }

    std::shared_ptr<Magasin> magasin_;
    std::vector<Rang> rangs_;
    // Places that rows have outgrown, by their size. New rows take them: in a
    // cumul of blocks copied twice over the same dates, every row outgrows
    // its first place, and the places would otherwise stay empty.
    std::array<std::vector<std::size_t>, 256> libres_;
};

} // namespace scan
