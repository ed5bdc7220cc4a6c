/*
 * Exercises the main window through a scripted desktop that stands in for the clipboard, the
 * dialogs and the beeps. The fixture builds the window and puts the script in place; each test
 * that needs a started window then writes its files and calls FormCreate itself. From there,
 * Timer1Timer is called once per simulated tick, and results are read back from the window, its
 * core, the script and the files on disk.
 */
#include "bureau_qt.h"
#include "bureau_script.h"
#include "dossier_temp.h"
#include "tform1.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using core::Boite;

namespace {

// The folder is declared before the window, so the window is destroyed first, while its folder
// still exists. FormCreate is left to the tests because files must be on disk before it loads
// them.
class Fenetre : public ::testing::Test {
protected:
    DossierTemp d;
    TForm1 f{cree_bureau_qt};
    BureauScript* b = nullptr;

    void SetUp() override {
        f.Timer1->stop(); // the tests run the ticks themselves
        auto script = std::make_unique<BureauScript>();
        // The raw pointer is taken before the move: afterwards the window owns the script, and b
        // only borrows it.
        b = script.get();
        f.remplace_bureau(std::move(script));
        // Set before any FormCreate, which derives the default folder and file paths from it.
        f.chemin_executable = d.fichier("glanette");
    }
    // The name must be that of an existing label, as the result of findChild is dereferenced
    // unchecked.
    QString label(const char* nom) { return f.findChild<QLabel*>(nom)->text(); }
};

TEST_F(Fenetre, ControlesALeursPlaces) {
    struct Cas {
        const char* nom;
        QRect place;
    };
    // Places are x, y, width, height. A size of 0 by 0, as for the labels, means that only the
    // position is compared.
    const Cas cas[] = {
        {"SpeedButton1", {10, 8, 113, 33}},     {"Label1", {133, 15, 0, 0}},
        {"Edit_nom_cumul", {550, 39, 109, 21}}, {"Edit_nom_tableau", {718, 39, 109, 21}},
        {"Label11", {359, 69, 0, 0}},           {"Memo_anc_pp", {7, 89, 280, 274}},
        {"memo_pp", {7, 417, 280, 201}},        {"Memo_cumul", {359, 89, 280, 529}},
    };
    for (const auto& c : cas) {
        auto* w = f.findChild<QWidget*>(c.nom);
        ASSERT_NE(w, nullptr) << c.nom;
        EXPECT_EQ(w->pos(), c.place.topLeft()) << c.nom;
        if (!c.place.size().isEmpty()) {
            EXPECT_EQ(w->size(), c.place.size()) << c.nom;
        }
    }
    ASSERT_NE(f.findChild<QTimer*>("Timer1"), nullptr);
    // Stopping the timer in SetUp does not change its interval, so the 1000 ms can still be read
    // here.
    EXPECT_EQ(f.Timer1->interval(), 1000);
}

TEST_F(Fenetre, DemarrageSansFichiersPrendLesDefauts) {
    f.FormCreate();
    EXPECT_EQ(f.noyau().dossier_choisi, d.chemin());
    EXPECT_EQ(f.noyau().fichier_cumul, d.fichier("pp_cumul.txt"));
    // The snapshot file has no name of its own: it is the cumul's name with _tmp put before the
    // extension.
    EXPECT_EQ(f.noyau().fichier_anc_pp, d.fichier("pp_cumul_tmp.txt"));
    EXPECT_EQ(f.noyau().fichier_tableau, d.fichier("pp_tableau.txt"));
    EXPECT_EQ(label("Label1").toStdString(), d.chemin());
    EXPECT_EQ(label("Label11").toStdString(), d.fichier("pp_cumul.txt"));
    EXPECT_EQ(label("Label13"), "0 cumuls");
    EXPECT_EQ(f.windowTitle(), "Glanette ");
    EXPECT_EQ(f.texte(Boite::cumul), "");
    EXPECT_EQ(f.specif_index(), core::specif_scan);
    EXPECT_TRUE(b->erreurs.empty());
}

TEST_F(Fenetre, DemarrageChargeLesFichiersPuisLeVeilleurAccumule) {
    d.ecrit("pp_cumul.txt", "a\nb\r\n");
    // The snapshot holds the last clipboard text taken, here the same text that the first tick
    // will find.
    d.ecrit("pp_cumul_tmp.txt", "b\r\n");
    f.FormCreate();
    EXPECT_EQ(f.texte(Boite::cumul), "a\r\nb\r\n");
    EXPECT_EQ(f.texte(Boite::anc_pp), "b\r\n");
    EXPECT_EQ(label("Label5"), "2 lignes");
    EXPECT_EQ(f.windowTitle(), "2 lignes ");

    // Equal to the reloaded snapshot, so the tick takes nothing and the count stays at 0.
    b->presse_papier = "b\r\n";
    f.Timer1Timer();
    EXPECT_EQ(f.noyau().nb_cumuls, 0);
    b->presse_papier = "c";
    f.Timer1Timer();
    // The new text follows a CRLF separator, and the lone LF of the original file has become CRLF
    // on disk too. That makes 6 + 2 + 1 = 9 characters, the figure Label6 shows below.
    EXPECT_EQ(d.lit("pp_cumul.txt"), "a\r\nb\r\n\r\nc");
    EXPECT_EQ(f.texte(Boite::pp), "c");
    EXPECT_EQ(label("Label13"), "1 cumuls");
    EXPECT_EQ(label("Label6"), "9 caractères");
    EXPECT_EQ(b->bips, 1);
}

TEST_F(Fenetre, ChaqueCaractereTapeRecalculeLesChemins) {
    f.FormCreate();
    f.Edit_nom_cumul->clear();
    std::vector<std::string> vus;
    // Connected after FormCreate and after the clear: Qt runs slots in connection order, so this
    // one sees paths already recalculated, and the emptied box is not recorded.
    QObject::connect(f.Edit_nom_cumul, &QLineEdit::textChanged, [&] {
        vus.push_back(f.noyau().fichier_anc_pp.substr(d.chemin().size() + 1));
    });
    for (QChar c : QStringLiteral("abc.txt"))
        f.Edit_nom_cumul->insert(c);
    // One entry for each of the 7 characters typed. From "abc." onwards the extension grows but
    // the stem stays abc, hence the repeated names.
    const std::vector<std::string> attendus = {"a_tmp.txt",   "ab_tmp.txt",  "abc_tmp.txt",
                                               "abc_tmp.txt", "abc_tmp.txt", "abc_tmp.txt",
                                               "abc_tmp.txt"};
    EXPECT_EQ(vus, attendus);
    EXPECT_EQ(f.noyau().fichier_cumul, d.fichier("abc.txt"));
    f.Edit_nom_tableau->setText("t");
    EXPECT_EQ(f.noyau().fichier_tableau, d.fichier("t"));
}

TEST_F(Fenetre, ChoixDuDossier) {
    f.FormCreate();
    const std::string cumul = f.noyau().fichier_cumul;

    // An empty answer is a cancelled dialog: the question was asked, but the folder stays.
    b->reponses_dossier.push_back(std::nullopt);
    f.SpeedButton1->click();
    EXPECT_EQ(b->questions.back(), "choisissez votre dossier");
    EXPECT_EQ(f.noyau().dossier_choisi, d.chemin());

    b->reponses_dossier.push_back("/ailleurs");
    f.SpeedButton1->click();
    EXPECT_EQ(f.noyau().dossier_choisi, "/ailleurs");
    EXPECT_EQ(label("Label1"), "/ailleurs");
    // The files stay where they were until a name box changes.
    EXPECT_EQ(f.noyau().fichier_cumul, cumul);
    EXPECT_EQ(label("Label11").toStdString(), cumul);
    f.Edit_nom_cumul->setText("x.txt");
    EXPECT_EQ(f.noyau().fichier_cumul,
              std::string("/ailleurs") + DossierTemp::separateur + "x.txt");
}

} // namespace
