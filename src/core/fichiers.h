// Whole-file reading and writing of the program's texts.
//
// A path is the system's bytes, in whatever encoding the folders' names
// have. A path holding a NUL byte names no file (the system would read it
// only up to the NUL): it is never found, read nor written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// True when the path names an existing file; a folder does not count.
bool fichier_existe(const std::string& chemin);
bool dossier_existe(const std::string& chemin);

// What tells two states of a file apart without reading it: its size and
// its modification time to the nanosecond.
struct EtatFichier {
    std::int64_t taille = 0;
    std::int64_t date_ns = 0;
    bool operator==(const EtatFichier&) const = default;
};
// Nothing when the file does not exist (a folder does not count).
std::optional<EtatFichier> etat_fichier(const std::string& chemin);

// The whole file as one text, every lone CR and lone LF turned into CR LF.
// Throws Erreur("Impossible d'ouvrir le fichier …").
std::string lire_fichier(const std::string& chemin);

// The file's last n bytes at most, as they are. Empty when it cannot be read.
std::string lire_fin(const std::string& chemin, std::size_t n);

// Replaces the file with exactly these bytes. The write goes through a
// temporary file renamed over the target, so the file holds either the old
// text or the new one, never a part; where no temporary file can be made
// beside it (a folder that lets its files be written but none be created),
// the file is written in place. The rename is on disk, folder included,
// before it returns. Throws Erreur("Impossible de créer …").
void ecrire_fichier(const std::string& chemin, std::string_view texte);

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
