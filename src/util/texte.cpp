#include "texte.h"

#include "grandes_pages.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace texte {

namespace {
// A byte that continues a UTF-8 sequence.
bool suite_utf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

bool sauts_normaux(std::string_view t) {
    // Every LF follows a CR, and there are as many CR as LF: then no CR is
    // left alone either. Two memchr passes, fast on a text of a month.
    const char* d = t.data();
    const char* const fin = d + t.size();
    std::size_t lf = 0, cr = 0;
    for (const char* p = d; p < fin;) {
        const auto* q =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fin - p)));
        if (!q) break;
        if (q == d || q[-1] != '\r') return false;
        ++lf;
        p = q + 1;
    }
    for (const char* p = d; p < fin;) {
        const auto* q =
            static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(fin - p)));
        if (!q) break;
        ++cr;
        p = q + 1;
    }
    return cr == lf;
}

std::string normalise_sauts(std::string&& t) {
    if (sauts_normaux(t)) return std::move(t);
    return normalise_sauts(std::string_view(t));
}

std::string normalise_sauts(std::string_view t) {
    std::string r;
    r.reserve(t.size() + t.size() / 64);
    std::size_t debut = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c != '\r' && c != '\n') continue;
        if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            ++i;
            continue;
        }
        r.append(t.substr(debut, i - debut));
        r.append(crlf);
        debut = i + 1;
    }
    r.append(t.substr(debut));
    return r;
}

std::string crlf_en_lf(std::string_view t) {
    std::string r;
    util::reserve_grand(r, t.size());
    ajoute_crlf_en_lf(t, 0, t.size(), r);
    return r;
}

void ajoute_crlf_en_lf(std::string_view t, std::size_t de, std::size_t a, std::string& r) {
    const char* const d = t.data();
    const char* const fin = d + a;
    const char* p = d + de;
    while (p < fin) {
        const auto* q =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fin - p)));
        if (!q) break;
        // A CR before p went with the piece before, which left it out.
        const char* coupe = q > p && q[-1] == '\r' ? q - 1 : q;
        r.append(p, static_cast<std::size_t>(coupe - p));
        r.push_back('\n');
        p = q + 1;
    }
    // A CR that ends the piece goes if the next piece begins with its LF.
    const bool cr_de_paire = fin > p && fin[-1] == '\r' && a < t.size() && t[a] == '\n';
    r.append(p, static_cast<std::size_t>(fin - p) - (cr_de_paire ? 1 : 0));
}

std::size_t taille_crlf_en_lf(std::string_view t) {
    const char* const d = t.data();
    const char* const fin = d + t.size();
    std::size_t paires = 0;
    for (const char* p = d; p < fin;) {
        const auto* q =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fin - p)));
        if (!q) break;
        if (q > d && q[-1] == '\r') ++paires;
        p = q + 1;
    }
    return t.size() - paires;
}

bool utf8_bien_forme(std::string_view t) {
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    const auto* const fin = p + t.size();
    const auto suite = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (p < fin) {
        // Runs of ASCII, the bulk of a probe's text, eight bytes at a time.
        while (fin - p >= 8) {
            std::uint64_t huit;
            std::memcpy(&huit, p, 8);
            if (huit & 0x8080808080808080u) break;
            p += 8;
        }
        if (p == fin) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t n;
        unsigned char bas = 0x80, haut = 0xBF; // the second byte's range
        if (c >= 0xC2 && c <= 0xDF)
            n = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) bas = 0xA0;  // overlong
            if (c == 0xED) haut = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) bas = 0x90;  // overlong
            if (c == 0xF4) haut = 0x8F; // above U+10FFFF
        } else
            return false;
        if (static_cast<std::size_t>(fin - p) < n || p[1] < bas || p[1] > haut) return false;
        for (std::size_t k = 2; k < n; ++k)
            if (!suite(p[k])) return false;
        p += n;
    }
    return true;
}

