// Lists of many short texts, such as the date list and the row list of a
// table of a million dates: the texts lie end to end in a few large blocks
// and are reached through views, instead of one allocation per text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace scan {

// Room for texts in blocks that never move, so that views into them stay
// valid however much is added, and when the store itself is moved.
class Magasin {
public:
    Magasin() = default;
    // A store moved from starts afresh instead of writing into blocks it gave away.
    Magasin(Magasin&& autre) noexcept { *this = std::move(autre); }
    Magasin& operator=(Magasin&& autre) noexcept {
        blocs_ = std::move(autre.blocs_);
        libre_ = std::exchange(autre.libre_, nullptr);
        reste_ = std::exchange(autre.reste_, 0);
        taille_bloc_ = autre.taille_bloc_;
        return *this;
    }

    // n bytes of fresh room.
    char* place(std::size_t n) {
        if (n > reste_) {
            // Blocks grow from small to large, so that a small table costs little.
            taille_bloc_ = std::min(2 * taille_bloc_, taille_bloc_max);
            const std::size_t taille = std::max(n, taille_bloc_);
            blocs_.push_back(std::make_unique_for_overwrite<char[]>(taille));
            libre_ = blocs_.back().get();
            reste_ = taille;
        }
        char* p = libre_;
        libre_ += n;
        reste_ -= n;
        return p;
    }

    std::string_view copie(std::string_view t) {
        char* p = place(t.size());
        if (!t.empty()) std::memcpy(p, t.data(), t.size());
        return {p, t.size()};
    }

private:
    static constexpr std::size_t taille_bloc_max = std::size_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> blocs_;
    char* libre_ = nullptr;
    std::size_t reste_ = 0;
    std::size_t taille_bloc_ = 2048;
};

// Fixed once made. Copies share the texts, which stay as long as any copy
// that shows them.
class Liste {
public:
    Liste() = default;
    // The texts of `vues` lie in `magasin`; several lists may share one store.
    Liste(std::shared_ptr<const Magasin> magasin, std::vector<std::string_view> vues)
        : magasin_(std::move(magasin)), vues_(std::move(vues)) {}

    std::size_t size() const { return vues_.size(); }
    bool empty() const { return vues_.empty(); }
    std::string_view operator[](std::size_t i) const { return vues_[i]; }
    std::vector<std::string_view>::const_iterator begin() const { return vues_.begin(); }
    std::vector<std::string_view>::const_iterator end() const { return vues_.end(); }

    friend bool operator==(const Liste& a, const Liste& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::shared_ptr<const Magasin> magasin_;
    std::vector<std::string_view> vues_;
};

} // namespace scan
