/*
 * Checks what the main window shows: which controls are visible in each mode, the help panel, the
 * counters, and the exact places and texts. A fixture builds a new window on a temporary folder
 * with a scripted desktop for each test, then the tests switch modes through the form's own
 * widgets and read the result back. Visibility is compared as whole sets of object names, so a
 * control that appears or vanishes unexpectedly fails a test just as a missing one does. Apart
 * from the logo test, the window is created but not shown.
 */
#include "bureau_qt.h"
#include "bureau_script.h"
#include "clavier.h"
#include "dossier_temp.h"
#include "panneau.h"
#include "texte.h"
#include "tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

namespace {

// Every control of the window except the help panel and the hidden list.
const char* const tous[] = {"SpeedButton1",
                            "Label1",
                            "SpeedButton_aide",
                            "Label14",
                            "Edit_nom_cumul",
                            "Label23",
                            "Edit_nom_tableau",
                            "Label11",
                            "Label19",
                            "Label20",
                            "SpeedButton_tableau",
                            "Label24",
                            "Memo_anc_pp",
                            "Label3",
                            "Label7",
                            "Label8",
                            "Label22",
                            "Label21",
                            "ButtonEffacer1etPP",
                            "Label9",
                            "memo_pp",
                            "Label2",
                            "Label12",
                            "Memo_cumul",
                            "Label4",
                            "SpeedButton_cumul",
                            "Label13",
                            "Label5",
                            "Label6",
                            "ButtonEnregistrerSous",
                            "Label10",
                            "Edit_Nom_Prefixe",
                            "CheckBox_date",
                            "RadioGroup_specif",
                            "SpeedButton2",
                            "Memo_tableau",
                            "Label17",
                            "Label15",
                            "Label16",
                            "ListBox1",
                            "Label18",
                            "ListBox2",
                            "Image1",
                            "Label37",
                            "ButtonEffacerTout",
                            "CheckBox_af_mini"};

// Shown in all four states, with either specificity and either display size. The expected sets
// below are this one plus what the state adds.
const std::set<std::string> toujours = {"SpeedButton1",
                                        "Label1",
                                        "SpeedButton_aide",
                                        "Label11",
                                        "Label4",
                                        "Memo_cumul",
                                        "ButtonEnregistrerSous",
                                        "Label10",
                                        "Edit_Nom_Prefixe",
                                        "CheckBox_date",
                                        "RadioGroup_specif",
                                        "Image1",
                                        "Label37",
                                        "ButtonEffacerTout",
                                        "CheckBox_af_mini"};

// Added by the full display. Eight of these names are also in the scan set, so leaving SCAN takes
// them away even when the full display stays on.
const std::set<std::string> details = {"Memo_anc_pp", "memo_pp",
                                       "Label3",      "Label7",
                                       "Label8",      "Label22",
                                       "Label21",     "Label9",
                                       "Label2",      "Label12",
                                       "Label5",      "Label6",
                                       "Label13",     "ButtonEffacer1etPP",
                                       "Label14",     "Edit_nom_cumul",
                                       "Label23",     "Edit_nom_tableau",
                                       "ListBox1",    "Label18",
                                       "ListBox2",    "Label15",
                                       "Label16",     "Label17"};

// These need the SCAN specificity. The six names that are not also in details (Memo_tableau,
// SpeedButton2, Label19, Label20, Label24, SpeedButton_tableau) are the ones that SCAN keeps in
// the minimum display.
const std::set<std::string> scan = {"ListBox1",
                                    "ListBox2",
                                    "Memo_tableau",
                                    "SpeedButton2",
                                    "Label15",
                                    "Label16",
                                    "Label17",
                                    "Label18",
                                    "Label19",
                                    "Label20",
                                    "Label23",
                                    "Label24",
                                    "SpeedButton_tableau",
                                    "Edit_nom_tableau"};

// Union of the sets; a name present in several of them counts once, which the overlap of details
// and scan relies on.
std::set<std::string> unis(std::initializer_list<std::set<std::string>> ensembles) {
    std::set<std::string> r;
    for (const auto& e : ensembles)
        r.insert(e.begin(), e.end());
    return r;
}
// Set difference. The first set is taken by value, so the shared constant it comes from stays
// whole, and names of b that are absent from a are ignored.
std::set<std::string> sauf(std::set<std::string> a, const std::set<std::string>& b) {
    for (const auto& x : b)
        a.erase(x);
    return a;
}

// One window per test. Members are destroyed in reverse order, so the temporary folder, declared
// first, outlives the form that uses paths inside it.
class Affichage : public ::testing::Test {
protected:
    DossierTemp d;
    TForm1 f{cree_bureau_qt};
    // Borrowed pointer: the form owns the scripted desktop once SetUp has moved it in, so this
    // must not be deleted here.
    BureauScript* b = nullptr;

