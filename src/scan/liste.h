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
class Magasin {
public:
    explicit Magasin(std::size_t prevu = 0) { agrandit(prevu); }
    Magasin(Magasin&& autre) noexcept
        : octets_(std::move(autre.octets_)), taille_(std::exchange(autre.taille_, 0)),
          capacite_(std::exchange(autre.capacite_, 0)) {}
    Magasin& operator=(Magasin&&) = delete;

    // The offset of n bytes of fresh room.
    std::size_t place(std::size_t n) {
        if (n > capacite_ - taille_) agrandit(std::max(n, capacite_));
        taille_ += n;
        return taille_ - n;
    }

    std::size_t copie(std::string_view t) {
        const std::size_t p = place(t.size());
        if (!t.empty()) std::memcpy(octets_.get() + p, t.data(), t.size());
        return p;
    }

    // Gives back the room reserved but not used.
    void ajuste() {
        if (taille_ == capacite_ || taille_ == 0) return;
        if (void* p = std::realloc(octets_.get(), taille_)) {
            static_cast<void>(octets_.release());
            octets_.reset(static_cast<char*>(p));
            capacite_ = taille_;
        }
    }

    char* octets() { return octets_.get(); }
    const char* octets() const { return octets_.get(); }

private:
    struct Libere {
        void operator()(char* p) const { std::free(p); }
    };

    void agrandit(std::size_t plus) {
        if (plus == 0) return;
        void* p = std::realloc(octets_.get(), capacite_ + plus);
        if (!p) throw std::bad_alloc();
        static_cast<void>(octets_.release());
        octets_.reset(static_cast<char*>(p));
        grandes_pages(octets_.get() + capacite_, plus);
        capacite_ += plus;
    }

    std::unique_ptr<char, Libere> octets_;
    std::size_t taille_ = 0;
    std::size_t capacite_ = 0;
};

// Copies share the texts, which stay as long as any copy that shows them.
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

    Liste() = default;
    // A list of texts that lie in `magasin`; several lists may share a store.
    explicit Liste(std::shared_ptr<const Magasin> magasin) : magasin_(std::move(magasin)) {}

    void reserve(std::size_t n) { reserve_grand(places_, n); }
    // Adds the text of `longueur` bytes at offset `debut` of the store.
    void ajoute(std::size_t debut, std::size_t longueur) {
        if (debut < debut_max && longueur < longue) {
            places_.push_back(static_cast<std::uint64_t>(debut) << bits_longueur | longueur);
        } else {
            places_.push_back(static_cast<std::uint64_t>(longues_.size()) << bits_longueur |
                              longue);
            longues_.emplace_back(debut, longueur);
        }
    }

    std::size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::uint64_t p = places_[i];
        if ((p & longue) == longue) {
            const auto [debut, longueur] = longues_[p >> bits_longueur];
            return {magasin_->octets() + debut, longueur};
        }
        return {magasin_->octets() + (p >> bits_longueur), p & longue};
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const Liste& a, const Liste& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // A text's place in eight bytes: its offset (below a terabyte) and its
    // length (below 16 MB, far above any row). Others are kept apart, the
    // length bits all set and the offset bits giving their rank.
    static constexpr int bits_longueur = 24;
    static constexpr std::uint64_t longue = (std::uint64_t{1} << bits_longueur) - 1;
    static constexpr std::uint64_t debut_max = std::uint64_t{1} << (64 - bits_longueur);

    std::shared_ptr<const Magasin> magasin_;
    std::vector<std::uint64_t> places_;
    std::vector<std::pair<std::size_t, std::size_t>> longues_;
};

} // namespace scan
