// What of an address range's whole pages is resident in this process, read
// page by page from /proc/self/pagemap: all of it, and the anonymous part
// (memory only, as opposed to pages that a file holds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct Residence {
    std::size_t rss = 0, anonymes = 0; // in kilobytes
};

inline Residence residence(const char* debut, std::size_t taille) {
    constexpr std::uintptr_t page = 4096;
    Residence r;
    const auto d = (reinterpret_cast<std::uintptr_t>(debut) + page - 1) / page;
    const auto f = (reinterpret_cast<std::uintptr_t>(debut) + taille) / page;
    if (d >= f) return r;
    std::FILE* carte = std::fopen("/proc/self/pagemap", "rb");
    if (!carte) return r;
    std::vector<std::uint64_t> entrees(f - d);
    if (std::fseek(carte, static_cast<long>(d * sizeof(std::uint64_t)), SEEK_SET) == 0 &&
        std::fread(entrees.data(), sizeof(std::uint64_t), entrees.size(), carte) == entrees.size()) {
        // Bit 63: present; bit 61: a page of a file (or shared).
        for (const std::uint64_t e : entrees) {
            if (!(e >> 63 & 1)) continue;
            r.rss += page / 1024;
            if (!(e >> 61 & 1)) r.anonymes += page / 1024;
        }
    }
    std::fclose(carte);
    return r;
}
