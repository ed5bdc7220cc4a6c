// Large buffers backed by huge pages where the system offers them. On some
// machines (virtual ones above all) the first write to each small page of a
// fresh buffer costs more than everything the builder then does with its
// bytes, and a build touches some three times the cumul's size.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace util {

// An advice, given before the buffer is first written: the bytes and their
// addresses stay as they are, and a system without huge pages ignores it.
inline void grandes_pages([[maybe_unused]] const void* debut, [[maybe_unused]] std::size_t taille) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t grande = std::uintptr_t{2} << 20;
    const auto adresse = reinterpret_cast<std::uintptr_t>(debut);
    const std::uintptr_t d = (adresse + grande - 1) & ~(grande - 1);
    const std::uintptr_t f = (adresse + taille) & ~(grande - 1);
    if (f > d) madvise(reinterpret_cast<void*>(d), f - d, MADV_HUGEPAGE);
#endif
}

// Makes the pages of [debut, debut + taille) present before they are written,
// without changing any byte: on a thread of its own, this takes the cost of
// the first writes away from the thread that then copies into them. Does
// nothing where the system cannot (before Linux 5.14, elsewhere).
inline void prepare_pages([[maybe_unused]] const void* debut, [[maybe_unused]] std::size_t taille) {
#if defined(__linux__)
    constexpr int populate_write = 23; // MADV_POPULATE_WRITE
    constexpr std::uintptr_t page = 4096;
    const auto adresse = reinterpret_cast<std::uintptr_t>(debut);
    const std::uintptr_t d = adresse & ~(page - 1);
    const std::uintptr_t f = (adresse + taille + page - 1) & ~(page - 1);
    if (taille > 0) madvise(reinterpret_cast<void*>(d), f - d, populate_write);
#endif
}

// Reserves room for n elements, with the advice.
template <class Conteneur> void reserve_grand(Conteneur& c, std::size_t n) {
    c.reserve(n);
    grandes_pages(c.data(), c.capacity() * sizeof(*c.data()));
}

// Room for at least n elements, reserved ahead by half as many again: a
// container that grows by a few elements at each call is then moved only
// now and then, not whole at every call as an exact reserve would.
template <class Conteneur> void reserve_en_avance(Conteneur& c, std::size_t n) {
    if (c.capacity() < n) reserve_grand(c, n + n / 2);
}

} // namespace util
