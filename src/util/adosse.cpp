#include "adosse.h"

#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define GLANETTE_SANITISEUR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GLANETTE_SANITISEUR 1
#endif

#if defined(__linux__) && defined(__GLIBC__) && !defined(GLANETTE_SANITISEUR)
#define GLANETTE_ADOSSE 1
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>
#endif

namespace util {

namespace {
std::string& dossier_choisi() {
    static std::string d;
    return d;
}
} // namespace

void Adossement::set_dossier(std::string dossier) {
    dossier_choisi() = std::move(dossier);
}

#if defined(GLANETTE_ADOSSE)

namespace {

std::uintptr_t page() {
    static const auto p = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return p;
}

char* page_dessus(const char* p) {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((a + page() - 1) & ~(page() - 1));
}

char* page_dessous(const char* p) {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>(a & ~(page() - 1));
}

// True when the buffer is a block that glibc mapped for it alone: its bytes
// begin two words after a page's start, where the block's header says
// "mapped" (the IS_MMAPPED bit) and gives a size in whole pages that holds
// the buffer. Such a block is unmapped whole when freed, file pages with it;
// a block of the heap is never touched.
bool bloc_a_soi(const char* donnees, std::size_t capacite) {
    constexpr std::size_t mot = sizeof(std::size_t);
    const auto a = reinterpret_cast<std::uintptr_t>(donnees);
    if ((a & (page() - 1)) != 2 * mot) return false;
    std::size_t entete;
    std::memcpy(&entete, donnees - mot, mot);
    constexpr std::size_t mappe = 2;
    const std::size_t taille = entete & ~std::size_t{7};
    return (entete & mappe) != 0 && taille % page() == 0 && taille >= capacite + 2 * mot;
}

int ouvre_fichier() {
    std::vector<std::string> dossiers;
    if (!dossier_choisi().empty()) {
        dossiers.push_back(dossier_choisi());
    } else {
        if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c) dossiers.emplace_back(c);
        if (const char* h = std::getenv("HOME"); h && *h) dossiers.push_back(std::string(h) + "/.cache");
        dossiers.emplace_back("/var/tmp");
        dossiers.emplace_back("/tmp");
    }
    // An unnamed file: nothing is left behind, whatever ends the program.
    for (const std::string& d : dossiers) {
        const int fd = open(d.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
    }
    return -1;
}

bool ecrit_tout(int fd, const char* octets, std::size_t n, off_t decalage) {
    while (n > 0) {
        const ssize_t r = pwrite(fd, octets, n, decalage);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        octets += r;
        n -= static_cast<std::size_t>(r);
        decalage += r;
    }
    return true;
}

// Puts the mapping [q, q + n) in the place of [ou, ou + n), at once; on a
// failure the place keeps what it had and q is unmapped.
bool met_a_la_place(void* q, std::size_t n, char* ou) {
    if (mremap(q, n, n, MREMAP_MAYMOVE | MREMAP_FIXED, ou) != MAP_FAILED) return true;
    munmap(q, n);
    return false;
}

} // namespace

bool Adossement::disponible() {
    return true;
}

Adossement::~Adossement() {
    oublie();
}

void Adossement::oublie() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    donnees_ = nullptr;
    base_ = nullptr;
    fait_ = 0;
    impossible_ = false;
}

bool Adossement::avance(const std::string& t, std::size_t octets) {
    if (t.data() != donnees_) {
        oublie();
        donnees_ = t.data();
        impossible_ = t.capacity() < seuil || !bloc_a_soi(t.data(), t.capacity());
        if (!impossible_) {
            base_ = page_dessus(t.data());
            fd_ = ouvre_fichier();
            impossible_ = fd_ < 0;
        }
    }
    if (impossible_) return false;
    char* const fin = page_dessous(t.data() + t.size());
    char* const de = base_ + fait_;
    if (de >= fin) return false;
    const std::size_t n =
        std::min<std::size_t>(octets / page() * page(), static_cast<std::size_t>(fin - de));
    if (n == 0) return false;
    // The file takes the bytes first; its mapping then takes their place.
    // A failure leaves the bytes where they were, and this buffer alone.
    void* q = MAP_FAILED;
    if (ecrit_tout(fd_, de, n, static_cast<off_t>(fait_)))
        q = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(fait_));
    if (q == MAP_FAILED || !met_a_la_place(q, n, de)) {
        impossible_ = true;
        return false;
    }
    fait_ += n;
    return de + n < fin;
}

void Adossement::avant_ecriture(const std::string& t, std::size_t pos) {
    if (t.data() != donnees_ || fait_ == 0) return;
    char* const de = std::max(base_, page_dessous(t.data() + std::min(pos, t.size())));
    char* const a = base_ + fait_;
    if (de >= a) return;
    // Anonymous pages with the same bytes take the file's place; if none
    // can be had, the writes go to the file, which holds them as well.
    const auto n = static_cast<std::size_t>(a - de);
    void* q = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (q == MAP_FAILED) return;
    std::memcpy(q, de, n);
    if (met_a_la_place(q, n, de)) fait_ = static_cast<std::size_t>(de - base_);
}

void Adossement::relache() {
    if (fd_ < 0 || fait_ == 0) return;
    struct stat s {};
    if (fstat(fd_, &s) != 0) return;
    // Only the ranges that the maps show as this file's: were the buffer
    // freed and its addresses given to another one, nothing of it is lost.
    std::FILE* cartes = std::fopen("/proc/self/maps", "re");
    if (!cartes) return;
    const auto debut = reinterpret_cast<std::uintptr_t>(base_);
    const std::uintptr_t fin = debut + fait_;
    char ligne[512];
    while (std::fgets(ligne, sizeof ligne, cartes)) {
        unsigned long de = 0, a = 0, inode = 0;
        unsigned majeur = 0, mineur = 0;
        if (std::sscanf(ligne, "%lx-%lx %*s %*s %x:%x %lu", &de, &a, &majeur, &mineur, &inode) != 5)
            continue;
        if (inode != s.st_ino || majeur != major(s.st_dev) || mineur != minor(s.st_dev)) continue;
        const std::uintptr_t d = std::max<std::uintptr_t>(de, debut);
        const std::uintptr_t f = std::min<std::uintptr_t>(a, fin);
        if (d < f) madvise(reinterpret_cast<void*>(d), f - d, MADV_DONTNEED);
    }
    std::fclose(cartes);
}

#else

bool Adossement::disponible() {
    return false;
}
Adossement::~Adossement() = default;
void Adossement::oublie() {}
bool Adossement::avance(const std::string&, std::size_t) {
    return false;
}
void Adossement::avant_ecriture(const std::string&, std::size_t) {}
void Adossement::relache() {}

#endif

} // namespace util
