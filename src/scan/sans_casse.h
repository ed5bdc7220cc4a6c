// Comparing, ordering and hashing keys with letter case ignored. Only the
// ASCII letters fold, which covers every timestamp a probe writes; other bytes
// compare as they are. Keys are read eight bytes at a time because the
// builder hashes and compares one key per line of a cumul of many megabytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace scan::sans_casse {

inline constexpr std::uint64_t un_par_octet = 0x0101010101010101;

inline unsigned char plie(unsigned char c) {
    return static_cast<unsigned>(c - 'A') < 26u ? static_cast<unsigned char>(c | 0x20) : c;
}

// Sets bit 0x20 of every byte from 'A' to 'Z' in the eight bytes of x.
inline std::uint64_t plie8(std::uint64_t x) {
    const std::uint64_t bas = x & (0x7f * un_par_octet);
    const std::uint64_t des_a = bas + (0x80 - 'A') * un_par_octet;       // high bit when >= 'A'
    const std::uint64_t apres_z = bas + (0x80 - 'Z' - 1) * un_par_octet; // high bit when > 'Z'
    const std::uint64_t majuscules = des_a & ~apres_z & ~x & (0x80 * un_par_octet);
    return x | (majuscules >> 2);
}

// The n bytes (at most 8) at p, the missing ones zero.
inline std::uint64_t charge(const char* p, std::size_t n) {
    std::uint64_t x = 0;
    std::memcpy(&x, p, n);
    return x;
}

// The folded bytes of t in pieces of eight; the last piece is zero-padded.
template <class F> bool par_mots(std::string_view t, F&& f) {
    std::size_t i = 0;
    for (; i + 8 <= t.size(); i += 8)
        if (!f(i, plie8(charge(t.data() + i, 8)))) return false;
    if (i < t.size()) return f(i, plie8(charge(t.data() + i, t.size() - i)));
    return true;
}

inline std::uint32_t empreinte(std::string_view t) {
    std::uint64_t h = 0x9E3779B97F4A7C15 ^ t.size();
    par_mots(t, [&h](std::size_t, std::uint64_t mot) {
        h = (h ^ mot) * 0xbf58476d1ce4e5b9;
        h ^= h >> 31;
        return true;
    });
    h *= 0x94d049bb133111eb;
    return static_cast<std::uint32_t>(h >> 32);
}

inline bool egales(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return par_mots(a, [b](std::size_t i, std::uint64_t mot) {
        return mot == plie8(charge(b.data() + i, b.size() - i < 8 ? b.size() - i : 8));
    });
}

// Alphabetical order of the folded bytes, read as unsigned.
inline bool avant(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // The lowest differing bit of two little-endian words lies in their
        // first differing byte.
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t x = plie8(charge(a.data() + i, 8));
            const std::uint64_t y = plie8(charge(b.data() + i, 8));
            if (x != y) {
                const int decalage = std::countr_zero(x ^ y) / 8 * 8;
                return ((x >> decalage) & 0xff) < ((y >> decalage) & 0xff);
            }
        }
    }
    for (; i < n; ++i) {
        const unsigned char x = plie(static_cast<unsigned char>(a[i]));
        const unsigned char y = plie(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

} // namespace scan::sans_casse
