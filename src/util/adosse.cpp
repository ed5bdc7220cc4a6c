#include "adosse.h"

#include <mutex>
#include <utility>
#include <vector>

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
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <thread>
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

// True when the file's system keeps the room of the bytes written for later
// writes into them: not so on one that writes a page anew elsewhere (btrfs,
// ZFS), nor on tmpfs, whose pages are memory anyway.
bool garde_la_place(int fd) {
    constexpr long ext4 = 0xEF53, xfs = 0x58465342;
    struct statfs fs {};
    return fstatfs(fd, &fs) == 0 && (fs.f_type == ext4 || fs.f_type == xfs);
}

// One mapping of the process, as /proc/self/maps gives it. `partagee`: a
// shared mapping of a file, whose pages the system can always read again.
struct Carte {
    std::uintptr_t de, a;
    bool partagee;
    dev_t dev;
    unsigned long inode; // 0: no file
};

// Calls `f(carte)` for each mapping that meets [debut, fin), in the order
// of their addresses, until f gives false.
template <class F> void parcourt_cartes(std::uintptr_t debut, std::uintptr_t fin, F f) {
    std::FILE* cartes = std::fopen("/proc/self/maps", "re");
    if (!cartes) return;
    char ligne[512];
    bool entiere = true; // the previous fgets ended its line
    while (std::fgets(ligne, sizeof ligne, cartes)) {
        const bool debut_de_ligne = entiere;
        entiere = std::strchr(ligne, '\n') != nullptr;
        unsigned long de = 0, a = 0, inode = 0;
        unsigned majeur = 0, mineur = 0;
        char droits[5] = {};
        if (!debut_de_ligne || std::sscanf(ligne, "%lx-%lx %4s %*s %x:%x %lu", &de, &a, droits,
                                           &majeur, &mineur, &inode) != 6)
            continue;
        if (de >= fin) break;
        if (a <= debut) continue;
        if (!f(Carte{de, a, droits[3] == 's' && inode != 0, makedev(majeur, mineur), inode})) break;
    }
    std::fclose(cartes);
}

