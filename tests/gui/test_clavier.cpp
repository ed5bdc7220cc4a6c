// Every command within reach of the keyboard: the focus on the cumul at
// start, Tab through the visible controls in their stacking order, a key for
// each button that takes no focus, Escape to close the help.
#include "bureau_qt.h"
#include "bureau_script.h"
#include "dossier_temp.h"
#include "tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

struct Fenetre {
    DossierTemp d;
    TForm1 f{cree_bureau_qt};
    BureauScript* b = nullptr;
    explicit Fenetre(bool minimum) {
        f.Timer1->stop();
        auto script = std::make_unique<BureauScript>();
        b = script.get();
        f.remplace_bureau(std::move(script));
        f.chemin_executable = d.fichier("glanette");
        d.ecrit("glanette.ini",
                minimum ? "CheckBox_af_mini = true\r\n" : "CheckBox_af_mini = false\r\n");
        f.FormCreate();
        f.show();
        QApplication::setActiveWindow(&f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    }
};

TEST(Clavier, LeCumulALaMainAuDepart) {
    Fenetre w(false);
    EXPECT_EQ(QApplication::focusWidget(), w.f.Memo_cumul);
}

TEST(Clavier, TabSuitLOrdreDesControlesVisibles) {
    Fenetre w(false);
    TForm1& f = w.f;
    f.memo_pp->setFocus();
    std::vector<QString> vus;
    for (int i = 0; i < 12; ++i) {
        vus.push_back(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // From the clipboard box on, in SCAN with the full display; the radio
    // buttons right after the table box, the checked one standing for both.
    const std::vector<QString> attendus = {
        "memo_pp",          "Edit_Nom_Prefixe", "CheckBox_date", "ListBox1",
        "ListBox2",         "Memo_tableau",     "RadioButton_0", "Edit_nom_cumul",
        "Edit_nom_tableau", "CheckBox_af_mini", "Memo_anc_pp",   "Memo_cumul"};
    EXPECT_EQ(vus, attendus);
    EXPECT_EQ(f.memo_pp->texte(), "") << "no tab typed into a box";
}

TEST(Clavier, UneToucheParBoutonSansFocus) {
    Fenetre w(false);
    TForm1& f = w.f;
    // Keys as the system gives them to the window, shortcuts first. A
    // button's key clicks it the way a mouse would, a moment later.
    QWindow* fenetre = f.windowHandle();
    // F1 opens the help, Escape closes it.
    QTest::keyClick(fenetre, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.Memo5->isHidden(); }));
    QTest::keyClick(fenetre, Qt::Key_Escape);
    EXPECT_TRUE(f.Memo5->isHidden());
    // The table's PP.
    f.Memo_tableau->set_texte("Timestamp\r\n");
    QTest::keyClick(fenetre, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.b->presse_papier == "Timestamp\r\n"; }));
    // Ctrl+O asks for a folder.
    QTest::keyClick(fenetre, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.b->questions.empty(); }));
    EXPECT_EQ(w.b->questions.back(), "choisissez votre dossier");
}

} // namespace
