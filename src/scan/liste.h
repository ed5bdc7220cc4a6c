// Lists of many short texts, such as the date list and the row list of a
// table of a million dates: the texts lie in one buffer and each entry takes
// eight bytes, instead of one allocation and a string per text.
#pragma once

#include "grandes_pages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace scan {

// Texts end to end in one buffer, reached by their offsets, which stay valid
// as the buffer grows. It grows with realloc, which moves a large buffer by
// remapping its pages rather than copying them, and room reserved but never
// written costs no memory.
//
// A large store is kept by a file of the program's own from the start
// (util::ZoneFichier): the rows of a year's table, as many bytes as half its
// cumul, would otherwise all stay in memory for as long as the program runs,
// where only the last ones written and the ones a copy reads again are ever
// touched. Each time another few megabytes are written, the pages written
// go back to the system, which keeps them in the file.
class Magasin {
public:
    explicit Magasin(std::size_t prevu = 0) { agrandit(prevu); }
    Magasin(Magasin&& autre) noexcept
        : octets_(std::move(autre.octets_)), zone_(std::move(autre.zone_)),
          donnees_(std::exchange(autre.donnees_, nullptr)),
          taille_(std::exchange(autre.taille_, 0)), capacite_(std::exchange(autre.capacite_, 0)),
          relache_a_(std::exchange(autre.relache_a_, pas_relache)) {}
    Magasin& operator=(Magasin&&) = delete;

    // The offset of n bytes of fresh room.
    std::size_t place(std::size_t n) {
        if (n > capacite_ - taille_) agrandit(std::max(n, capacite_));
        // No disk room for them: the bytes come back into memory, where
        // they need none.
        if (zone_ && !zone_.reserve(taille_ + n)) quitte_zone(capacite_);
        taille_ += n;
        if (taille_ >= relache_a_) relache();
        return taille_ - n;
    }

    std::size_t copie(std::string_view t) {
        const std::size_t p = place(t.size());
        if (!t.empty()) std::memcpy(donnees_ + p, t.data(), t.size());
        return p;
    }

    // Gives the pages of a store kept by a file back to the system, once a
    // pass has read many of them.
    void relache() const {
        zone_.relache(taille_);
        relache_a_ = taille_ + pas_relache;
    }

    // Gives back the room reserved but not used.
    void ajuste() {
        if (zone_ || taille_ == capacite_ || taille_ == 0) return;
        if (void* p = std::realloc(octets_.get(), taille_)) {
            static_cast<void>(octets_.release());
            octets_.reset(static_cast<char*>(p));
            donnees_ = octets_.get();
            capacite_ = taille_;
        }
    }

    // Bytes handed out so far.
    std::size_t taille() const { return taille_; }

    char* octets() { return donnees_; }
    const char* octets() const { return donnees_; }

private:
    struct Libere {
        void operator()(char* p) const { std::free(p); }
    };
    static constexpr std::size_t pas_relache = std::size_t{8} << 20;

    void agrandit(std::size_t plus) {
        if (plus == 0) return;
        const std::size_t capacite = capacite_ + plus;
        if (zone_) {
            if (zone_.agrandit(capacite)) {
                donnees_ = zone_.octets();
                capacite_ = capacite;
                return;
            }
            quitte_zone(capacite);
            return;
        }
        if (capacite >= util::Adossement::seuil) {
            util::ZoneFichier z = util::ZoneFichier::cree(capacite);
            if (z && z.reserve(taille_)) {
                if (taille_ > 0) std::memcpy(z.octets(), donnees_, taille_);
                octets_.reset();
                zone_ = std::move(z);
                donnees_ = zone_.octets();
                capacite_ = capacite;
                return;
            }
        }
        void* p = std::realloc(octets_.get(), capacite);
        if (!p) throw std::bad_alloc();
        static_cast<void>(octets_.release());
        octets_.reset(static_cast<char*>(p));
        util::grandes_pages(octets_.get() + capacite_, plus);
        donnees_ = octets_.get();
        capacite_ = capacite;
    }

    // The bytes of the zone into memory, by pieces let go of once copied.
    void quitte_zone(std::size_t capacite) {
        auto* p = static_cast<char*>(std::malloc(capacite));
        if (!p) throw std::bad_alloc();
        constexpr std::size_t piece = util::Adossement::piece;
        for (std::size_t fait = 0; fait < taille_; fait += piece) {
            const std::size_t n = std::min(piece, taille_ - fait);
            std::memcpy(p + fait, donnees_ + fait, n);
            zone_.relache(fait + n);
        }
        octets_.reset(p);
        zone_ = util::ZoneFichier();
        donnees_ = p;
        capacite_ = capacite;
    }