    void SetUp() override {
        // With the timer stopped, ticks come only from direct calls to Timer1Timer, even while a
        // test waits and lets events run.
        f.Timer1->stop();
        auto script = std::make_unique<BureauScript>();
        b = script.get();
        f.remplace_bureau(std::move(script));
        // Must be set before FormCreate, so that the form starts with the temporary folder as its
        // own. No settings file is written there, hence the start with default settings.
        f.chemin_executable = d.fichier("glanette");
        f.FormCreate();
    }
    std::set<std::string> visibles() {
        std::set<std::string> r;
        // isHidden tells whether the control itself was hidden, whatever its parents do. isVisible
        // would be false for every control here, as the window is not shown. Each name in the list
        // must be the objectName of an existing child, because the pointer is used without a
        // check.
        for (const char* nom : tous)
            if (!f.findChild<QWidget*>(nom)->isHidden()) r.insert(nom);
        return r;
    }
    void etat(int specif, bool mini) {
        f.set_specif_index(specif);
        f.CheckBox_af_mini->setChecked(mini);
    }
};

TEST_F(Affichage, QuatreEtatsDansLesDeuxOrdres) {
    // Everything in the list except SpeedButton_cumul, which belongs to the states without
    // specificity: 15 + 24 + the 6 scan names not yet counted = 45 of 46.
    const std::set<std::string> scan_complet = unis({toujours, details, sauf(scan, {})});
    const std::set<std::string> scan_mini = unis(
        {toujours,
         {"Memo_tableau", "SpeedButton2", "Label19", "Label20", "Label24", "SpeedButton_tableau"}});
    // Removing the scan names from details leaves 16 of its 24, so 15 + 16 + 1 = 32 controls.
    const std::set<std::string> aucune_complet =
        unis({toujours, sauf(details, scan), {"SpeedButton_cumul"}});
    const std::set<std::string> aucune_mini = unis({toujours, {"SpeedButton_cumul"}});

    // Start without settings: SCAN, minimum display.
    EXPECT_EQ(visibles(), scan_mini);
    // QRect takes x, y, width, height. The tall box ends at 89 + 529 = 618, the same bottom as
    // ListBox2 (425 + 193), whose room it takes while that list is hidden.
    EXPECT_EQ(f.Memo_tableau->geometry(), QRect(879, 89, 281, 529));
    EXPECT_EQ(f.SpeedButton2->pos(), QPoint(745, 503));

    f.CheckBox_af_mini->setChecked(false);
    EXPECT_EQ(visibles(), scan_complet);
    // Now the box ends at 89 + 305 = 394, above ListBox2, which starts at 425.
    EXPECT_EQ(f.Memo_tableau->geometry(), QRect(879, 89, 281, 305));
    // The button moves left to 649 because ListBox1, shown again, starts at x = 687.
    EXPECT_EQ(f.SpeedButton2->pos(), QPoint(649, 503));

    f.set_specif_index(core::specif_aucune);
    EXPECT_EQ(visibles(), aucune_complet);
    EXPECT_EQ(f.ButtonEnregistrerSous->text(), "<= Enregistrer sous...");
    EXPECT_EQ(f.ButtonEffacerTout->text(), "Effacer");

    // Ticking and unticking without specificity must not bring back any SCAN control.
    f.CheckBox_af_mini->setChecked(true);
    EXPECT_EQ(visibles(), aucune_mini);
    f.CheckBox_af_mini->setChecked(false);
    EXPECT_EQ(visibles(), aucune_complet);

    // SCAN chosen while the minimum display is ticked hides five controls
    // only: the row list stays, under the tall table box.
    f.CheckBox_af_mini->setChecked(true);
    f.set_specif_index(core::specif_scan);
    // This state depends on the order of the two changes: the same settings reached by ticking the
    // box last give scan_mini, without these three names.
    EXPECT_EQ(visibles(), unis({scan_mini, {"ListBox2", "Label16", "Label17"}}));
    EXPECT_EQ(f.ButtonEnregistrerSous->text(), "<= Enregistrer sous.... =>");
    EXPECT_EQ(f.ButtonEffacerTout->text(),
              "<--------------------------- Effacer --------------------------->");
    // Unticking and ticking again while in SCAN clears the difference: the second tick hides the
    // row list and its two labels.
    f.CheckBox_af_mini->setChecked(false);
    EXPECT_EQ(visibles(), scan_complet);
    f.CheckBox_af_mini->setChecked(true);
    EXPECT_EQ(visibles(), scan_mini);
}

TEST_F(Affichage, PanneauDAideEtSaListe) {
    QWidget* const aide[] = {f.Memo5, f.Memo1, f.Panel1, f.Panel2};
    for (QWidget* w : aide)
        EXPECT_TRUE(w->isHidden());
    // Splitting counts one more piece than there are line breaks, so a final line break in the
    // help text would count as an extra line.
    EXPECT_EQ(f.Memo5->toPlainText().split('\n').size(), 21);

    // The two trailing spaces must come out as a single one before the date in the sample file
    // name.
    f.Edit_Nom_Prefixe->setText("SCAN  ");
    f.SpeedButton_aide->click();
    for (QWidget* w : aide)
        EXPECT_FALSE(w->isHidden());
    // The files in use, an empty line, then a sample of the name that saving would give. The date
    // is a constant, so the test depends on a clock that stands still.
    const QStringList attendu_scan = {QString::fromStdString(d.fichier("pp_cumul.txt")),
                                      QString::fromStdString(d.fichier("pp_cumul_tmp.txt")),
                                      QString::fromStdString(d.fichier("pp_tableau.txt")), "",
                                      "SCAN 2021-06-01 14-05-09.txt"};
    EXPECT_EQ(f.Memo1->toPlainText().split('\n'), attendu_scan);

    f.Memo5Click();
    for (QWidget* w : aide)
        EXPECT_TRUE(w->isHidden());

    // Changed while the help is closed: the next opening must show the new values. Without SCAN
    // the table's path goes, and with neither prefix nor date only the extension is left.
    f.set_specif_index(core::specif_aucune);
    f.Edit_Nom_Prefixe->setText("");
    f.CheckBox_date->setChecked(false);
    f.SpeedButton_aide->click();
    EXPECT_EQ(f.Memo1->toPlainText().split('\n'),
              QStringList({attendu_scan[0], attendu_scan[1], "", ".txt"}));
    // The same button closes the panel when it is open; a click on Memo5 or on Panel2 closes it
    // too.
    f.SpeedButton_aide->click();
    EXPECT_TRUE(f.Memo5->isHidden());
    f.SpeedButton_aide->click();
    f.Panel2Click();
    for (QWidget* w : aide)
        EXPECT_TRUE(w->isHidden());
}

TEST_F(Affichage, CompteursSeulementAuxMomentsPrevus) {
    EXPECT_EQ(f.findChild<QLabel*>("Label5")->text(), "0 lignes");
    EXPECT_EQ(f.findChild<QLabel*>("Label20")->text(), "  ");
    EXPECT_EQ(f.windowTitle(), "Glanette ");
    // Typing into a box changes no label; neither does a tick without change.
    tape_au_clavier(f.Memo_cumul, QStringLiteral("tapé"));
    QTest::keyClick(f.Memo_cumul, Qt::Key_Return);
    tape_au_clavier(f.Memo_cumul, QStringLiteral("à la main"));
    // In the system's encoding: UTF-8, or the code page's one byte each.
    ASSERT_EQ(f.Memo_cumul->texte(),
              texte::utf8 ? "tapé\r\nà la main" : "tap\xE9\r\n\xE0 la main");
    // One tick run by hand: the typed text is in the box, yet the line count must stay as it was.
    f.Timer1Timer();
    EXPECT_EQ(f.findChild<QLabel*>("Label5")->text(), "0 lignes");
    // A SCAN build refreshes them.
    QTest::keyClick(f.Memo_cumul, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.Memo_cumul, QStringLiteral("Timestamp\tVoltage"));
    QTest::keyClick(f.Memo_cumul, Qt::Key_Return);
    QTest::keyClicks(f.Memo_cumul, QStringLiteral("2021-01-01\t1"));
    f.noyau().traite_scan();
    // The cumul counts its heading as a line, giving 2 for one heading and one row, while the
    // dates and records leave it out and give 1.
    EXPECT_EQ(f.findChild<QLabel*>("Label5")->text(), "2 lignes");
    EXPECT_EQ(f.findChild<QLabel*>("Label16")->text(), "1 dates + titre");
    EXPECT_EQ(f.findChild<QLabel*>("Label20")->text(), "1 enregistrements + titre");
    EXPECT_EQ(f.windowTitle(), "1 enregistrements + titre");
}

// Half the difference between screen and window: (1920 - 1188) / 2 = 366 and (1080 - 708) / 2 =
// 186. A screen narrower than the window gives a negative position. The odd case decides the
// rounding: (999 - 1188) / 2 = -94.5 becomes -94, where rounding down would give -95.
TEST(Centrage, DivisionTronqueeVersZero) {
    const QSize fenetre(1188, 708);
    EXPECT_EQ(position_centree({1920, 1080}, fenetre), QPoint(366, 186));
    EXPECT_EQ(position_centree({1024, 768}, fenetre), QPoint(-82, 30));
    EXPECT_EQ(position_centree({999, 768}, fenetre).x(), -94);
}

TEST_F(Affichage, LogoEtCreditSuiventLaHauteur) {
    f.show();
    QTest::qWait(300); // the frame is fitted to the outer size once shown
    // Height taken by the title bar and borders. It varies with the platform, so it is measured
    // and not assumed.
    const int cadre = f.frameGeometry().height() - f.height();
    EXPECT_EQ(f.frameGeometry().size(), QSize(1188, 708));
    EXPECT_EQ(f.Image1->y(), 622);
    const int credit = f.Label37->y();
    f.resize(1188, 808);
    QApplication::processEvents();
    // Their middles keep their fraction of the client height.
    EXPECT_EQ(f.Image1->y(), static_cast<int>(642.0 / (708 - cadre) * 808 - 20));
    EXPECT_GT(f.Label37->y(), credit + 90);
    EXPECT_EQ(f.Image1->x(), 10);
    f.resize(900, 500);
    QApplication::processEvents();
    EXPECT_EQ(f.surface->height(), 669); // smaller than the content: scroll bars
}

TEST_F(Affichage, CheminDuTableauRaccourci) {
    f.noyau().fichier_tableau = "C:\\Mesures\\Campagne printemps 2021\\pp_tableau.txt";
    f.affiche_chemins();
    // The middle of the path is replaced and both ends kept: 49 characters become 38, the first
    // 17, three dots and the last 18. The file name thus stays readable.
    EXPECT_EQ(f.Label19->text(), "C:\\Mesures\\Campag...021\\pp_tableau.txt");
}

TEST_F(Affichage, EmplacementsEtTextes) {
    struct Cas {
        const char* nom;
        QRect place;
    };
    const Cas cas[] = {
        {"SpeedButton_aide", {10, 46, 113, 33}},
        {"SpeedButton_tableau", {1119, 22, 38, 27}},
        {"ButtonEffacer1etPP", {150, 378, 113, 25}},
        {"SpeedButton_cumul", {735, 82, 38, 27}},
        {"ButtonEnregistrerSous", {649, 202, 222, 33}},
        {"Edit_Nom_Prefixe", {678, 250, 89, 21}},
        {"CheckBox_date", {770, 250, 105, 17}},
        {"RadioGroup_specif", {666, 298, 185, 105}},
        {"ListBox1", {687, 425, 153, 193}},
        {"ListBox2", {879, 425, 281, 193}},
        {"ButtonEffacerTout", {480, 629, 510, 35}},
        {"CheckBox_af_mini", {1032, 641, 121, 17}},
        {"Memo5", {6, 84, 635, 535}},
        {"Panel1", {146, 102, 255, 41}},
        {"Panel2", {379, 573, 241, 40}},
        {"Memo1", {16, 448, 609, 120}},
        {"ListBox_param", {954, 121, 121, 97}},
        {"Image1", {10, 622, 90, 40}},
    };
    // geometry() is relative to the parent widget, so moving a control into another container
    // changes these numbers even if it stays in place on the screen.
    for (const auto& c : cas) {
        auto* w = f.findChild<QWidget*>(c.nom);
        // Stops the test here, since the next line uses the pointer.
        ASSERT_NE(w, nullptr) << c.nom;
        EXPECT_EQ(w->geometry(), c.place) << c.nom;
    }
    // Each button drawn on the surface names its key after its own text.
    const std::pair<const char*, const char*> infobulles[] = {
        {"SpeedButton1", "Choix du répertoire des  résultats  (Ctrl+O)"},
        {"SpeedButton_aide", "F1"},
        {"SpeedButton2", "Traiter la spécificité (F5)"},
        {"SpeedButton_tableau",
         "copier le tableau dans le  presse-papier pour  les Tableurs (Ctrl+Shift+T)"},
        {"SpeedButton_cumul", "copier le cumul dans le  presse-papier  (Ctrl+Shift+C)"},
        {"ButtonEnregistrerSous", "<= le cumul  ET le tableau =>"},
    };
    for (const auto& [nom, bulle] : infobulles)
        EXPECT_EQ(f.findChild<QWidget*>(nom)->toolTip(), QString::fromUtf8(bulle)) << nom;
    EXPECT_EQ(f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() > 0, true);
    EXPECT_EQ(f.ButtonEffacer1etPP->text(), "Effacer  le PP et (1) ");
    EXPECT_TRUE(f.Label37->text().endsWith(" v1.1 2021"));
    EXPECT_EQ(f.Label21->text(), QString(QChar(0x2191)));
    EXPECT_FALSE(f.SpeedButton2->icon().isNull());
}

} // namespace
