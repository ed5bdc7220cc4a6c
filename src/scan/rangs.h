// The rows of the table while it is built: a row is a date and ten values
// joined by "_", and the values of a data line replace some of its fields.
#pragma once

#include "colonnes.h"
#include "grandes_pages.h"
#include "liste.h"
#include "places.h"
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
#include <unordered_map>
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
// Gives whether a value held "_", which may have given the row more fields.
inline bool place_valeurs(std::string_view rang, const std::array<std::string_view, 3>& valeurs,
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
        return !sans_sep;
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
    return false;
}

// Where the head of a row ends: before its eleventh separator, or at its end
// when it has no more than eleven fields. Values only ever go to fields 1 to
// 11, all in the head, and a field count never goes down: what lies past the
// head is only ever pushed further by fields that leave the head.
inline std::size_t fin_tete(std::string_view rang) {
    std::array<std::size_t, nb_colonnes + 1> fins{};
    if (trouve_separateurs(rang, nb_colonnes + 1, fins) == nb_colonnes) return fins[nb_colonnes];
    return rang.size();
}

// The rows by number, each row's head end to end with the others in one store
// rather than in a string each: a string per row costs about twice the row
// itself, and the table of a cumul holds about as many bytes as the cumul.
// The rest of a row past its head, which only values holding "_" make, is
// kept apart and grows at its front without the row being copied. A key is
// kept as the start of its row's head while the row begins with it.
class Rangs {
public:
    struct Vue {
        std::uint64_t debut;
        std::size_t longueur;
    };

    Rangs(std::size_t prevu_octets, std::size_t prevu_rangs) : places_(prevu_octets) {
        util::reserve_grand(entrees_, prevu_rangs);
    }

    std::uint32_t size() const { return static_cast<std::uint32_t>(entrees_.size()); }

    // The first fields of row n (all of it when it has no rest).
    std::string_view tete(std::uint32_t n) const {
        const Entree& e = entrees_[n];
        return {places_.magasin().octets() + e.debut(), e.longueur};
    }

    std::string_view cle(std::uint32_t n) const {
        const Vue v = vue_cle(n);
        return {places_.magasin().octets() + v.debut, v.longueur};
    }

    Vue vue_cle(std::uint32_t n) const {
        const Entree& e = entrees_[n];
        if (e.drapeau(cle_a_part)) return cles_a_part_.at(n);
        return {e.debut(), e.longueur_cle()};
    }

    // A new row `rang` whose key is `cle`; gives its number. `long_`: the row
    // may have more than eleven fields.
    std::uint32_t ajoute(std::string_view cle, std::string_view rang, bool long_) {
        const std::uint32_t n = size();
        entrees_.emplace_back();
        pose(n, rang, long_);
        // A key holding "_" is kept apart: the lists show a key that begins
        // its row as the row's start up to its first "_".
        if (cle.size() <= max_cle && cle.find(sep_rang) == cle.npos && tete(n).starts_with(cle))
            entrees_[n].pose_longueur_cle(cle.size());
        else
            met_cle_a_part(n, places_.magasin().copie(cle), cle.size());
        return n;
    }

    // Row n becomes `rang` followed by its rest: `rang` is its head as the
    // values left it, which may have more than eleven fields when `long_`.
    void remplace(std::uint32_t n, std::string_view rang, bool long_) {
        // Values that the row holds already, as a block copied again or a
        // table taken back into the cumul gives: the row keeps its place,
        // and the tables made from here on need not write its line again.
        if (rang == tete(n)) return;
        Entree& e = entrees_[n];
        if (!e.drapeau(cle_a_part) && !rang.starts_with(cle(n))) {
            // The key leaves the row's start: it is kept before the bytes go.
            const std::size_t longueur = e.longueur_cle();
            const std::uint64_t ancien = e.debut();
            const std::uint64_t p = places_.magasin().place(longueur);
            std::memcpy(places_.magasin().octets() + p, places_.magasin().octets() + ancien,
                        longueur);
            met_cle_a_part(n, p, longueur);
        }
        pose(n, rang, long_);
    }

    // The whole of row n, written end to end in the store if it has a rest.
    Vue vue_rang(std::uint32_t n) {
        const Entree& e = entrees_[n];
        if (!e.drapeau(a_reste)) return {e.debut(), e.longueur};
        Reste& r = restes_.at(n);
        if (!r.a_jour) {
            const std::size_t longueur = e.longueur + r.inverse.size();
            r.entier = places_.prend(longueur, longueur);
            char* o = places_.magasin().octets() + r.entier.debut;
            std::memcpy(o, places_.magasin().octets() + e.debut(), e.longueur);
            std::reverse_copy(r.inverse.begin(), r.inverse.end(), o + e.longueur);
            r.a_jour = true;
            r.publie = false;
        }
        return {r.entier.debut, e.longueur + r.inverse.size()};
    }

    // The rows as they stand may now be shown: none of their bytes will be
    // written over while a list holding the result is kept. Every row's
    // `vue_rang` must have been asked since its last change.
    std::shared_ptr<const Magasin> publie() {
        for (const std::uint32_t n : privees_)
            entrees_[n].pose_drapeau(publiee);
        privees_.clear();
        for (std::size_t n = nb_publiees_; n < entrees_.size(); ++n)
            entrees_[n].pose_drapeau(publiee);
        nb_publiees_ = entrees_.size();
        for (auto& [n, r] : restes_)
            r.publie = true;
        return places_.publie();
    }

