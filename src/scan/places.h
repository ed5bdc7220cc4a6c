// Room in a store for texts that change while lists published from it are
// still shown. A text that a published list may show is never written over:
// its room comes back for other texts only once every list published while
// that text was current is gone. The builder may then go on reading lines
// while the window still shows the lists of its previous table.
#pragma once

#include "liste.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace scan {

class Places {
public:
    struct Place {
        std::uint64_t debut = 0;
        std::uint32_t taille = 0; // the room, which the text may not fill
    };

    explicit Places(std::size_t prevu) : magasin_(std::make_shared<Magasin>(prevu)) {}

    Magasin& magasin() { return *magasin_; }
    const Magasin& magasin() const { return *magasin_; }

    // Room for n bytes. A freed room a little larger will do: values vary by
    // a character or two. `marge`: how much larger a room may be, which a
    // fresh room gets too when it is large: a long row written again a little
    // longer then finds the room of one of its earlier copies.
    Place prend(std::size_t n, std::size_t marge = 8) {
        if (n < libres_.size()) {
            const std::size_t fin = std::min(n + marge + 1, libres_.size());
            for (std::size_t t = n; t < fin; ++t)
                if (!libres_[t].empty()) {
                    const std::uint64_t p = libres_[t].back();
                    libres_[t].pop_back();
                    return {p, static_cast<std::uint32_t>(t)};
                }
        }
        const auto it = grandes_.lower_bound(static_cast<std::uint32_t>(n));
        if (it != grandes_.end() && it->first <= n + marge) {
            const Place p{it->second, it->first};
            grandes_.erase(it);
            return p;
        }
        if (n < libres_.size() && !grandes_.empty()) {
            // A small text takes the end of the largest room left free, such
            // as the earlier copies of a long row that has outgrown them.
            const auto grande = std::prev(grandes_.end());
            const std::uint32_t reste = grande->first - static_cast<std::uint32_t>(n);
            const std::uint64_t debut = grande->second;
            grandes_.erase(grande);
            rend({debut, reste}, false);
            return {debut + reste, static_cast<std::uint32_t>(n)};
        }
        const std::size_t taille = n < libres_.size() ? n : n + marge / 2;
        return {magasin_->place(taille), static_cast<std::uint32_t>(taille)};
    }

    // Takes a room back. `publiee`: a list published earlier may show it.
    void rend(Place p, bool publiee) {
        if (publiee)
            quarantaine_.push_back({generation_, p});
        else if (p.taille < libres_.size())
            libres_[p.taille].push_back(p.debut);
        else
            grandes_.emplace(p.taille, p.debut);
    }

    // The store as the lists of one publication hold it: each publication
    // has its own count of holders, so that its end can be seen.
    std::shared_ptr<const Magasin> publie() {
        ++generation_;
        std::shared_ptr<const Magasin> jeton(magasin_.get(), [garde = magasin_](const Magasin*) {});
        vivantes_.push_back({generation_, jeton});
        return jeton;
    }

    // Rooms that no list shows any more come back for use.
    void recycle() {
        std::erase_if(vivantes_, [](const Vivante& v) { return v.jeton.expired(); });
        std::uint32_t plus_ancienne = generation_ + 1;
        for (const Vivante& v : vivantes_)
            plus_ancienne = std::min(plus_ancienne, v.generation);
        while (!quarantaine_.empty() && quarantaine_.front().generation < plus_ancienne) {
            rend(quarantaine_.front().place, false);
            quarantaine_.pop_front();
        }
    }

    const std::shared_ptr<Magasin>& partage() const { return magasin_; }

private:
    struct Vivante {
        std::uint32_t generation;
        std::weak_ptr<const Magasin> jeton;
    };
    struct EnAttente {
        // The last publication that may show the room.
        std::uint32_t generation;
        Place place;
    };

    std::shared_ptr<Magasin> magasin_;
    // Rooms free for use, by their size, the few large ones apart.
    std::array<std::vector<std::uint64_t>, 256> libres_;
    std::multimap<std::uint32_t, std::uint64_t> grandes_;
    std::deque<EnAttente> quarantaine_;
    std::vector<Vivante> vivantes_;
    std::uint32_t generation_ = 0; // publications made
};

} // namespace scan
