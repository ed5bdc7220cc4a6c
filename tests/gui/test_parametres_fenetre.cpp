/*
 * Checks the settings file glanette.ini through whole runs of the window: what a start makes of
 * its values, and what a close writes back. A test usually writes the file, calls demarre, which
 * reads it in FormCreate, then calls FormClose, which rewrites it. The temporary folder lasts for
 * the whole test, so a second demarre finds what the previous run left. Faulty values are expected
 * to give a default or a bounded value without stopping the start.
 */
#include "bureau_qt.h"
#include "bureau_script.h"
#include "dossier_temp.h"
#include "tform1.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// The folder outlives the windows, which demarre replaces. Each demarre also renews b, so script
// answers and clipboard text must be set after it, and errors recorded by the previous window are
// gone.
class Parametres : public ::testing::Test {
protected:
    DossierTemp d;
    std::unique_ptr<TForm1> f;
    BureauScript* b = nullptr;

    // A window started from an executable in the temporary folder.
    void demarre() {
        // The new window is built before the assignment destroys the old one, and with it the old
        // script.
        f = std::make_unique<TForm1>(cree_bureau_qt);
        f->Timer1->stop();
        auto script = std::make_unique<BureauScript>();
        b = script.get();
        f->remplace_bureau(std::move(script));
        // Must precede FormCreate: the settings file takes its folder and base name from this
        // path.
        f->chemin_executable = d.fichier("glanette");
        f->FormCreate();
    }
    std::string ini() const { return d.lit("glanette.ini"); }
};

// The seven lines are compared whole, so their order, the spaces around the equals sign and the
// CRLF endings are all fixed.
TEST_F(Parametres, SansFichierLesDefautsPuisSeptLignes) {
    demarre();
    EXPECT_EQ(f->fichier_param, d.fichier("glanette.ini"));
    EXPECT_EQ(f->Edit_Nom_Prefixe->text(), "SCAN");
    EXPECT_TRUE(f->CheckBox_date->isChecked());
    EXPECT_EQ(f->specif_index(), core::specif_scan);
    EXPECT_TRUE(f->CheckBox_af_mini->isChecked());
    // The SCAN build at start wrote the table of the empty cumul.
    EXPECT_EQ(d.lit("pp_tableau.txt").substr(0, 10), "Timestamp\t");
    ASSERT_TRUE(f->FormClose());
    EXPECT_EQ(ini(), "dossier_choisi = " + d.chemin() +
                         "\r\nEdit_Nom_Prefixe = SCAN\r\nCheckBox_date = true\r\n"
                         "RadioGroup_specif = 0\r\nEdit_nom_cumul = pp_cumul.txt\r\n"
                         "Edit_nom_tableau = pp_tableau.txt\r\nCheckBox_af_mini = true\r\n");
}

TEST_F(Parametres, AllerRetour) {
    DossierTemp ailleurs;
    demarre();
    b->reponses_dossier = {ailleurs.chemin()};
    f->SpeedButton1->click();
    f->Edit_Nom_Prefixe->setText(" P ");
    f->CheckBox_date->setChecked(false);
    f->set_specif_index(core::specif_aucune);
    f->Edit_nom_cumul->setText(" c.txt ");
    f->Edit_nom_tableau->setText("t.txt");
    f->CheckBox_af_mini->setChecked(false);
    ASSERT_TRUE(f->FormClose());
    // Values are written as typed: one space belongs to the separator, the next to the value.
    // Trimming happens on reading, which is why the next start shows P.
    EXPECT_NE(ini().find("Edit_Nom_Prefixe =  P \r\n"), std::string::npos);

    demarre();
    EXPECT_EQ(f->noyau().dossier_choisi, ailleurs.chemin());
    EXPECT_EQ(f->Edit_Nom_Prefixe->text(), "P");
    EXPECT_FALSE(f->CheckBox_date->isChecked());
    EXPECT_EQ(f->specif_index(), core::specif_aucune);
    EXPECT_EQ(f->Edit_nom_cumul->text(), "c.txt");
    // The path is built from the trimmed name, in the folder chosen before the close.
    EXPECT_EQ(f->noyau().fichier_cumul, ailleurs.fichier("c.txt"));
    EXPECT_EQ(f->noyau().fichier_tableau, ailleurs.fichier("t.txt"));
    EXPECT_FALSE(f->CheckBox_af_mini->isChecked());
    // The full display stays: the snapshot box is shown.
    EXPECT_FALSE(f->Memo_anc_pp->isHidden());
    EXPECT_TRUE(b->erreurs.empty());
}

