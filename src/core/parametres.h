// The settings file: lines "key = value", read once at start and written
// once at close.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

using LignesParam = std::vector<std::string>;

// The lines of a settings file: a line ends at CR LF, a lone CR or a lone LF.
LignesParam lignes_param(std::string_view contenu);

// The value after the first "=" of the first line whose text before that "="
// is the key and one space (letter case aside), trimmed of spaces; the
// default when there is none or it is empty.
std::string lit_param(const LignesParam& l, std::string_view cle, std::string_view defaut);

// A file name, or a piece of one: as lit_param, but a value holding
// a NUL byte gives the default. The system would cut the name at the NUL and
// the program would write a file named by the bytes before it.
std::string lit_nom(const LignesParam& l, std::string_view cle, std::string_view defaut);

// A folder, which lit_param would trim, though a folder's name may end with a
// space. The value as written (all but the one space after "=") when that
// folder exists; else the trimmed value when that folder exists (a file
// edited by hand); else the default, as for a folder that no longer exists
// or a value holding a NUL. The file keeps its layout, which older versions
// read trimmed. On Windows, where no name ends with a space, the trimmed
// value only.
std::string lit_dossier(const LignesParam& l, std::string_view cle, std::string_view defaut);

// True only for the exact text "true" (the value, or the default if empty).
bool lit_booleen(const LignesParam& l, std::string_view cle, std::string_view defaut);

// The value as a whole number, the default when empty. Throws Erreur
// ("'…' n'est pas une valeur entière correcte") for any other text.
int lit_entier(const LignesParam& l, std::string_view cle, int defaut);

// Appends "key = text".
void ecrit_chaine(LignesParam& l, std::string_view cle, std::string_view texte);

// The file's text: every line followed by CR LF.
std::string texte_param(const LignesParam& l);

} // namespace core
