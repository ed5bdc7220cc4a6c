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
    // a character or two.
    Place prend(std::size_t n) {
        const std::size_t fin = std::min(n + 9, libres_.size());
        for (std::size_t t = n; t < fin; ++t)
            if (!libres_[t].empty()) {
                const std::uint64_t p = libres_[t].back();
                libres_[t].pop_back();
                return {p, static_cast<std::uint32_t>(t)};
            }
        return {magasin_->place(n), static_cast<std::uint32_t>(n)};
    }

    // Takes a room back. `publiee`: a list published earlier may show it.
    void rend(Place p, bool publiee) {
        if (publiee)
            quarantaine_.push_back({generation_, p});
        else if (p.taille < libres_.size())
            libres_[p.taille].push_back(p.debut);
        // A larger room is rare (a row of more than 255 bytes) and stays unused.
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
    // Rooms free for use, by their size.
    std::array<std::vector<std::uint64_t>, 256> libres_;
    std::deque<EnAttente> quarantaine_;
    std::vector<Vivante> vivantes_;
    std::uint32_t generation_ = 0; // publications made
};

} // namespace scan