TEST_F(Parametres, SpecificiteHorsLimitesOuIncorrecte) {
    struct Cas {
        const char* valeur;
        int index;
        const char* reecrit;
        const char* erreur;
    };
    // Numbers are brought into the range -1 to 1: 7 becomes 1 and -3 becomes -1, without an error.
    // A text that is not a number gives the default 0 and one error message.
    const Cas cas[] = {
        {"1", 1, "1", nullptr},
        {"7", 1, "1", nullptr},
        {"-3", -1, "-1", nullptr},
        {"deux", 0, "0", "'deux' n'est pas une valeur entière correcte."},
    };
    for (const auto& c : cas) {
        // The name key appears twice and the first one wins, so cumul.txt is loaded. The unknown
        // key is ignored, and neither it nor the duplicate survives the rewrite at close.
        d.ecrit("glanette.ini", std::string("RadioGroup_specif = ") + c.valeur +
                                    "\r\nEdit_nom_cumul = cumul.txt\r\ncouleur = bleu\r\n"
                                    "Edit_nom_cumul = autre.txt\r\n");
        d.ecrit("cumul.txt", "déjà là");
        demarre();
        EXPECT_EQ(f->specif_index(), c.index) << c.valeur;
        if (c.erreur)
            EXPECT_EQ(b->erreurs, std::vector<std::string>{c.erreur});
        else
            EXPECT_TRUE(b->erreurs.empty());
        // The start went on: paths derived and files loaded.
        EXPECT_EQ(f->noyau().fichier_cumul, d.fichier("cumul.txt"));
        EXPECT_EQ(f->texte(core::Boite::cumul), "déjà là");
        ASSERT_TRUE(f->FormClose());
        const std::string ecrit = ini();
        EXPECT_NE(ecrit.find(std::string("RadioGroup_specif = ") + c.reecrit + "\r\n"),
                  std::string::npos)
            << ecrit;
        EXPECT_EQ(ecrit.find("couleur"), std::string::npos);
        EXPECT_EQ(ecrit.find("autre.txt"), std::string::npos);
    }
}

// With index -1 no table layout is set up: the column title stays empty and no table file is
// written, unlike a SCAN start. Both buttons stay visible even though the file turns
// CheckBox_af_mini off.
TEST_F(Parametres, SansSpecificiteRienNEstApplique) {
    d.ecrit("glanette.ini", "RadioGroup_specif = -3\r\nCheckBox_af_mini = false\r\n");
    demarre();
    EXPECT_EQ(f->noyau().colonnes.titre, "");
    EXPECT_EQ(f->ButtonEffacerTout->text().size(), 65);
    EXPECT_FALSE(f->SpeedButton_cumul->isHidden());
    EXPECT_FALSE(f->SpeedButton_tableau->isHidden());
    EXPECT_EQ(d.lit("pp_tableau.txt"), "<absent>");
}

TEST_F(Parametres, DossierDisparuEtValeursVides) {
    // A folder that does not exist gives way to the program's own, and a prefix of spaces counts
    // as empty. TRUE in capitals does not read as true; since the default is checked, the
    // unchecked box shows that the value was read.
    d.ecrit("glanette.ini", "dossier_choisi = /nulle/part\r\nEdit_Nom_Prefixe =    \r\n"
                            "CheckBox_date = TRUE\r\nEdit_nom_cumul =    relevés.txt   \r\n");
    demarre();
    EXPECT_EQ(f->noyau().dossier_choisi, d.chemin());
    EXPECT_EQ(f->Edit_Nom_Prefixe->text(), "SCAN");
    EXPECT_FALSE(f->CheckBox_date->isChecked());
    EXPECT_EQ(f->Edit_nom_cumul->text(), "relevés.txt");
}

