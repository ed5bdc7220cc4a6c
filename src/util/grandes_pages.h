// Large buffers backed by huge pages where the system offers them. On some
// machines (virtual ones above all) the first write to each small page of a
// fresh buffer costs more than everything the builder then does with its
// bytes, and a build touches some three times the cumul's size.
#pragma once

#include "adosse.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// the first writes away from the thread that then copies into them. Each
// page is written once, the same value back: asking the system to map the
// pages (MADV_POPULATE_WRITE) left half the cost to the first real write on
// a virtual machine, where the host maps a page at its first write.
inline void prepare_pages(void* debut, std::size_t taille) {
    constexpr std::uintptr_t page = 4096;
    auto* const octets = static_cast<unsigned char*>(debut);
    const auto adresse = reinterpret_cast<std::uintptr_t>(debut);
    // A byte of the range in each page, the first one's own at its start.
    for (std::size_t i = 0; i < taille; i = (adresse + i + page) / page * page - adresse)
        std::atomic_ref<unsigned char>(octets[i]).fetch_or(0, std::memory_order_relaxed);
}

// Reserves room for n elements, with the advice. A container that holds
// elements already is moved into the new room after the advice, not before:
// moved first, its bytes would land in small pages.
template <class Conteneur> void reserve_grand(Conteneur& c, std::size_t n) {
    if (n <= c.capacity()) return;
    Conteneur nouveau;
    nouveau.reserve(n);
    grandes_pages(nouveau.data(), nouveau.capacity() * sizeof(*nouveau.data()));
    if (!c.empty()) nouveau.assign(c.data(), c.data() + c.size());
    c.swap(nouveau);
}

// Room for at least n elements, reserved ahead by half as many again: a
// container that grows by a few elements at each call is then moved only
// now and then, not whole at every call as an exact reserve would.
template <class Conteneur> void reserve_en_avance(Conteneur& c, std::size_t n) {
    if (c.capacity() < n) reserve_grand(c, n + n / 2);
}

// A copy of a text that may be large, in huge pages where offered. By
// pieces, each let go of once read: a text backed by a file
// (util::Adossement) is never whole in memory for it.
inline std::string copie_grande(std::string_view t) {
    std::string c;
    reserve_grand(c, t.size());
    Adossement::par_pieces(t, [&c](std::string_view p) { c.append(p); });
    return c;
}

} // namespace util
