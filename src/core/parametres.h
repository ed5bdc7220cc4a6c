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
