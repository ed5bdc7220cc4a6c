// A rename reported done is on disk, the folder's list of names included:
// the folder is synced after the rename. This program stands in for the C
// library's fsync (the core's static code calls this one) and notes, at each
// sync of a folder, which folder it is and what the written file holds then.
#include "dossier_temp.h"
#include "erreur.h"
#include "fichiers.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

struct Synchro {
    std::string dossier;
    std::string contenu; // the observed file's bytes at that moment
};
std::vector<Synchro> synchros;
std::string observe;

} // namespace

extern "C" int fsync(int fd) {
    struct stat s {};
    if (::fstat(fd, &s) == 0 && S_ISDIR(s.st_mode)) {
        char lien[4096];
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(proc.c_str(), lien, sizeof lien);
        std::ifstream f(observe, std::ios::binary);
        synchros.push_back({std::string(lien, n > 0 ? static_cast<std::size_t>(n) : 0),
                            std::string(std::istreambuf_iterator<char>(f), {})});
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

TEST(Durabilite, LeDossierEstSynchroniseApresLeRenommage) {
    DossierTemp d;
    struct Cas {
        const char* dossier;
        const char* ancien; // nullptr: no file before
        std::string nouveau;
    };
    const Cas cas[] = {
        {"neuf", nullptr, "premier\r\n"},
        {"remplace", "ancien\r\n", "nouveau\r\n"},
        {"vide", "ancien", ""},
        {"gros", "a", std::string(300000, 'g')},
        {"d\xe9j\xe0", "ancien", "pas en UTF-8\r\n"},
    };
    for (const Cas& c : cas) {
        const std::string dossier = d.fichier(c.dossier);
        std::filesystem::create_directory(dossier);
        observe = dossier + "/pp_cumul.txt";
        if (c.ancien) std::ofstream(observe, std::ios::binary) << c.ancien;
        synchros.clear();
        core::ecrire_fichier(observe, c.nouveau);
        ASSERT_EQ(synchros.size(), 1U) << c.dossier;
        EXPECT_EQ(synchros[0].dossier, dossier) << c.dossier;
        EXPECT_EQ(synchros[0].contenu, c.nouveau) << c.dossier;
    }
}

TEST(Durabilite, SynchroniserUnDossier) {
    DossierTemp d;
    const std::pair<std::string, bool> cas[] = {
        {d.fichier("f.txt"), true},
        {d.fichier("absent/f.txt"), false},
        {d.fichier(std::string("f\0.txt", 6)), false},
    };
    for (const auto& [chemin, attendu] : cas) {
        synchros.clear();
        EXPECT_EQ(core::synchronise_dossier(chemin), attendu);
        EXPECT_EQ(synchros.size(), attendu ? 1U : 0U);
    }
}

} // namespace
