/*
 * Checks, from tables of cases, how file paths are derived from a folder, the file names and the
 * path of the executable. The separator is an argument of each function, so one run covers both
 * Windows and Linux rules whatever the system. The cumul's path is joined first and the snapshot's
 * path is then derived from that result, so a change in joint reaches both.
 */
#include "chemins.h"

#include <gtest/gtest.h>

using namespace core;

struct CasAncPp {
    const char* cumul;
    const char* anc_pp;
    char sep;
};

// The name is cut at its last dot and _tmp.txt is added; a name without a dot just gains it. So
// a.b.txt gives a.b_tmp.txt, and cumul gives cumul_tmp.txt. Only a dot after the last separator
// counts, else D:\Essai.2\cumul would become D:\Essai_tmp.txt. An empty name gives _tmp.txt in its
// folder.
TEST(Chemins, FichierAncPpChangeLExtension) {
    const CasAncPp cas[] = {
        {R"(D:\Mesures\pp_cumul.txt)", R"(D:\Mesures\pp_cumul_tmp.txt)", '\\'},
        {R"(D:\Mesures\cumul)", R"(D:\Mesures\cumul_tmp.txt)", '\\'},
        {R"(D:\Mesures\a.b.txt)", R"(D:\Mesures\a.b_tmp.txt)", '\\'},
        {R"(D:\Mesures\notes.)", R"(D:\Mesures\notes_tmp.txt)", '\\'},
        {R"(D:\Essai.2\cumul)", R"(D:\Essai.2\cumul_tmp.txt)", '\\'},
        {R"(D:\Mesures\)", R"(D:\Mesures\_tmp.txt)", '\\'},
        {R"(D:cumul)", R"(D:cumul_tmp.txt)", '\\'},
        {"/mesures/pp_cumul.txt", "/mesures/pp_cumul_tmp.txt", '/'},
        {"/mesures/cumul", "/mesures/cumul_tmp.txt", '/'},
        {"/mesures/a.b.txt", "/mesures/a.b_tmp.txt", '/'},
        {"/mesures/notes.", "/mesures/notes_tmp.txt", '/'},
        {"/essai.2/cumul", "/essai.2/cumul_tmp.txt", '/'},
        {"/mesures/", "/mesures/_tmp.txt", '/'},
        // On Linux ":" is an ordinary character of a name.
        {"/m/a.b:c", "/m/a_tmp.txt", '/'},
    };
    for (const auto& c : cas)
        EXPECT_EQ(chemin_anc_pp(c.cumul, c.sep), c.anc_pp) << c.cumul;
}

struct CasChemins {
    const char* dossier;
    const char* nom_cumul;
    const char* nom_tableau;
    const char* cumul;
    const char* anc_pp;
    const char* tableau;
    char sep;
};

TEST(Chemins, JointDossierEtNoms) {
    const CasChemins cas[] = {
        {R"(C:\Outils)", "pp_cumul.txt", "pp_tableau.txt", R"(C:\Outils\pp_cumul.txt)",
         R"(C:\Outils\pp_cumul_tmp.txt)", R"(C:\Outils\pp_tableau.txt)", '\\'},
        {R"(D:\Mesures\)", "pp_cumul.txt", "pp_tableau.txt", R"(D:\Mesures\\pp_cumul.txt)",
         R"(D:\Mesures\\pp_cumul_tmp.txt)", R"(D:\Mesures\\pp_tableau.txt)", '\\'},
        {R"(E:\)", "pp_cumul.txt", "pp_tableau.txt", R"(E:\\pp_cumul.txt)",
         R"(E:\\pp_cumul_tmp.txt)", R"(E:\\pp_tableau.txt)", '\\'},
        {R"(D:\Mesures)", R"(sous\cumul.txt)", "t", R"(D:\Mesures\sous\cumul.txt)",
         R"(D:\Mesures\sous\cumul_tmp.txt)", R"(D:\Mesures\t)", '\\'},
        {"/opt/outils", "pp_cumul.txt", "pp_tableau.txt", "/opt/outils/pp_cumul.txt",
         "/opt/outils/pp_cumul_tmp.txt", "/opt/outils/pp_tableau.txt", '/'},
        {"/mesures/", "pp_cumul.txt", "pp_tableau.txt", "/mesures//pp_cumul.txt",
         "/mesures//pp_cumul_tmp.txt", "/mesures//pp_tableau.txt", '/'},
        {"/", "pp_cumul.txt", "pp_tableau.txt", "//pp_cumul.txt", "//pp_cumul_tmp.txt",
         "//pp_tableau.txt", '/'},
        {"/mesures", "sous/cumul.txt", "t", "/mesures/sous/cumul.txt",
         "/mesures/sous/cumul_tmp.txt", "/mesures/t", '/'},
    };
    for (const auto& c : cas) {
        const std::string cumul = joint(c.dossier, c.nom_cumul, c.sep);
        EXPECT_EQ(cumul, c.cumul);
        EXPECT_EQ(chemin_anc_pp(cumul, c.sep), c.anc_pp);
        EXPECT_EQ(joint(c.dossier, c.nom_tableau, c.sep), c.tableau);
    }
}

TEST(Chemins, CheminsDeLExecutable) {
    struct Cas {
        const char* exe;
        const char* dossier;
        const char* param;
        const char* nom;
        char sep;
    };
    const Cas cas[] = {
        {R"(D:\Outils\collecte.exe)", R"(D:\Outils)", R"(D:\Outils\collecte.ini)", "collecte.exe",
         '\\'},
        {R"(C:\glanette.exe)", R"(C:\)", R"(C:\glanette.ini)", "glanette.exe", '\\'},
        {R"(D:\v.2\glanette)", R"(D:\v.2)", R"(D:\v.2\glanette.ini)", "glanette", '\\'},
        {"/opt/outils/glanette", "/opt/outils", "/opt/outils/glanette.ini", "glanette", '/'},
        {"/opt/v.2/glanette", "/opt/v.2", "/opt/v.2/glanette.ini", "glanette", '/'},
        {"/opt/a.b.exe", "/opt", "/opt/a.b.ini", "a.b.exe", '/'},
        {"/glanette", "/", "/glanette.ini", "glanette", '/'},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(dossier_de(c.exe, c.sep), c.dossier) << c.exe;
        EXPECT_EQ(chemin_param(c.exe, c.sep), c.param) << c.exe;
        EXPECT_EQ(nom_de(c.exe, c.sep), c.nom) << c.exe;
    }
}