std::size_t nb_lignes(std::string_view t) {
    if (t.empty()) return 0;
    std::size_t n = 0;
    for (std::size_t p = t.find(crlf); p != std::string_view::npos; p = t.find(crlf, p + 2))
        ++n;
    return t.ends_with(crlf) ? n : n + 1;
}

namespace {
// The bytes of t for which `oui` holds, counted eight at a time: `lanes`
// gives a word's bytes that count as bit 7 of their lane. Each byte of
// `compte` counts its lane's, summed up every 255 words: a population count
// per word is a call on processors built for without the instruction.
template <class Lanes, class Oui>
std::size_t compte_par_mots(std::string_view t, Lanes lanes, Oui oui) {
    constexpr std::uint64_t octets_16 = 0x00ff00ff00ff00ffu;
    std::size_t total = 0, i = 0;
    while (i + 8 <= t.size()) {
        std::uint64_t compte = 0;
        for (int k = 0; k < 255 && i + 8 <= t.size(); ++k, i += 8) {
            std::uint64_t huit;
            std::memcpy(&huit, t.data() + i, 8);
            compte += (lanes(huit) & 0x8080808080808080u) >> 7;
        }
        // The eight counts (255 at most) in four lanes of 16 bits, then summed.
        const std::uint64_t paires = (compte & octets_16) + (compte >> 8 & octets_16);
        total += static_cast<std::size_t>(paires * 0x0001000100010001u >> 48);
    }
    for (; i < t.size(); ++i)
        total += oui(t[i]) ? 1 : 0;
    return total;
}
} // namespace

std::size_t nb_caracteres(std::string_view t, bool en_utf8) {
    if (!en_utf8) return t.size();
    // Every byte but the continuation bytes (10xxxxxx) starts a character:
    // a byte's bit 6 shifted into its bit 7 leaves bit 7 set in those alone.
    return t.size() - compte_par_mots(
                          t, [](std::uint64_t huit) { return huit & ~(huit << 1); }, suite_utf8);
}

std::size_t compte(std::string_view t, char c) {
    // A byte equal to c is a zero byte of the word xor c's: its bit 7 stays
    // clear once every nonzero byte had it set by (x & 7f) + 7f, or by x.
    constexpr std::uint64_t bas = 0x7f7f7f7f7f7f7f7fu;
    const std::uint64_t motif = 0x0101010101010101u * static_cast<unsigned char>(c);
    return compte_par_mots(
        t,
        [motif](std::uint64_t huit) {
            const std::uint64_t x = huit ^ motif;
            return ~(((x & bas) + bas) | x);
        },
        [c](char o) { return o == c; });
}

std::size_t octets_debut(std::string_view t, std::size_t n, bool en_utf8) {
    if (!en_utf8) return std::min(n, t.size());
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < t.size(); ++k) {
        ++i;
        while (i < t.size() && suite_utf8(t[i]))
            ++i;
    }
    return i;
}

std::size_t octets_fin(std::string_view t, std::size_t n, bool en_utf8) {
    if (!en_utf8) return t.size() - std::min(n, t.size());
    std::size_t i = t.size();
    for (std::size_t k = 0; k < n && i > 0; ++k) {
        --i;
        while (i > 0 && suite_utf8(t[i]))
            --i;
    }
    return i;
}

bool derniere_ligne_pleine(std::string_view t) {
    if (t.empty() || t == crlf) return false;
    return !t.ends_with("\r\n\r\n");
}

void ajoute_ligne(std::string& t, std::string_view s) {
    if (t.empty() || t.ends_with(crlf)) {
        t.append(s);
        t.append(crlf);
    } else {
        t.append(crlf);
        t.append(s);
    }
}

bool Lignes::suivante(std::string_view& ligne) {
    if (fini_) return false;
    const std::size_t p = reste_.find(crlf);
    if (p == std::string_view::npos) {
        ligne = reste_;
        fini_ = true;
        return true;
    }
    ligne = reste_.substr(0, p);
    reste_.remove_prefix(p + 2);
    fini_ = reste_.empty();
    return true;
}

} // namespace texte
