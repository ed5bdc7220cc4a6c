// What a write cut short at its rename leaves beside the working files, and
// the start that removes it.
#include "noyau_en_dossier.h"

#include <QDir>
#include <algorithm>
#include <filesystem>
#include <set>

namespace {

class Restes : public NoyauEnDossier {
protected:
    // The folder's names but the folder lock's, which a start makes.
    std::set<std::string> noms() const {
        std::set<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(d.chemin()))
            r.insert(DossierTemp::programme(e.path().filename()));
        r.erase(core::nom_verrou_dossier);
        return r;
    }
};

TEST_F(Restes, LeDemarrageOteLesRestesDesTroisFichiersEtRienDAutre) {
    const std::string gros(100000, 'r');
    const char* const restes[] = {"pp_cumul.txt.AbCdEf", "pp_cumul_tmp.txt.zzzzzz",
                                  "pp_tableau.txt.QWERTY", "pp_cumul.txt.aaaaaa"};
    const char* const gardes[] = {
        "pp_cumul.txt",
        "pp_cumul_tmp.txt",
        "pp_tableau.txt",
        "pp_cumul.txt.AbCdE",   // five letters
        "pp_cumul.txt.AbCdEfG", // seven
        "pp_cumul.txt.AbC1Ef",  // a digit
        "pp_cumul.txt.AbC-Ef",  // a dash
#ifdef _WIN32
        // Windows names are UTF-8 in the program, and in another case they
        // would name the same file as "pp_cumul.txt.AbCdEf".
        "pp_cumul.txt.AbCdE\xc3\xa9", // a character beyond ASCII
        "PP_CUMUL.TXT.XyZxYz",        // another case
#else
        "pp_cumul.txt.AbCdE\xe9", // a byte beyond ASCII
        "PP_CUMUL.TXT.AbCdEf",    // another case
#endif
        "pp_cumul.txtXAbCdEf",  // no dot
        "pp_cumul.txt..AbCdE",  // two
        "xpp_cumul.txt.AbCdEf", // another name before
        "pp_cumul.AbCdEf",      // the name without its extension
        "autre.txt.AbCdEf",     // another file's
        "glanette.ini.AbCdEf",  // the settings' (not a working file)
        "pp_tableau.txt.AbCdEf.bak",
    };
    for (const char* r : restes)
        d.ecrit(r, gros);
    for (const char* g : gardes)
        d.ecrit(g, "garde");
    d.ecrit("pp_cumul.txt", "ancien");
    // Only regular files are Qt's temporary files: not a folder, nor a link
    // (whose target stays whole too). Windows makes a link only with a
    // privilege, and MinGW's library makes none: there, the folder only.
    std::filesystem::create_directory(DossierTemp::systeme(d.fichier("pp_cumul.txt.Dossie")));
    std::error_code sans_lien;
    std::filesystem::create_symlink(DossierTemp::systeme(d.fichier("autre.txt.AbCdEf")),
                                    DossierTemp::systeme(d.fichier("pp_tableau.txt.Lienxx")),
                                    sans_lien);
#ifndef _WIN32
    ASSERT_FALSE(sans_lien) << sans_lien.message();
#endif

    n.charge_fichiers();

    std::set<std::string> attendus(std::begin(gardes), std::end(gardes));
    attendus.insert("pp_cumul.txt.Dossie");
    if (!sans_lien) attendus.insert("pp_tableau.txt.Lienxx");
    EXPECT_EQ(noms(), attendus);
    for (const char* g : gardes) {
        const std::string attendu = std::string(g) == "pp_cumul.txt" ? "ancien" : "garde";
        EXPECT_EQ(d.lit(g), attendu) << g;
    }
    EXPECT_EQ(v.texte(core::Boite::cumul), "ancien");
}

// The same with other names for the three files, in another folder.
TEST_F(Restes, SelonLesNomsEnUsage) {
    const DossierTemp ailleurs;
    n.dossier_choisi = ailleurs.chemin();
    n.derive_chemins_cumul("releves.dat");
    n.derive_chemin_tableau("table");
    for (const char* r : {"releves.dat.xYzXyZ", "releves_tmp.txt.xYzXyZ", "table.xYzXyZ"})
        ailleurs.ecrit(r, "reste");
    for (const char* g : {"pp_cumul.txt.xYzXyZ", "releves.txt.xYzXyZ"})
        ailleurs.ecrit(g, "garde");
    d.ecrit("releves.dat.xYzXyZ", "garde: dans l'autre dossier");
    n.charge_fichiers();
    EXPECT_EQ(QDir(QString::fromStdString(ailleurs.chemin())).entryList(QDir::Files),
              (QStringList{"pp_cumul.txt.xYzXyZ", "releves.txt.xYzXyZ"}));
    EXPECT_EQ(d.lit("releves.dat.xYzXyZ"), "garde: dans l'autre dossier");
}

} // namespace

#if defined(__linux__) && defined(__x86_64__)
#include <csignal>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child writes the file and is killed by a real SIGKILL as it enters the
// rename: what it leaves is exactly what a kill there leaves.
bool tue_au_renommage(const std::string& chemin, const std::string& texte) {
    const pid_t enfant = fork();
    if (enfant == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        try {
            core::ecrire_fichier(chemin, texte);
        } catch (...) {
        }
        _exit(0);
    }
    int statut = 0;
    waitpid(enfant, &statut, 0);
    if (!WIFSTOPPED(statut) || ptrace(PTRACE_SETOPTIONS, enfant, nullptr,
                                      PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        kill(enfant, SIGKILL);
        waitpid(enfant, &statut, 0);
        return false;
    }
    for (;;) {
        ptrace(PTRACE_SYSCALL, enfant, nullptr, nullptr);
        waitpid(enfant, &statut, 0);
        if (WIFEXITED(statut) || WIFSIGNALED(statut)) return false;
        if (!WIFSTOPPED(statut) || WSTOPSIG(statut) != (SIGTRAP | 0x80)) continue;
        user_regs_struct r{};
        ptrace(PTRACE_GETREGS, enfant, nullptr, &r);
        const auto appel = static_cast<long>(r.orig_rax);
        if (appel == SYS_rename || appel == SYS_renameat || appel == SYS_renameat2) break;
    }
    kill(enfant, SIGKILL);
    waitpid(enfant, &statut, 0);
    return WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL;
}

TEST_F(Restes, TueAuRenommagePuisRedemarre) {
    d.ecrit("pp_cumul.txt", "ancien");
    const std::string nouveau(200000, 'n');
    if (!tue_au_renommage(n.fichier_cumul, nouveau)) GTEST_SKIP() << "ptrace refusé ici";
    // The kill left the old cumul whole and, beside it, the new text under
    // a temporary name of Qt's.
    EXPECT_EQ(d.lit("pp_cumul.txt"), "ancien");
    auto avant = noms();
    avant.erase("pp_cumul.txt");
    ASSERT_EQ(avant.size(), 1U);
    EXPECT_EQ(d.lit(*avant.begin()), nouveau);

    n.charge_fichiers();
    EXPECT_EQ(noms(), std::set<std::string>{"pp_cumul.txt"});
    EXPECT_EQ(v.texte(core::Boite::cumul), "ancien");
}

} // namespace
#endif
