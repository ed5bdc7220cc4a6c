// The lowest and highest values of every block of 32 points, of every block
// of 32 such blocks, and so on: the lowest and highest values of any run of
// points then cost a few hundred steps, whatever its length.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

namespace graphique {

struct Etendue {
    // +inf and -inf while no value was met: NaN values are passed over.
    float bas = std::numeric_limits<float>::infinity();
    float haut = -std::numeric_limits<float>::infinity();
    bool vide() const { return bas > haut; }
    void prend(float v) {
        // NaN compares false both ways and changes nothing.
        if (v < bas) bas = v;
        if (v > haut) haut = v;
    }
    void prend(const Etendue& e) {
        bas = std::min(bas, e.bas);
        haut = std::max(haut, e.haut);
    }
};

class Pyramide {
public:
    static constexpr std::size_t pas = 32;

    // The points from `depuis` on changed, and there are now `n`; `v(k)` is
    // the k-th point's value, or `v` points to them side by side.
    template <class V> void refait(std::size_t depuis, std::size_t n, V v) {
        std::size_t taille = n;
        for (std::size_t niveau = 0; taille > 1; ++niveau) {
            const std::size_t blocs = (taille + pas - 1) / pas;
            if (niveaux_.size() <= niveau) niveaux_.emplace_back();
            std::vector<Etendue>& e = niveaux_[niveau];
            e.resize(blocs);
            depuis /= pas;
            for (std::size_t b = depuis; b < blocs; ++b) {
                Etendue x;
                const std::size_t fin = std::min(taille, (b + 1) * pas);
                if (niveau > 0) {
                    for (std::size_t k = b * pas; k < fin; ++k)
                        x.prend(niveaux_[niveau - 1][k]);
                } else if constexpr (std::is_same_v<V, const float*>) {
                    // Points side by side: a loop the compiler makes vector.
                    for (std::size_t k = b * pas; k < fin; ++k) {
                        x.bas = v[k] < x.bas ? v[k] : x.bas;
                        x.haut = v[k] > x.haut ? v[k] : x.haut;
                    }
                } else {
                    for (std::size_t k = b * pas; k < fin; ++k)
                        x.prend(v(k));
                }
                e[b] = x;
            }
            taille = blocs;
            if (taille == 1) niveaux_.resize(niveau + 1);
        }
        if (n <= 1) niveaux_.clear();
    }

    // The lowest and highest values of the points a to b, b excluded.
    template <class V> Etendue etendue(std::size_t a, std::size_t b, V v) const {
        Etendue x;
        // The ends that do not fill a block are read at their own level,
        // the rest a level up.
        for (std::size_t niveau = 0;; ++niveau) {
            const auto lit = [&](std::size_t k) {
                if (niveau == 0)
                    x.prend(v(k));
                else
                    x.prend(niveaux_[niveau - 1][k]);
            };
            if (niveau == niveaux_.size() || b - a < 2 * pas) {
                for (std::size_t k = a; k < b; ++k)
                    lit(k);
                return x;
            }
            while (a % pas != 0)
                lit(a++);
            while (b % pas != 0)
                lit(--b);
            a /= pas;
            b /= pas;
        }
    }

private:
    std::vector<std::vector<Etendue>> niveaux_;
};

} // namespace graphique
