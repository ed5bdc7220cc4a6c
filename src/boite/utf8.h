// Reading the box's bytes as characters: UTF-8 on Linux, one byte per
// character elsewhere (texte::utf8). Bytes that are not a valid sequence are
// each shown as U+FFFD, alone.
#pragma once

#include <cstddef>

namespace boite {

// Length of the valid UTF-8 sequence at p (1 to 4) and its code point; 0 when
// the bytes there are not one.
inline int sequence_utf8(const unsigned char* p, std::size_t reste, char32_t& c) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    int n;
    unsigned char bas = 0x80, haut = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        c = b & 0x0F;
        if (b == 0xE0) bas = 0xA0;  // overlong
        if (b == 0xED) haut = 0x9F; // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        c = b & 0x07;
        if (b == 0xF0) bas = 0x90;
        if (b == 0xF4) haut = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (reste < static_cast<std::size_t>(n)) return 0;
    for (int i = 1; i < n; ++i) {
        const unsigned char s = p[i];
        if (s < (i == 1 ? bas : 0x80) || s > (i == 1 ? haut : 0xBF)) return 0;
        c = (c << 6) | (s & 0x3F);
    }
    return n;
}

inline bool continuation(char b) {
    return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

// The character as painted: control characters other than the tab, and
// bytes that are no character, show as U+FFFD.
inline char32_t montre(char32_t c) {
    return c < 0x20 && c != U'\t' ? 0xFFFD : c;
}

} // namespace boite
