#include "dossier_temp.h"
#include "erreur.h"
#include "parametres.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

using namespace core;

TEST(Parametres, LignesCoupeesACrLfCrOuLf) {
    EXPECT_EQ(lignes_param("a = 1\r\nb = 2\rc = 3\nd = 4"),
              (LignesParam{"a = 1", "b = 2", "c = 3", "d = 4"}));
    EXPECT_EQ(lignes_param("a = 1\r\n"), LignesParam{"a = 1"});
    EXPECT_TRUE(lignes_param("").empty());
}

TEST(Parametres, RechercheDUneCle) {
    struct Cas {
        LignesParam lignes;
        const char* attendu;
    };
    const Cas cas[] = {
        {{"CheckBox_date = false"}, "false"},
        {{"checkbox_date = false"}, "false"},
        {{"CHECKBOX_DATE =false  "}, "false"},
        // The key must be followed by exactly one space, then "=".
        {{"CheckBox_date=false"}, "défaut"},
        {{"CheckBox_date  = false"}, "défaut"},
        {{" CheckBox_date = false"}, "défaut"},
        {{"CheckBox_dat = false"}, "défaut"},
        // Lines without "=" are skipped; the first match wins.
        {{"CheckBox_date", "CheckBox_date = a", "CheckBox_date = b"}, "a"},
        {{"CheckBox_date = a=b"}, "a=b"},
        // Only spaces are trimmed; an empty value gives the default.
        {{"CheckBox_date =    x y   "}, "x y"},
        {{"CheckBox_date = \tx\t"}, "\tx\t"},
        {{"CheckBox_date =    "}, "défaut"},
        {{"CheckBox_date = "}, "défaut"},
        {{}, "défaut"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(lit_param(c.lignes, "CheckBox_date", "défaut"), c.attendu)
            << (c.lignes.empty() ? "" : c.lignes.front());
}

TEST(Parametres, BooleensSeulementPourTrueExact) {
    const std::pair<const char*, bool> cas[] = {
        {"CheckBox_date = true", true},  {"CheckBox_date = TRUE", false},
        {"CheckBox_date = True", false}, {"CheckBox_date = 1", false},
        {"CheckBox_date = yes", false},  {"CheckBox_date = ", true},
        {"CheckBox_date=false", true},   {"CheckBox_date = false", false},
    };
    for (const auto& [ligne, attendu] : cas)
        EXPECT_EQ(lit_booleen({ligne}, "CheckBox_date", "true"), attendu) << ligne;
}

TEST(Parametres, EntiersEtValeursIncorrectes) {
    const std::pair<const char*, int> bons[] = {
        {"RadioGroup_specif = 1", 1},  {"RadioGroup_specif = -3", -3},
        {"RadioGroup_specif = +7", 7}, {"RadioGroup_specif = 007", 7},
        {"RadioGroup_specif = ", 0},
    };
    for (const auto& [ligne, attendu] : bons)
        EXPECT_EQ(lit_entier({ligne}, "RadioGroup_specif", 0), attendu) << ligne;

    for (const char* valeur : {"un", "1.5", "+-1", "-", "+", "1 2", "0x10", "99999999999"}) {
        try {
            lit_entier({std::string("RadioGroup_specif =  ") + valeur + " "}, "RadioGroup_specif",
                       0);
            ADD_FAILURE() << valeur;
        } catch (const Erreur& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("'") + valeur + "' n'est pas une valeur entière correcte");
        }
    }
}

TEST(Parametres, EcritureEnLignesCrLf) {
    LignesParam l;
    ecrit_chaine(l, "Edit_Nom_Prefixe", " a b ");
    ecrit_chaine(l, "dossier_choisi", "");
    EXPECT_EQ(texte_param(l), "Edit_Nom_Prefixe =  a b \r\ndossier_choisi = \r\n");
}

// A name with a NUL would make the program write a file named by the bytes
// before it: such a value counts as none.
TEST(Parametres, NomAvecNulDonneLeDefaut) {
    const std::pair<std::string, const char*> cas[] = {
        {std::string("Edit_nom_cumul = a\0b.txt", 24), "pp_cumul.txt"},
        {std::string("Edit_nom_cumul = a.txt\0", 23), "pp_cumul.txt"},
        {std::string("Edit_nom_cumul = \0", 18), "pp_cumul.txt"},
        {std::string("Edit_nom_cumul =  \0  ", 21), "pp_cumul.txt"},
        {"Edit_nom_cumul =  a b.txt ", "a b.txt"},
        {"Edit_nom_cumul = ", "pp_cumul.txt"},
        {"autre = a", "pp_cumul.txt"},
    };
    for (const auto& [ligne, attendu] : cas)
        EXPECT_EQ(lit_nom({ligne}, "Edit_nom_cumul", "pp_cumul.txt"), attendu) << ligne.size();
}

// A folder's name may end with a space, which the trimmed value loses. No
// Windows name ends with a space: there the value's spaces are never the
// folder's (and paths are UTF-8).
TEST(Parametres, DossierGardeSesEspacesQuandIlExiste) {
    DossierTemp d;
    const auto f = [&](const char* nom) { return d.fichier(nom); };
    const std::string defaut = "/défaut";
    std::vector<std::pair<std::string, std::string>> cas = {
        {" " + f("x"), f("x")},
        // Spaces that no folder has: a file edited by hand.
        {" " + f("z "), f("z")},
        {"    " + f("z") + "   ", f("z")},
        {f("z"), f("z")},
        // No such folder, with or without the spaces.
        {" " + f("absent "), defaut},
        {" " + f("x") + std::string("\0", 1), defaut},
        {" ", defaut},
        {"", defaut},
    };
#ifdef _WIN32
    const char* const dossiers[] = {"x", "y", "z", "\xc3\xa9t\xc3\xa9"};
    cas.insert(cas.end(), {{" " + f("x "), f("x")},
                           {" " + f("y  "), f("y")},
                           {" " + f("y "), f("y")},
                           {" " + f("\xc3\xa9t\xc3\xa9 "), f("\xc3\xa9t\xc3\xa9")}});
    const char* const relus[] = {"x", "\xc3\xa9t\xc3\xa9"};
#else
    const char* const dossiers[] = {"x", "x ", "y  ", "z", "\xe9t\xe9 "};
    cas.insert(cas.end(), {{" " + f("x "), f("x ")},
                           {" " + f("y  "), f("y  ")},
                           {" " + f("\xe9t\xe9 "), f("\xe9t\xe9 ")},
                           {" " + f("y "), defaut}}); // "y  " only
    const char* const relus[] = {"x ", "y  ", "x", "\xe9t\xe9 "};
#endif
    for (const char* nom : dossiers)
        std::filesystem::create_directory(DossierTemp::systeme(f(nom)));
    for (const auto& [valeur, attendu] : cas)
        EXPECT_EQ(lit_dossier({"dossier_choisi =" + valeur}, "dossier_choisi", defaut), attendu)
            << valeur;
    EXPECT_EQ(lit_dossier({"autre = " + d.fichier("x")}, "dossier_choisi", defaut), defaut);

    // Written by the program, read back as it was.
    for (const char* nom : relus) {
        LignesParam l;
        ecrit_chaine(l, "dossier_choisi", f(nom));
        EXPECT_EQ(lit_dossier(lignes_param(texte_param(l)), "dossier_choisi", defaut), f(nom));
    }
}