    // Rows shown by the last publication and changed since.
    const std::vector<std::uint32_t>& changees() const { return privees_; }

    // Rooms that no kept list shows any more come back for use.
    void recycle() { places_.recycle(); }

    Magasin& magasin() { return places_.magasin(); }
    // The pages of rows read or written go back to the system (see Magasin).
    void relache() const { places_.magasin().relache(); }
    std::size_t octets_magasin() const { return places_.magasin().taille(); }
    // Bytes written to rows since the start, heads and rests: what a line
    // costs, whatever the row it changes.
    std::uint64_t octets_ecrits() const { return octets_ecrits_; }

private:
    static constexpr std::size_t max_cle = 0xffff;
    static constexpr unsigned cle_a_part = 1, a_reste = 2, publiee = 4;
    static constexpr std::uint32_t max_marge = 31;

    // 12 bytes a row: the place of its head (below a terabyte), three marks,
    // the room the head has past its length (up to 31 bytes are counted),
    // and the length of its key when the head begins with it. Words of four
    // bytes, so that rows follow one another without padding.
    struct Entree {
        std::uint32_t bas = 0, haut = 0; // debut << 24 | marge << 19 | marks << 16 | key
        std::uint32_t longueur = 0;

        std::uint64_t mot() const { return std::uint64_t{haut} << 32 | bas; }
        void pose_mot(std::uint64_t m) {
            bas = static_cast<std::uint32_t>(m);
            haut = static_cast<std::uint32_t>(m >> 32);
        }
        std::uint64_t debut() const { return mot() >> 24; }
        std::size_t taille() const { return longueur + (mot() >> 19 & max_marge); }
        std::size_t longueur_cle() const { return bas & max_cle; }
        bool drapeau(unsigned d) const { return (bas >> 16 & d) != 0; }
        void pose_debut(std::uint64_t d) { pose_mot(d << 24 | (mot() & 0xffffff)); }
        // The head's length, and the room it has, which may be more.
        void pose_longueur(std::size_t l, std::size_t taille) {
            longueur = static_cast<std::uint32_t>(l);
            const std::size_t marge = std::min<std::size_t>(taille - l, max_marge);
            bas =
                (bas & ~(std::uint32_t{max_marge} << 19)) | static_cast<std::uint32_t>(marge << 19);
        }
        void pose_longueur_cle(std::size_t l) {
            bas = (bas & ~std::uint32_t{max_cle}) | static_cast<std::uint32_t>(l);
        }
        void pose_drapeau(unsigned d) { bas |= d << 16; }
        void ote_drapeau(unsigned d) { bas &= ~(d << 16); }
    };

    struct Reste {
        std::string inverse;  // the fields past the head, last byte first
        Places::Place entier; // the whole row as last written out
        bool a_jour = false;
        bool publie = false;
    };

    void met_cle_a_part(std::uint32_t n, std::uint64_t debut, std::size_t longueur) {
        cles_a_part_[n] = {debut, longueur};
        entrees_[n].pose_drapeau(cle_a_part);
    }

    void pose(std::uint32_t n, std::string_view rang, bool long_) {
        const std::size_t fin = long_ ? fin_tete(rang) : rang.size();
        const std::string_view tete = rang.substr(0, fin);
        Entree& e = entrees_[n];
        if (fin < rang.size() || e.drapeau(a_reste)) {
            Reste& r = restes_[n];
            if (r.a_jour) places_.rend(r.entier, r.publie);
            r.a_jour = false;
            const std::string_view plus = rang.substr(fin);
            r.inverse.append(plus.rbegin(), plus.rend());
            octets_ecrits_ += plus.size();
            e.pose_drapeau(a_reste);
        }
        octets_ecrits_ += tete.size();
        const bool publiee_avant = e.drapeau(publiee);
        std::size_t taille = e.taille();
        if (publiee_avant || tete.size() > taille) {
            if (taille > 0)
                places_.rend({e.debut(), static_cast<std::uint32_t>(taille)}, publiee_avant);
            // No more than the head can count as its own.
            const Places::Place p = places_.prend(tete.size(), max_marge);
            e.pose_debut(p.debut);
            taille = p.taille;
            if (publiee_avant) {
                e.ote_drapeau(publiee);
                privees_.push_back(n);
            }
        }
        std::memcpy(places_.magasin().octets() + e.debut(), tete.data(), tete.size());
        e.pose_longueur(tete.size(), taille);
    }

    Places places_;
    std::vector<Entree> entrees_;
    std::unordered_map<std::uint32_t, Vue> cles_a_part_;
    std::unordered_map<std::uint32_t, Reste> restes_;
    // Rows written again since the last publication, which only the builder
    // sees, besides the rows from nb_publiees_ on, all new.
    std::vector<std::uint32_t> privees_;
    std::size_t nb_publiees_ = 0;
    std::uint64_t octets_ecrits_ = 0;
};

} // namespace scan
