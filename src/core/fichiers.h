// Whole-file reading and writing of the program's texts.
#pragma once

#include <string>
#include <string_view>

namespace core {

// True when the path names an existing file; a folder does not count.
bool fichier_existe(const std::string& chemin);
bool dossier_existe(const std::string& chemin);

// The whole file as one text, every lone CR and lone LF turned into CR LF.
// Throws Erreur("Impossible d'ouvrir le fichier …").
std::string lire_fichier(const std::string& chemin);

// Replaces the file with exactly these bytes. The write goes through a
// temporary file renamed over the target, so the file holds either the old
// text or the new one, never a part. Throws Erreur("Impossible de créer …").
void ecrire_fichier(const std::string& chemin, std::string_view texte);

} // namespace core