    std::unique_ptr<char, Libere> octets_; // in memory
    util::ZoneFichier zone_;               // or kept by a file
    char* donnees_ = nullptr;              // whichever holds them
    std::size_t taille_ = 0;
    std::size_t capacite_ = 0;
    mutable std::size_t relache_a_ = pas_relache;
};

// Copies share the texts, which stay as long as any copy that shows them, and
// the places of the texts too.
class Liste {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const Liste* liste, std::size_t i) : liste_(liste), i_(i) {}
        std::string_view operator*() const { return (*liste_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) { return {liste_, i_++}; }
        bool operator==(const const_iterator&) const = default;

    private:
        const Liste* liste_ = nullptr;
        std::size_t i_ = 0;
    };

    // A text shown instead of the start of the text of its rank.
    struct APart {
        std::size_t rang;
        std::size_t debut;
        std::size_t longueur;
    };

    Liste() = default;
    // A list of texts that lie in `magasin`; several lists may share a store.
    explicit Liste(std::shared_ptr<const Magasin> magasin)
        : magasin_(std::move(magasin)), places_(std::make_shared<Emplacements>()) {}

    // Room for n texts, reserved ahead: a list that grows by a copy's few
    // rows at a time is not moved whole each time.
    void reserve(std::size_t n) { util::reserve_en_avance(a_soi().places, n); }
    // Keeps the first n texts (the others may follow anew): a list that
    // changed from a rank on is made again from there.
    void garde(std::size_t n) {
        if (n >= size()) return;
        Emplacements& p = a_soi();
        p.places.resize(n);
    }
    // The store as a newer publication holds it, for a list whose texts are
    // all still shown by it: the older publication can end.
    void republie(std::shared_ptr<const Magasin> magasin) { magasin_ = std::move(magasin); }
    // Adds the text of `longueur` bytes at offset `debut` of the store.
    void ajoute(std::size_t debut, std::size_t longueur) {
        Emplacements& p = a_soi();
        if (debut < debut_max && longueur < longue) {
            p.places.push_back(static_cast<std::uint64_t>(debut) << bits_longueur | longueur);
        } else {
            p.places.push_back(static_cast<std::uint64_t>(p.longues.size()) << bits_longueur |
                               longue);
            p.longues.emplace_back(debut, longueur);
        }
    }

    // The list of the starts of these texts, each up to its first `coupure`
    // (the whole text when it has none), but for the ranks of `a_part`, in
    // ascending order, which show their own text. It shares the places of
    // this list: a list of keys that begin their rows costs nearly nothing
    // beside the list of rows.
    Liste debuts(char coupure, std::vector<APart> a_part) const {
        Liste r = *this;
        r.coupe_ = true;
        r.coupure_ = coupure;
        if (!a_part.empty())
            r.a_part_ = std::make_shared<const std::vector<APart>>(std::move(a_part));
        return r;
    }

    std::size_t size() const { return places_ ? places_->places.size() : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t i) const {
        if (!coupe_) return texte(i);
        if (a_part_) {
            const auto it =
                std::lower_bound(a_part_->begin(), a_part_->end(), i,
                                 [](const APart& a, std::size_t r) { return a.rang < r; });
            if (it != a_part_->end() && it->rang == i)
                return {magasin_->octets() + it->debut, it->longueur};
        }
        const std::string_view t = texte(i);
        return t.substr(0, t.find(coupure_));
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const Liste& a, const Liste& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // A text's place in eight bytes: its offset (below a terabyte) and its
    // length (below 16 MB). Others are kept apart, the length bits all set
    // and the offset bits giving their rank.
    static constexpr int bits_longueur = 24;
    static constexpr std::uint64_t longue = (std::uint64_t{1} << bits_longueur) - 1;
    static constexpr std::uint64_t debut_max = std::uint64_t{1} << (64 - bits_longueur);

    struct Emplacements {
        std::vector<std::uint64_t> places;
        std::vector<std::pair<std::size_t, std::size_t>> longues;
    };

    // The places, this list's alone before it is changed.
    Emplacements& a_soi() {
        if (!places_)
            places_ = std::make_shared<Emplacements>();
        else if (places_.use_count() > 1)
            places_ = std::make_shared<Emplacements>(*places_);
        return *places_;
    }

    std::string_view texte(std::size_t i) const {
        const std::uint64_t p = places_->places[i];
        if ((p & longue) == longue) {
            const auto [debut, longueur] = places_->longues[p >> bits_longueur];
            return {magasin_->octets() + debut, longueur};
        }
        return {magasin_->octets() + (p >> bits_longueur), p & longue};
    }

    std::shared_ptr<const Magasin> magasin_;
    std::shared_ptr<Emplacements> places_;
    std::shared_ptr<const std::vector<APart>> a_part_;
    bool coupe_ = false;
    char coupure_ = 0;
};

} // namespace scan
