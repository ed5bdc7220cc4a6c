// The append record beside a file, as the tests of a cut append need it.
#pragma once

#include <fstream>
#include <string>
#include <sys/stat.h>

inline ino_t inode(const std::string& chemin) {
    struct stat s {};
    return ::stat(chemin.c_str(), &s) == 0 ? s.st_ino : 0;
}

// The record beside a file as it stands while its end is being written,
// between the size before and the size after: a kill or a power loss then
// leaves it so (once the new end is synced, it is emptied).
inline void journal_pendant(const std::string& fichier, std::size_t avant, std::size_t apres) {
    std::ofstream(fichier + ".ajout", std::ios::binary)
        << "glanette-ajout 1 " << inode(fichier) << ' ' << avant << ' ' << apres << '\n';
}
