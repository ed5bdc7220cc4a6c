// A large text's pages kept by a file instead of the process's memory.
//
// The cumul box holds the whole cumul, a gigabyte after a year, of which the
// user sees some forty lines. Once its bytes are copied into an unnamed file
// of the program's own and that file is mapped where they were, the bytes and
// their addresses stay the same, but the system reads the pages from the
// file as they are touched and may drop them again: the process then holds
// the lines on screen, not the whole text, and a text nobody looks at costs
// no memory the system cannot take back.
//
// Only a string whose buffer is a mapping of its own (glibc gives one to
// every block of 8 MB or more, see main.cpp) is backed, by steps of a
// few megabytes so that the window's thread is never held long. Writes into
// backed pages go to the file, which is the program's alone. Anything that
// fails (no room on the disk, no folder that takes such a file) leaves the
// text in memory as it was: it costs memory, never a byte. Linux with glibc
// only; elsewhere nothing is done.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace util {

class Adossement {
public:
    // Texts smaller than this stay in memory: not worth a file.
    static constexpr std::size_t seuil = std::size_t{8} << 20;
    // Bytes backed by one step: about a hundredth of a second.
    static constexpr std::size_t pas = std::size_t{4} << 20;

    Adossement();
    ~Adossement();
    Adossement(const Adossement&) = delete;
    Adossement& operator=(const Adossement&) = delete;

    // False where this is never done (another system, a sanitizer's build).
    static bool disponible();
    // The folder of the unnamed files; by default the user's cache folder,
    // else /var/tmp, else /tmp. For the tests.
    static void set_dossier(std::string dossier);

    // Backs up to `octets` more bytes of t's whole pages; true while some
    // remain to back. A t whose buffer changed is started over.
    bool avance(const std::string& t, std::size_t octets = pas);
    // The same for all of t, by steps, on a thread of its own (a step's
    // write costs some 7 ms a megabyte on a virtual machine's disk). Until
    // `arrete` returns, t must neither change nor go: its owner calls
    // `arrete` first thing before either. Reading t meanwhile is safe.
    void avance_au_fond(const std::string& t);
    // Stops the steps on their thread, waiting for the one under way.
    void arrete();
    bool au_fond() const;
    // Before t is written from byte `pos` on: the pages from there on are
    // the process's own again, so that no write needs room on the disk.
    void avant_ecriture(const std::string& t, std::size_t pos);
    // Drops from the process's memory the backed pages touched since they
    // were backed or last dropped; they are read from the file when touched
    // again. Only pages that are still this file's are dropped.
    void relache();
    // The buffer is no longer the same: forgets it and its file.
    void oublie();
    // The same letting go for the whole pages of [debut, debut + taille),
    // whoever backed them: a pass over a whole text backed (an index, a
    // count, a write to a file) lets go of each part once read, so that the
    // text is never whole in memory, not even for a moment.
    static void relache(const char* debut, std::size_t taille);
    // Maps in one call the pages of [debut, debut + taille) about to be read
    // whole: page by page, the faults of a backed text cost some 2 µs each
    // (50 ms for 100 MB on a virtual machine), thirty times the call's.
    static void lit_bientot(const char* debut, std::size_t taille);
    // f(piece) on the pieces of t in order, each mapped in before and let go
    // of after: a pass over a backed text that never holds it whole. A piece
    // ends with a line's LF where it has one, else before a CR and before a
    // UTF-8 sequence's continuation bytes: no CR LF and no character is ever
    // split between two pieces.
    static constexpr std::size_t piece = std::size_t{16} << 20;
    template <class F> static void par_pieces(std::string_view t, F&& f) {
        for (std::size_t lu = 0; lu < t.size();) {
            std::string_view p = t.substr(lu, piece);
            if (lu + p.size() < t.size()) p = p.substr(0, coupe(t.substr(lu)));
            lit_bientot(p.data(), p.size());
            f(p);
            relache(p.data(), p.size());
            lu += p.size();
        }
    }

    // Where par_pieces cuts the first piece of t, longer than one piece.
    static std::size_t coupe(std::string_view t) {
        if (const std::size_t lf = t.substr(0, piece).rfind('\n'); lf != std::string_view::npos)
            return lf + 1;
        std::size_t n = piece;
        while (n > piece - 4 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
            --n;
        if (t[n - 1] == '\r') --n;
        return n;
    }

    // Bytes backed; while steps run on their thread, as of the last one.
    std::size_t adosses() const;

private:
    struct Fond;
    std::unique_ptr<Fond> fond_;
    int fd_ = -1;
    const char* donnees_ = nullptr; // the buffer backed, as t.data() gave it
    char* base_ = nullptr;          // its first whole page
    std::size_t fait_ = 0;          // bytes from base_ on that are backed
    std::size_t decalage_ = 0;      // where in the buffer this file begins
    bool impossible_ = false;       // this buffer cannot be backed
};

// Room for a store written in place all along (the table's rows), kept by
// an unnamed file from the start rather than backed once written: the
// system writes its pages out as it sees fit, and `relache` gives them back
// to it at once. No write into the pages may ever fail for room on the
// disk, so every byte is given its disk room (`reserve`) before it is
// written, and only on file systems that keep that room for the writes to
// come (ext4, XFS). Elsewhere, and where anything fails, no zone is made:
// its owner keeps its bytes in memory.
class ZoneFichier {
public:
    ZoneFichier() = default;
    ~ZoneFichier();
    ZoneFichier(ZoneFichier&& autre) noexcept;
    ZoneFichier& operator=(ZoneFichier&& autre) noexcept;

    // A zone of `capacite` bytes, none of them with disk room yet; empty
    // where none can be had.
    static ZoneFichier cree(std::size_t capacite);

    explicit operator bool() const { return octets_ != nullptr; }
    char* octets() const { return octets_; }
    std::size_t capacite() const { return capacite_; }
    // Disk room for the first n bytes, taken ahead by steps; false when
    // there is none: the bytes past those that have it must not be written.
    bool reserve(std::size_t n);
    // `capacite` bytes, the first ones kept, at another address if it must;
    // false leaves the zone as it was.
    bool agrandit(std::size_t capacite);
    // Drops the pages of the first n bytes from the process's memory: they
    // are read from the file when touched again.
    void relache(std::size_t n) const;

private:
    void libere();

    char* octets_ = nullptr;
    std::size_t capacite_ = 0;
    std::size_t reservee_ = 0; // bytes with disk room
    int fd_ = -1;
};

// `dans` (with room reserved for it) takes `de` by pieces, each backed by a
// file as it comes while the pages of `de` read are let go of: a large text
// moved into a larger buffer is never twice in memory. Where nothing can be
// backed, a plain copy.
void copie_adossee(std::string& dans, std::string_view de);

// A large text that no one changes any more (a clipboard text taken, which
// boxes and writes share), backed on a thread of its own for as long as it
// is held: the pointer given back is to the very same bytes.
std::shared_ptr<const std::string> partage_adosse(std::shared_ptr<const std::string> t);

} // namespace util
