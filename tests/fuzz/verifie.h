// What the fuzz targets share: a check that stops the run with the input
// kept, and a small reader of the input's leading bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// libFuzzer keeps the input of any run that aborts; the message says which
// rule failed.
inline void verifie(bool vrai, const char* regle) {
    if (vrai) return;
    std::fprintf(stderr, "règle non tenue : %s\n", regle);
    std::abort();
}

// The text without its leading and trailing spaces (only spaces).
inline std::string_view sans_espaces(std::string_view t) {
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    return t;
}

// Takes bytes from the front of the input; once it is used up every byte
// reads as 0.
class Lecteur {
public:
    Lecteur(const std::uint8_t* donnees, std::size_t taille)
        : reste_(reinterpret_cast<const char*>(donnees), taille) {}

    std::uint8_t octet() {
        if (reste_.empty()) return 0;
        const auto o = static_cast<std::uint8_t>(reste_.front());
        reste_.remove_prefix(1);
        return o;
    }

    // Two bytes read as a signed number, so that negative counts come up too.
    int entier16() {
        const auto haut = static_cast<unsigned>(octet());
        const auto bas = static_cast<unsigned>(octet());
        return static_cast<int>(
            static_cast<std::int16_t>(static_cast<std::uint16_t>(haut << 8 | bas)));
    }

    // The first n bytes of what is left (all of it when fewer).
    std::string_view morceau(std::size_t n) {
        const std::string_view m = reste_.substr(0, n);
        reste_.remove_prefix(m.size());
        return m;
    }

    std::string_view reste() const { return reste_; }

private:
    std::string_view reste_;
};

} // namespace fuzz
