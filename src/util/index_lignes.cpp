#include "index_lignes.h"

#include "adosse.h"
#include "grandes_pages.h"
#include "texte.h"

#include <algorithm>
#include <cstring>

namespace texte {

void indexe(std::string_view t, std::size_t depuis, IndexLignes& index, std::size_t plus) {
    std::vector<std::size_t>& debuts = index.debuts;
    const char* const d = t.data();
    const char* const bout = d + t.size();
    constexpr std::size_t piece = util::Adossement::pas * 2;
    const char* p = d + depuis;
    const char* lu = p;
    util::Adossement::lit_bientot(p, std::min<std::size_t>(static_cast<std::size_t>(bout - p), piece));
    while (p < bout) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', bout - p));
        if (!lf) break;
        const std::size_t n = debuts.size() - 1;
        std::size_t l = static_cast<std::size_t>(lf - d) - debuts[n];
        if (l > 0 && lf[-1] == '\r') --l;
        if (l > plus) {
            plus = l;
            index.plus_longue = n;
        }
        // Grown ahead into huge pages: the index of a large text appended is
        // megabytes of fresh pages, whose first writes cost more than the
        // index itself on some machines.
        util::reserve_en_avance(debuts, debuts.size() + 1);
        debuts.push_back(static_cast<std::size_t>(lf + 1 - d));
        p = lf + 1;
        if (static_cast<std::size_t>(p - lu) >= piece) {
            util::Adossement::relache(lu, static_cast<std::size_t>(p - lu));
            lu = p;
            util::Adossement::lit_bientot(
                p, std::min<std::size_t>(static_cast<std::size_t>(bout - p), piece));
        }
    }
    util::Adossement::relache(lu, static_cast<std::size_t>(bout - lu));
    if (t.size() - debuts.back() > plus) index.plus_longue = debuts.size() - 1;
}

IndexLignes index_de(std::string_view t) {
    // The line count guessed from the first megabyte saves growing the
    // index by steps; a wrong guess is trimmed afterwards.
    const std::size_t echantillon = std::min<std::size_t>(t.size(), 1u << 20);
    const std::size_t lf = compte(t.substr(0, echantillon), '\n');
    const std::size_t estime = echantillon ? lf * (t.size() / echantillon) + lf / 16 + 16 : 16;
    IndexLignes index;
    index.debuts.clear();
    index.debuts.shrink_to_fit();
    util::reserve_grand(index.debuts, std::min(estime, t.size() / 8 + 16));
    index.debuts.push_back(0);
    indexe(t, 0, index, 0);
    std::vector<std::size_t>& d = index.debuts;
    if (d.capacity() > d.size() + d.size() / 4 + 1024) d.shrink_to_fit();
    return index;
}

} // namespace texte