// A name holding a NUL would have the files written under the bytes before
// it: the window takes the default name instead.
TEST_F(Parametres, NomsAvecNulPrennentLeDefaut) {
    struct Cas {
        std::string ligne;
        // A pointer to member lets one loop check a different edit box in each case.
        QLineEdit* TForm1::*edit;
        const char* defaut;
        const char* tronque; // the file the bytes before the NUL would name
    };
    // The lengths are explicit because building a string from a plain literal would stop at the
    // NUL. The first is 17 bytes up to the value, then a, the NUL and b.txt: 24. Changing a
    // literal means recounting.
    const Cas cas[] = {
        {std::string("Edit_nom_cumul = a\0b.txt", 24), &TForm1::Edit_nom_cumul, "pp_cumul.txt",
         "a"},
        {std::string("Edit_nom_tableau = t\0.txt", 25), &TForm1::Edit_nom_tableau, "pp_tableau.txt",
         "t"},
        {std::string("Edit_Nom_Prefixe = P\0Q", 22), &TForm1::Edit_Nom_Prefixe, "SCAN", "P"},
    };
    for (const Cas& c : cas) {
        d.ecrit("glanette.ini", c.ligne + "\r\n");
        demarre();
        EXPECT_EQ(((*f).*(c.edit))->text(), QString::fromLatin1(c.defaut)) << c.tronque;
        b->presse_papier = "pris";
        f->Timer1Timer();
        // The folder is shared by the three passes, so a later one starts with the cumul already
        // there; only its first bytes are compared.
        EXPECT_EQ(d.lit("pp_cumul.txt").substr(0, 4), "pris") << c.tronque;
        EXPECT_EQ(d.lit("pp_tableau.txt").substr(0, 10), "Timestamp\t") << c.tronque;
        EXPECT_EQ(d.lit(c.tronque), "<absent>");
        EXPECT_TRUE(b->erreurs.empty()) << c.tronque;
        ASSERT_TRUE(f->FormClose());
        EXPECT_EQ(ini().find('\0'), std::string::npos);
    }
}

// The working folder comes back as it was chosen: a name that is not UTF-8
// (Linux names are bytes) and a name ending with spaces, which the settings'
// trimmed values would lose. On Windows, whose names are UTF-8 to the
// program and never end with a space, names the code page cannot hold.
TEST_F(Parametres, DossierRelu) {
#ifdef _WIN32
    // The literals are split after \xa9 because a hex escape takes in every hex digit that
    // follows, and the e of "es" is one.
    const char* const noms[] = {"\xce\xa9mega",
                                "donn\xc3\xa9"
                                "es \xe2\x86\x92 \xe6\xbc\xa2",
                                "fin"};
#else
    // "fin " and "fin" are two different folders here, so a lost trailing space would show.
    const char* const noms[] = {"donn\xe9"
                                "es",
                                "fin ", "d\xe9j\xe0  ", "fin"};
#endif
    for (const char* nom : noms) {
        const std::string dossier = d.fichier(nom);
        // The folder must exist before the start, or the window would fall back to the program's
        // folder.
        std::filesystem::create_directory(DossierTemp::systeme(dossier));
        d.ecrit("glanette.ini", "dossier_choisi = " + dossier + "\r\nRadioGroup_specif = 0\r\n");
        demarre();
        EXPECT_EQ(f->noyau().dossier_choisi, dossier) << nom;
        EXPECT_EQ(f->noyau().fichier_cumul, dossier + DossierTemp::separateur + "pp_cumul.txt")
            << nom;
        // The clipboard text is the folder's name itself, so bytes that are not UTF-8 are also
        // checked on their way into the cumul file and back into its box.
        b->presse_papier = nom;
        f->Timer1Timer();
        std::ifstream cumul(
            DossierTemp::systeme(dossier + DossierTemp::separateur + "pp_cumul.txt"),
            std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cumul), {}), nom);
        EXPECT_TRUE(b->erreurs.empty()) << nom;
        ASSERT_TRUE(f->FormClose());
        // Compared up to the CRLF, so trailing spaces in the name count.
        EXPECT_EQ(ini().substr(0, ini().find("\r\n")), "dossier_choisi = " + dossier) << nom;
        // And again from the file just written.
        demarre();
        EXPECT_EQ(f->noyau().dossier_choisi, dossier) << nom;
        EXPECT_EQ(f->texte(core::Boite::cumul), nom);
    }
}

TEST_F(Parametres, FermetureImpossibleGardeLaFenetreOuverte) {
    demarre();
    f->show();
    // A folder under the settings file's name makes the file impossible to create. The close is
    // then refused with a single error and the window stays visible.
    QDir().mkpath(QString::fromStdString(d.fichier("glanette.ini")));
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(b->erreurs, std::vector<std::string>{"Impossible de créer le fichier " +
                                                   d.fichier("glanette.ini") + "."});
    // Once the name is free, the same window closes normally: a refused close can be tried again.
    QDir().rmdir(QString::fromStdString(d.fichier("glanette.ini")));
    EXPECT_TRUE(f->close());
    EXPECT_NE(ini().find("CheckBox_af_mini = true"), std::string::npos);
}

} // namespace
