// Whole-file reading and writing of the program's texts.
//
// A path is the system's bytes, in whatever encoding the folders' names
// have. A path holding a NUL byte names no file (the system would read it
// only up to the NUL): it is never found, read nor written.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

class QFile;
class QFileDevice;

namespace core {

// True when the path names an existing file; a folder does not count.
bool fichier_existe(const std::string& chemin);
bool dossier_existe(const std::string& chemin);

// What tells two states of a file apart without reading it: its size, its
// modification time to the nanosecond, and which file the name leads to (a
// file saved by renaming another over it is another one, whatever its date).
struct EtatFichier {
    std::int64_t taille = 0;
    std::int64_t date_ns = 0;
    std::uint64_t identite = 0; // the inode; 0 where the system gives none
    bool operator==(const EtatFichier&) const = default;
};
// Nothing when the file does not exist (a folder does not count).
std::optional<EtatFichier> etat_fichier(const std::string& chemin);
// The same for a file already open.
std::optional<EtatFichier> etat_ouvert(QFileDevice& f);

// Writes every byte of `octets` at f's position, or false at the first write
// that fails (a full disk). By pieces: a text backed by a file of its own
// (util::Adossement) is then never whole in memory.
bool ecrit_tout(QFileDevice& f, std::string_view octets);

// The whole file as one text, every lone CR and lone LF turned into CR LF.
// Throws Erreur("Impossible d'ouvrir le fichier …").
std::string lire_fichier(const std::string& chemin);

// A path as Qt is handed it. Qt holds a path as text and gives the system
// its UTF-8 bytes: a NUL would cut the path there, and bytes that are not
// UTF-8 (a folder named in Latin-1) would come back as other bytes, U+FFFD.
// On Linux such a folder is reached through its descriptor under
// /proc/self/fd, so that Qt only sees the file's own name, which the program
// made and which is text. A path that still cannot be told to Qt exactly
// names nothing: empty. Kept while the file is opened.
class NomQt {
public:
    explicit NomQt(const std::string& chemin);
    ~NomQt();
    NomQt(const NomQt&) = delete;
    NomQt& operator=(const NomQt&) = delete;
    const QString& qt() const { return nom_; }

private:
    QString nom_;
    int dossier_ = -1;
};

// A file read a piece at a time, up to the size it had when opened (what is
// appended afterwards is not read). Each piece but the last ends after a LF,
// and has its line breaks mended as lire_fichier mends them: the pieces end
// to end are the text lire_fichier gives.
class LecteurParMorceaux {
public:
    // Reads from byte `debut` (a line start) up to byte `limite` at most.
    // Throws Erreur("Impossible d'ouvrir le fichier …").
    explicit LecteurParMorceaux(const std::string& chemin,
                                std::int64_t limite = std::numeric_limits<std::int64_t>::max(),
                                std::int64_t debut = 0);
    ~LecteurParMorceaux();
    LecteurParMorceaux(const LecteurParMorceaux&) = delete;
    LecteurParMorceaux& operator=(const LecteurParMorceaux&) = delete;

    // The file's state when it was opened; its size, or the limit, is what
    // is read.
    const EtatFichier& etat() const { return etat_; }
    std::int64_t lus() const { return lus_; }
    // The next piece, of about `octets` bytes (more for a longer line);
    // nothing once everything is read. Throws Erreur on a read failure.
    std::optional<std::string> suivant(std::size_t octets = std::size_t{16} << 20);

private:
    std::string chemin_;
    std::unique_ptr<QFile> f_;
    EtatFichier etat_;
    std::int64_t taille_ = 0, lus_ = 0;
    std::string reste_; // the start of a line whose end is not read yet
    bool fini_ = false;
};

// A file that another program may be writing (an editor saving it), read
// whole only when it stayed the same across the read: its state before and
// after, its name still leading to it, and its first and last bytes read
// again alike. `texte` has its line breaks mended as lire_fichier mends
// them; `octets` is the file's own size.
struct LectureStable {
    std::string texte;
    EtatFichier etat;
    std::size_t octets = 0;
};
// Nothing when the file changed during the read, or is gone. Throws
// Erreur("Impossible d'ouvrir le fichier …") when it cannot be read.
std::optional<LectureStable> lire_stable(const std::string& chemin);

// The file's last n bytes at most, as they are. Empty when it cannot be read.
std::string lire_fin(const std::string& chemin, std::size_t n);

// Replaces the file with exactly these bytes. The write goes through a
// temporary file renamed over the target, so the file holds either the old
// text or the new one, never a part; where no temporary file can be made
// beside it (a folder that lets its files be written but none be created),
// the file is written in place. The rename is on disk, folder included,
// before it returns. Throws Erreur("Impossible de créer …").
void ecrire_fichier(const std::string& chemin, std::string_view texte);
// The same, only over the file in the state `attendu` (nothing: no file at
// all), checked just before the rename: a file another program saved
// meanwhile is never written over. False, with nothing written, when the
// file is found otherwise.
[[nodiscard]] bool ecrire_fichier_si(const std::string& chemin, std::string_view texte,
                                     const std::optional<EtatFichier>& attendu);

// Puts on disk the folder's list of names, so that a power loss cannot undo
// a rename already reported done. False when the system reports it could
// not, or the folder is gone; a folder this process may not list, or a file
// system that does not sync folders, counts as done: nothing more can be
// done for it.
bool synchronise_dossier(const std::string& chemin_fichier);

// Removes beside the file what an earlier write cut short between its
// temporary file and the rename left there: regular files named like the
// file with "." and six letters (QSaveFile's temporary names for it). Any
// other name stays. Nothing is reported: a leftover only takes room.
void supprime_restes(const std::string& chemin_fichier);

} // namespace core