// The files given up, closed on a thread of their own once no mapping of
// theirs is left. The last reference to an unnamed file frees its pages of
// cache, some 100 ms for a few hundred megabytes: were it a box's buffer
// freed on the window's thread, or the file closed there, the window would
// stop for that long. A file still open here, the mappings go cheaply.
class Fermetures {
public:
    static Fermetures& elles() {
        static Fermetures* const f = new Fermetures; // never destroyed: its thread runs to the end
        return *f;
    }
    void rend(int fd) {
        struct stat s {};
        if (fstat(fd, &s) != 0) {
            close(fd);
            return;
        }
        std::lock_guard verrou(m_);
        fichiers_.push_back({fd, s.st_dev, s.st_ino});
        ++rendus_;
        if (!fil_.joinable()) fil_ = std::thread([this] { boucle(); });
        cv_.notify_one();
    }

private:
    struct Fichier {
        int fd;
        dev_t dev;
        ino_t ino;
    };
    void boucle() {
        std::unique_lock verrou(m_);
        // Looked at again later and later while nothing goes: a text kept
        // for hours (the table shown) costs no reading of the maps each time.
        auto attente = std::chrono::seconds(2);
        std::uint64_t vus = 0;
        for (;;) {
            cv_.wait(verrou, [this] { return !fichiers_.empty(); });
            if (rendus_ != vus) attente = std::chrono::seconds(2);
            vus = rendus_;
            std::vector<Fichier> a_voir = fichiers_;
            verrou.unlock();
            // The files still mapped somewhere in the process.
            std::vector<std::pair<dev_t, ino_t>> mappes;
            parcourt_cartes(0, UINTPTR_MAX, [&mappes](const Carte& c) {
                if (c.inode != 0) mappes.emplace_back(c.dev, c.inode);
                return true;
            });
            std::vector<int> libres;
            for (const Fichier& f : a_voir)
                if (std::find(mappes.begin(), mappes.end(), std::pair(f.dev, f.ino)) == mappes.end())
                    libres.push_back(f.fd);
            for (const int fd : libres)
                close(fd);
            verrou.lock();
            std::erase_if(fichiers_, [&libres](const Fichier& f) {
                return std::find(libres.begin(), libres.end(), f.fd) != libres.end();
            });
            if (libres.empty()) attente = std::min(2 * attente, std::chrono::seconds(64));
            if (!fichiers_.empty()) cv_.wait_for(verrou, attente);
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Fichier> fichiers_;
    std::uint64_t rendus_ = 0; // files given so far
    std::thread fil_;
};

// The address ranges ever backed, joined when they touch: a pass over a
// text that none of them meets (a clipboard text, an appended end) need
// not read the maps to let go of nothing. A range whose buffer was freed
// stays listed, which only costs that reading.
class Adresses {
public:
    static Adresses& elles() {
        static Adresses* const a = new Adresses;
        return *a;
    }
    void ajoute(std::uintptr_t de, std::uintptr_t a) {
        std::lock_guard verrou(m_);
        auto it = plages_.upper_bound(de);
        if (it != plages_.begin() && std::prev(it)->second >= de) {
            --it;
            de = it->first;
            a = std::max(a, it->second);
            it = plages_.erase(it);
        }
        while (it != plages_.end() && it->first <= a) {
            a = std::max(a, it->second);
            it = plages_.erase(it);
        }
        plages_.emplace(de, a);
    }
    bool rencontre(std::uintptr_t de, std::uintptr_t a) {
        std::lock_guard verrou(m_);
        const auto it = plages_.lower_bound(a);
        return it != plages_.begin() && std::prev(it)->second > de;
    }

private:
    std::mutex m_;
    std::map<std::uintptr_t, std::uintptr_t> plages_;
};

// Puts the mapping [q, q + n) in the place of [ou, ou + n), at once; on a
// failure the place keeps what it had and q is unmapped.
bool met_a_la_place(void* q, std::size_t n, char* ou) {
    if (mremap(q, n, n, MREMAP_MAYMOVE | MREMAP_FIXED, ou) != MAP_FAILED) return true;
    munmap(q, n);
    return false;
}

} // namespace

struct Adossement::Fond {
    std::thread fil;
    std::atomic<bool> arret{false};
    std::atomic<bool> fini{true};
    std::atomic<std::size_t> fait{0};
};

bool Adossement::disponible() {
    return true;
}

Adossement::Adossement() = default;

Adossement::~Adossement() {
    arrete();
    oublie();
}

void Adossement::avance_au_fond(const std::string& t) {
    arrete();
    if (t.size() < seuil || (t.data() == donnees_ && impossible_)) return;
    if (!fond_) fond_ = std::make_unique<Fond>();
    fond_->arret = false;
    fond_->fini = false;
    fond_->fait = fait_;
    fond_->fil = std::thread([this, &t] {
        // Steps of a megabyte: `arrete` waits for one at most.
        while (!fond_->arret && avance(t, std::size_t{1} << 20))
            fond_->fait = fait_;
        fond_->fait = fait_;
        fond_->fini = true;
    });
}

void Adossement::arrete() {
    if (!fond_ || !fond_->fil.joinable()) return;
    fond_->arret = true;
    fond_->fil.join();
}

bool Adossement::au_fond() const {
    return fond_ && !fond_->fini;
}

std::size_t Adossement::adosses() const {
    return au_fond() ? fond_->fait.load() : fait_;
}

void Adossement::oublie() {
    if (fd_ >= 0) Fermetures::elles().rend(fd_);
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
                        [&bout](const Carte& c) {
                            if (!c.partagee || c.de > bout) return false;
                            bout = c.a;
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
        Fermetures::elles().rend(fd_);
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
    Adresses::elles().ajoute(reinterpret_cast<std::uintptr_t>(de),
                             reinterpret_cast<std::uintptr_t>(de + n));
    fait_ += n;
    return de + n < fin;
}

void Adossement::avant_ecriture(const std::string& t, std::size_t pos) {
    arrete();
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
    if (!au_fond() && fait_ > 0) relache(base_, fait_);
}

void Adossement::relache(const char* debut, std::size_t taille) {
    // A few pages are not worth reading the maps (the texts of every copy
    // pass here, and only those of megabytes are ever backed).
    if (taille < (std::size_t{1} << 20)) return;
    // Only shared mappings of a file: were the buffer freed and its
    // addresses given to another one, nothing of it can be lost.
    const auto d0 = reinterpret_cast<std::uintptr_t>(page_dessus(debut));
    const auto f0 = reinterpret_cast<std::uintptr_t>(page_dessous(debut + taille));
    if (d0 >= f0 || !Adresses::elles().rencontre(d0, f0)) return;
    parcourt_cartes(d0, f0, [d0, f0](const Carte& c) {
        const std::uintptr_t d = std::max(c.de, d0), f = std::min(c.a, f0);
        if (c.partagee && d < f) madvise(reinterpret_cast<void*>(d), f - d, MADV_DONTNEED);
        return true;
    });
}

void copie_adossee(std::string& dans, std::string_view de) {
    Adossement a;
    Adossement::par_pieces(de, [&](std::string_view p) {
        dans.append(p);
        a.avance(dans, SIZE_MAX);
    });
}

ZoneFichier ZoneFichier::cree(std::size_t capacite) {
    ZoneFichier z;
    if (capacite == 0) return z;
    const int fd = ouvre_fichier();
    if (fd < 0) return z;
    void* p = MAP_FAILED;
    if (garde_la_place(fd) && ftruncate(fd, static_cast<off_t>(capacite)) == 0)
        p = mmap(nullptr, capacite, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return z;
    }
    z.octets_ = static_cast<char*>(p);
    z.capacite_ = capacite;
    z.fd_ = fd;
    Adresses::elles().ajoute(reinterpret_cast<std::uintptr_t>(p),
                             reinterpret_cast<std::uintptr_t>(z.octets_ + capacite));
    return z;
}

ZoneFichier::~ZoneFichier() {
    libere();
}

ZoneFichier::ZoneFichier(ZoneFichier&& autre) noexcept
    : octets_(std::exchange(autre.octets_, nullptr)), capacite_(std::exchange(autre.capacite_, 0)),
      reservee_(std::exchange(autre.reservee_, 0)), fd_(std::exchange(autre.fd_, -1)) {}

ZoneFichier& ZoneFichier::operator=(ZoneFichier&& autre) noexcept {
    if (this != &autre) {
        libere();
        octets_ = std::exchange(autre.octets_, nullptr);
        capacite_ = std::exchange(autre.capacite_, 0);
        reservee_ = std::exchange(autre.reservee_, 0);
        fd_ = std::exchange(autre.fd_, -1);
    }
    return *this;
}

void ZoneFichier::libere() {
    if (octets_) munmap(octets_, capacite_);
    // Closed on its thread: the last reference frees the file's pages.
    if (fd_ >= 0) Fermetures::elles().rend(fd_);
    octets_ = nullptr;
    capacite_ = reservee_ = 0;
    fd_ = -1;
}

bool ZoneFichier::reserve(std::size_t n) {
    if (n <= reservee_) return true;
    if (n > capacite_) return false;
    // By steps of 16 MB: a call for each few rows written would cost more
    // than the rows.
    const std::size_t jusqua =
        std::min(capacite_, std::max(n, reservee_ + (std::size_t{16} << 20)));
    int r;
    do
        r = fallocate(fd_, 0, static_cast<off_t>(reservee_), static_cast<off_t>(jusqua - reservee_));
    while (r != 0 && errno == EINTR);
    if (r != 0) return false;
    reservee_ = jusqua;
    return true;
}

bool ZoneFichier::agrandit(std::size_t capacite) {
    if (capacite <= capacite_) return true;
    if (ftruncate(fd_, static_cast<off_t>(capacite)) != 0) return false;
    // One mapping of one file: it moves whole, its pages with it.
    void* p = mremap(octets_, capacite_, capacite, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) {
        static_cast<void>(ftruncate(fd_, static_cast<off_t>(capacite_)));
        return false;
    }
    octets_ = static_cast<char*>(p);
    capacite_ = capacite;
    Adresses::elles().ajoute(reinterpret_cast<std::uintptr_t>(p),
                             reinterpret_cast<std::uintptr_t>(octets_ + capacite));
    return true;
}

void ZoneFichier::relache(std::size_t n) const {
    // The writes made stay the file's: only the process's hold on the
    // pages goes.
    if (octets_) madvise(octets_, std::min(n, capacite_) / page() * page(), MADV_DONTNEED);
}

void Adossement::lit_bientot(const char* debut, std::size_t taille) {
#if defined(MADV_POPULATE_READ)
    if (taille < (std::size_t{1} << 20)) return;
    char* const d = page_dessous(debut);
    if (!Adresses::elles().rencontre(reinterpret_cast<std::uintptr_t>(d),
                                     reinterpret_cast<std::uintptr_t>(debut + taille)))
        return;
    // Not on a system without it (before Linux 5.14): the faults then come.
    madvise(d, static_cast<std::size_t>(debut + taille - d), MADV_POPULATE_READ);
#else
    static_cast<void>(debut);
    static_cast<void>(taille);
#endif
}

#else

void Adossement::lit_bientot(const char*, std::size_t) {}

void copie_adossee(std::string& dans, std::string_view de) {
    dans.append(de);
}

ZoneFichier ZoneFichier::cree(std::size_t) {
    return {};
}
ZoneFichier::~ZoneFichier() = default;
ZoneFichier::ZoneFichier(ZoneFichier&&) noexcept = default;
ZoneFichier& ZoneFichier::operator=(ZoneFichier&&) noexcept = default;
void ZoneFichier::libere() {}
bool ZoneFichier::reserve(std::size_t) {
    return false;
}
bool ZoneFichier::agrandit(std::size_t) {
    return false;
}
void ZoneFichier::relache(std::size_t) const {}

struct Adossement::Fond {};

bool Adossement::disponible() {
    return false;
}
Adossement::Adossement() = default;
Adossement::~Adossement() = default;
void Adossement::avance_au_fond(const std::string&) {}
void Adossement::arrete() {}
bool Adossement::au_fond() const {
    return false;
}
std::size_t Adossement::adosses() const {
    return 0;
}
void Adossement::oublie() {}
bool Adossement::avance(const std::string&, std::size_t) {
    return false;
}
void Adossement::avant_ecriture(const std::string&, std::size_t) {}
void Adossement::relache() {}
void Adossement::relache(const char*, std::size_t) {}

#endif

std::shared_ptr<const std::string> partage_adosse(std::shared_ptr<const std::string> t) {
    if (!t || t->size() < Adossement::seuil || !Adossement::disponible()) return t;
    // Its backing stops before the text may go.
    struct Garde {
        std::shared_ptr<const std::string> texte;
        Adossement adosse;
    };
    // A text given again while its first backing lives (read back from the
    // clipboard, say) is not backed twice.
    static std::mutex m;
    static std::vector<std::weak_ptr<Garde>> gardes;
    std::lock_guard verrou(m);
    std::erase_if(gardes, [](const std::weak_ptr<Garde>& g) { return g.expired(); });
    for (const std::weak_ptr<Garde>& g : gardes)
        if (auto deja = g.lock(); deja && deja->texte.get() == t.get()) {
            const std::string* texte = deja->texte.get();
            return {std::move(deja), texte};
        }
    auto garde = std::make_shared<Garde>();
    garde->texte = std::move(t);
    garde->adosse.avance_au_fond(*garde->texte);
    gardes.push_back(garde);
    const std::string* texte = garde->texte.get();
    return {std::move(garde), texte};
}

} // namespace util
