// Joining the working folder with the file names, and the derived paths.
// Pure text rules: nothing here looks at the disk.
#pragma once

#include <string>
#include <string_view>

namespace core {

#ifdef _WIN32
inline constexpr char separateur = '\\';
#else
inline constexpr char separateur = '/';
#endif

// Folder, one separator, name; nothing else changes (a folder that already
// ends with the separator gives a doubled one, which the system reads as one).
std::string joint(std::string_view dossier, std::string_view nom, char sep = separateur);

// Replaces the extension of a path's last component with `ext`, or appends
// `ext` when that component has no ".". With "\" as separator a ":" also
// ends a component, as after a drive letter.
std::string change_extension(std::string_view chemin, std::string_view ext, char sep = separateur);

// The snapshot file beside the cumul file: its extension becomes "_tmp.txt".
std::string chemin_anc_pp(std::string_view fichier_cumul, char sep = separateur);

// The settings file beside the executable, named like it with ".ini".
std::string chemin_param(std::string_view executable, char sep = separateur);

// The executable's folder: its path cut before the last separator, without a
// trailing separator except for a root ("/" or a drive root such as "C:\").
std::string dossier_de(std::string_view executable, char sep = separateur);

// The last component of a path: the text after the last separator (or ":").
std::string nom_de(std::string_view chemin, char sep = separateur);

} // namespace core
