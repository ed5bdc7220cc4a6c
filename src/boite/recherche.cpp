#include "recherche.h"

#include <algorithm>
#include <cstring>

namespace boite {

namespace {

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

Motif::Motif(std::string_view octets, bool utf8) : motif_(octets), utf8_(utf8) {
    for (int b = 0; b < 256; ++b)
        pli_[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b)
        pli_[b] = static_cast<unsigned char>(b + 0x20);
    // À..Þ fold onto à..þ, 0x20 further; × and ÷ are not letters. In UTF-8
    // that is the second byte of C3 80..C3 9E (× is C3 97); any continuation
    // byte folds the same way, so a candidate is confirmed on its lead byte
    // afterwards. In the code page (Windows-1252) the bytes C0..DE (× is D7).
    const int debut = utf8_ ? 0x80 : 0xC0, fois = utf8_ ? 0x97 : 0xD7;
    for (int b = debut; b <= debut + 0x1E; ++b)
        if (b != fois) pli_[b] = static_cast<unsigned char>(b + 0x20);
    plie_.resize(motif_.size());
    for (std::size_t i = 0; i < motif_.size(); ++i)
        plie_[i] = static_cast<char>(pli_[static_cast<unsigned char>(motif_[i])]);
    // The bytes the pattern's first one folds from.
    if (!plie_.empty())
        for (int b = 0; b < 256 && nb_premiers_ < 2; ++b)
            if (pli_[b] == static_cast<unsigned char>(plie_[0]))
                premiers_[nb_premiers_++] = static_cast<unsigned char>(b);
    // Horspool's shifts, on folded bytes.
    const std::size_t m = plie_.size();
    std::fill(std::begin(saut_), std::end(saut_), std::max<std::size_t>(m, 1));
    for (std::size_t j = 0; j + 1 < m; ++j)
        saut_[static_cast<unsigned char>(plie_[j])] = m - 1 - j;
}

// The folded bytes agree; the original ones must differ only by an ASCII
// letter's case or, after the lead byte C3, by an accented letter's.
bool Motif::confirme(const unsigned char* t) const {
    if (!utf8_) return true;
    if (continuation(t[0])) return false; // inside a character
    const auto* p = reinterpret_cast<const unsigned char*>(motif_.data());
    for (std::size_t j = 0; j < motif_.size(); ++j) {
        if (t[j] == p[j] || t[j] < 0x80) continue;
        if (j == 0 || p[j - 1] != 0xC3) return false;
    }
    return true;
}

std::size_t Motif::premier(std::string_view texte, std::size_t de, std::size_t a) const {
    const std::size_t m = plie_.size();
    a = std::min(a, texte.size());
    if (m == 0 || de > a || a - de < m) return std::string_view::npos;
    const auto* t = reinterpret_cast<const unsigned char*>(texte.data());
    const auto* p = reinterpret_cast<const unsigned char*>(plie_.data());
    if (m < 4) {
        // Horspool's shifts are short for a short pattern: memchr finds the
        // first byte instead, in each case it can have.
        const char* const d = texte.data();
        const char* const bout = d + (a - m + 1);  // past the last start
        const char* suite[2] = {nullptr, nullptr}; // next of each, or bout
        for (std::size_t i = de; d + i < bout;) {
            const char* prochain = bout;
            for (int v = 0; v < nb_premiers_; ++v) {
                if (!suite[v] || suite[v] < d + i) {
                    const auto* q =
                        std::memchr(d + i, premiers_[v], static_cast<std::size_t>(bout - d) - i);
                    suite[v] = q ? static_cast<const char*>(q) : bout;
                }
                prochain = std::min(prochain, suite[v]);
            }
            if (prochain == bout) break;
            i = static_cast<std::size_t>(prochain - d);
            std::size_t j = 1;
            while (j < m && pli_[t[i + j]] == p[j])
                ++j;
            if (j == m && confirme(t + i)) return i;
            ++i;
        }
        return std::string_view::npos;
    }
    const unsigned char dernier_octet = p[m - 1];
    for (std::size_t i = de; i + m <= a;) {
        const unsigned char c = pli_[t[i + m - 1]];
        if (c == dernier_octet) {
            std::size_t j = m - 1;
            while (j > 0 && pli_[t[i + j - 1]] == p[j - 1])
                --j;
            if (j == 0 && confirme(t + i)) return i;
        }
        i += saut_[c];
    }
    return std::string_view::npos;
}

std::size_t Motif::dernier(std::string_view texte, std::size_t de, std::size_t a) const {
    const std::size_t m = plie_.size();
    a = std::min(a, texte.size());
    if (m == 0 || de > a || a - de < m) return std::string_view::npos;
    // Windows of a megabyte from the end back: the last match of the first
    // window that has one.
    constexpr std::size_t fenetre = 1u << 20;
    for (std::size_t fin = a - m + 1; fin > de;) {
        const std::size_t debut = fin - std::min(fin - de, fenetre);
        std::size_t trouve = std::string_view::npos;
        for (std::size_t i = premier(texte, debut, fin + m - 1); i != std::string_view::npos;
             i = premier(texte, i + 1, fin + m - 1))
            trouve = i;
        if (trouve != std::string_view::npos) return trouve;
        fin = debut;
    }
    return std::string_view::npos;
}

} // namespace boite
