// Whole-file reading and writing of the program's texts.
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
// the file is written in place. Throws Erreur("Impossible de créer …").
void ecrire_fichier(const std::string& chemin, std::string_view texte);

} // namespace core
