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

// Calls `f(de, a, partagee)` for each mapping of the process that meets
// [debut, fin), in the order of their addresses; `partagee`: a shared
// mapping of a file, whose pages the system can always read again.
template <class F> void parcourt_cartes(std::uintptr_t debut, std::uintptr_t fin, F f) {
    std::FILE* cartes = std::fopen("/proc/self/maps", "re");
    if (!cartes) return;
    char ligne[512];
    bool entiere = true; // the previous fgets ended its line
    while (std::fgets(ligne, sizeof ligne, cartes)) {
        const bool debut_de_ligne = entiere;
        entiere = std::strchr(ligne, '\n') != nullptr;
        unsigned long de = 0, a = 0, inode = 0;
        char droits[5] = {};
        if (!debut_de_ligne ||
            std::sscanf(ligne, "%lx-%lx %4s %*s %*s %lu", &de, &a, droits, &inode) != 4)
            continue;
        if (de >= fin) break;
        if (a <= debut) continue;
        if (!f(std::uintptr_t{de}, std::uintptr_t{a}, droits[3] == 's' && inode != 0)) break;
    }
    std::fclose(cartes);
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
    decalage_ = 0;
    impossible_ = false;
}

bool Adossement::avance(const std::string& t, std::size_t octets) {
    if (t.size() < seuil) return false;
    if (t.data() != donnees_) {
        oublie();
        donnees_ = t.data();
        impossible_ = t.capacity() < seuil || !bloc_a_soi(t.data(), t.capacity());
        if (impossible_) return false;
        base_ = page_dessus(t.data());
        // A text made on another thread may come backed already, by the
        // file of the Adossement that made it: that part is kept as it is.
        auto bout = reinterpret_cast<std::uintptr_t>(base_);
        parcourt_cartes(bout, reinterpret_cast<std::uintptr_t>(t.data() + t.capacity()),
                        [&bout](std::uintptr_t de, std::uintptr_t a, bool partagee) {
                            if (!partagee || de > bout) return false;
                            bout = a;
                            return true;
                        });
        fait_ = std::min<std::size_t>(bout - reinterpret_cast<std::uintptr_t>(base_),
                                      static_cast<std::size_t>(page_dessous(t.data() + t.size()) - base_));
    }
    if (impossible_) return false;
    char* const fin = page_dessous(t.data() + t.size());
    char* const de = base_ + fait_;
    if (de >= fin) return false;
    // Written back from before this file's start: a file of its own again.
    if (fd_ >= 0 && fait_ < decalage_) {
        close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        fd_ = ouvre_fichier();
        if (fd_ < 0) {
            impossible_ = true;
            return false;
        }
        decalage_ = fait_;
    }
    const std::size_t n =
        std::min<std::size_t>(octets / page() * page(), static_cast<std::size_t>(fin - de));
    if (n == 0) return false;
    // The file takes the bytes first; its mapping then takes their place.
    // A failure leaves the bytes where they were, and this buffer alone.
    void* q = MAP_FAILED;
    const auto place = static_cast<off_t>(fait_ - decalage_);
    if (ecrit_tout(fd_, de, n, place))
        q = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, place);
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
    if (fait_ > 0) relache(base_, fait_);
}

void Adossement::relache(const char* debut, std::size_t taille) {
    // Only shared mappings of a file: were the buffer freed and its
    // addresses given to another one, nothing of it can be lost.
    const auto d0 = reinterpret_cast<std::uintptr_t>(page_dessus(debut));
    const auto f0 = reinterpret_cast<std::uintptr_t>(page_dessous(debut + taille));
    if (d0 >= f0) return;
    parcourt_cartes(d0, f0, [d0, f0](std::uintptr_t de, std::uintptr_t a, bool partagee) {
        const std::uintptr_t d = std::max(de, d0), f = std::min(a, f0);
        if (partagee && d < f) madvise(reinterpret_cast<void*>(d), f - d, MADV_DONTNEED);
        return true;
    });
}

void copie_adossee(std::string& dans, std::string_view de) {
    constexpr std::size_t piece = std::size_t{16} << 20;
    Adossement a;
    for (std::size_t lu = 0; lu < de.size(); lu += piece) {
        const std::string_view p = de.substr(lu, piece);
        dans.append(p);
        Adossement::relache(p.data(), p.size());
        a.avance(dans, SIZE_MAX);
    }
}

#else

void copie_adossee(std::string& dans, std::string_view de) {
    dans.append(de);
}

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
void Adossement::relache(const char*, std::size_t) {}

#endif

} // namespace util
