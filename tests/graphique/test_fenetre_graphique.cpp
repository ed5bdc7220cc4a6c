// The chart window from the main window: its button and key in the SCAN
// specificity only, beside the other controls; a window of its own that
// follows the table copy by copy; zoom, pan, the whole range, the values
// under the pointer and the exports.
#include "bureau_qt.h"
#include "bureau_script.h"
#include "dossier_temp.h"
#include "graphique.h"
#include "tform1.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>

using graphique::FenetreGraphique;
using graphique::Point;

namespace {

constexpr double le_4_mars = 18690 * 86400.0;

struct Fenetre {
    DossierTemp d;
    TForm1 f{cree_bureau_qt};
    BureauScript* b = nullptr;
    explicit Fenetre(const char* param) {
        f.Timer1->stop();
        auto script = std::make_unique<BureauScript>();
        b = script.get();
        f.remplace_bureau(std::move(script));
        f.chemin_executable = d.fichier("glanette");
        d.ecrit("glanette.ini", param);
        f.FormCreate();
        f.show();
        QApplication::setActiveWindow(&f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    void copie(const std::string& texte) {
        b->presse_papier = texte;
        f.Timer1Timer();
    }
};

// Probe blocks of `n` rows a minute apart from 10:00 + `debut` minutes.
std::string bloc(int debut, int n, const char* entete = "Turbidity\tDOCeq\tNO3eq") {
    std::string t = std::string("Timestamp\t") + entete + "\r\n";
    for (int i = debut; i < debut + n; ++i) {
        char ligne[80];
        std::snprintf(ligne, sizeof ligne, "2021-03-04 %02d:%02d:00\t%d.5\t%d\t%d\r\n", 10 + i / 60,
                      i % 60, i, 2 * i, 3 * i);
        t += ligne;
    }
    return t;
}

// The finite points of the first shown column.
std::vector<Point> points(const FenetreGraphique& g) {
    std::vector<Point> r;
    for (const Point& p : g.traces().at(0))
        if (!std::isnan(p.v)) r.push_back(p);
    return r;
}

} // namespace

TEST(BoutonGraphique, NeCacheAucunControleEtSuitLaSpecificite) {
    for (const char* param : {"RadioGroup_specif = 0\r\nCheckBox_af_mini = false\r\n",
                              "RadioGroup_specif = 0\r\nCheckBox_af_mini = true\r\n",
                              "RadioGroup_specif = 1\r\nCheckBox_af_mini = false\r\n",
                              "RadioGroup_specif = 1\r\nCheckBox_af_mini = true\r\n"}) {
        Fenetre w(param);
        QToolButton* g = w.f.SpeedButton_graphique;
        const bool scan = w.f.specif_index() == 0;
        EXPECT_EQ(g->isVisible(), scan) << param;
        EXPECT_TRUE(g->toolTip().contains("Ctrl+G")) << g->toolTip().toStdString();
        // No control shown lies under it, nor does the help when open.
        w.f.SpeedButton_aideClick();
        for (QWidget* c : w.f.surface->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c != g && c->isVisible()) {
                EXPECT_FALSE(c->geometry().intersects(g->geometry()))
                    << param << c->objectName().toStdString();
            }
        }
        w.f.Panel2Click();
        QTest::keyClick(w.f.windowHandle(), Qt::Key_G, Qt::ControlModifier);
        // A button's key clicks it a moment later.
        if (scan)
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.f.graphique() != nullptr; })) << param;
        else
            QTest::qWait(300);
        EXPECT_EQ(w.f.graphique() != nullptr, scan) << param;
    }
}

TEST(FenetreGraphique, SOuvreAPartEtSuitLesCopies) {
    Fenetre w("RadioGroup_specif = 0\r\n");
    w.copie(bloc(0, 10));
    QTest::keyClick(w.f.windowHandle(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.f.graphique() != nullptr; }));
    FenetreGraphique& g = *w.f.graphique();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    EXPECT_TRUE(g.windowTitle().contains("Graphique"));
    EXPECT_FALSE(g.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // By default the first three columns that hold numbers.
    EXPECT_EQ(g.colonnes_montrees(), (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(points(g).size(), 10u);
    EXPECT_EQ(points(g).back().t, le_4_mars + 10 * 3600 + 9 * 60);
    EXPECT_EQ(points(g).back().v, 9.5);

    // Copies go on while it is open: new dates add their points, and the
    // whole range shown grows with them.
    w.copie(bloc(10, 5));
    ASSERT_EQ(points(g).size(), 15u);
    EXPECT_EQ(points(g).back().v, 14.5);
    EXPECT_EQ(g.vue_fin(), le_4_mars + 10 * 3600 + 14 * 60);

    // A view on the latest points follows them; another stays.
    g.montre(le_4_mars + 10 * 3600 + 5 * 60, le_4_mars + 10 * 3600 + 14 * 60);
    w.copie(bloc(15, 2));
    EXPECT_EQ(g.vue_fin(), le_4_mars + 10 * 3600 + 16 * 60);
    EXPECT_EQ(g.vue_debut(), le_4_mars + 10 * 3600 + 7 * 60);
    g.montre(le_4_mars + 10 * 3600, le_4_mars + 10 * 3600 + 5 * 60);
    w.copie(bloc(17, 2));
    EXPECT_EQ(g.vue_fin(), le_4_mars + 10 * 3600 + 5 * 60);
    g.tout_voir();
    EXPECT_EQ(points(g).size(), 19u);

    // Rows filled again by another block: their new values are drawn.
    w.copie(bloc(0, 3, "Temperature\tVoltage\tTurbidity"));
    g.coche(6, true);
    EXPECT_EQ(g.colonnes_montrees(), (std::vector<std::size_t>{0, 1, 2, 6}));
    EXPECT_EQ(g.traces().at(3).front().v, 0.5) << "Temperature of 10:00";
    EXPECT_EQ(points(g).front().v, 0) << "Turbidity of 10:00, the third heading now";
}

TEST(FenetreGraphique, ZoomDeplacementValeurEtExports) {
    Fenetre w("RadioGroup_specif = 0\r\n");
    w.copie(bloc(0, 120));
    w.f.SpeedButton_graphiqueClick();
    FenetreGraphique& g = *w.f.graphique();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    const double debut = g.vue_debut(), fin = g.vue_fin();
    EXPECT_EQ(fin - debut, 119 * 60);

    // The wheel zooms in around the pointer.
    QWidget* vue = g.vue->viewport();
    const QPointF milieu(vue->width() / 2.0, vue->height() / 2.0);
    QWheelEvent roue(milieu, vue->mapToGlobal(milieu), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(vue, &roue);
    EXPECT_NEAR(g.vue_fin() - g.vue_debut(), 0.8 * 119 * 60, 1);
    EXPECT_GT(g.vue_debut(), debut);
    // A drag to the right shows earlier times.
    const double avant = g.vue_debut();
    QTest::mousePress(vue, Qt::LeftButton, {}, milieu.toPoint());
    QTest::mouseMove(vue, milieu.toPoint() + QPoint(100, 0));
    QTest::mouseRelease(vue, Qt::LeftButton, {}, milieu.toPoint() + QPoint(100, 0));
    EXPECT_LT(g.vue_debut(), avant);
    EXPECT_NEAR(g.vue_fin() - g.vue_debut(), 0.8 * 119 * 60, 1);
    // A drawn span with the right button shows those times alone.
    QTest::mousePress(vue, Qt::RightButton, {}, milieu.toPoint() - QPoint(50, 0));
    QTest::mouseMove(vue, milieu.toPoint() + QPoint(50, 0));
    QTest::mouseRelease(vue, Qt::RightButton, {}, milieu.toPoint() + QPoint(50, 0));
    EXPECT_LT(g.vue_fin() - g.vue_debut(), 0.4 * 119 * 60);
    // Back to the whole range.
    QTest::mouseClick(g.Button_tout, Qt::LeftButton);
    EXPECT_EQ(g.vue_debut(), debut);
    EXPECT_EQ(g.vue_fin(), fin);

    // The values under the pointer, with their time.
    QTest::mouseMove(vue, milieu.toPoint());
    const QString valeurs = g.Label_valeur->text();
    EXPECT_TRUE(valeurs.startsWith("2021-03-04 10:")) << valeurs.toStdString();
    EXPECT_TRUE(valeurs.contains("Turbidity : ")) << valeurs.toStdString();
    EXPECT_EQ(g.texte_valeurs(le_4_mars + 10 * 3600 + 61 * 60 + 10).toStdString(),
              "2021-03-04 11:01:00    Turbidity : 61.5    DOCeq : 122    NO3eq : 183");

    EXPECT_TRUE(g.exporte_png(QString::fromStdString(w.d.fichier("vue.png"))));
    const QImage image(QString::fromStdString(w.d.fichier("vue.png")));
    EXPECT_EQ(image.size(), g.vue->size());
    EXPECT_TRUE(g.exporte_svg(QString::fromStdString(w.d.fichier("vue.svg"))));
    const std::string svg = w.d.lit("vue.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
}

TEST(FenetreGraphique, AxesSeparesOuNormalises) {
    Fenetre w("RadioGroup_specif = 0\r\n");
    w.copie(bloc(0, 30));
    w.f.SpeedButton_graphiqueClick();
    FenetreGraphique& g = *w.f.graphique();
    EXPECT_EQ(g.vue->chart()->axes(Qt::Vertical).size(), 3);
    g.normalise(true);
    EXPECT_EQ(g.vue->chart()->axes(Qt::Vertical).size(), 1);
    g.cases.at(1)->click();
    EXPECT_EQ(g.colonnes_montrees(), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(g.vue->chart()->series().size(), 2);
}

TEST(FenetreGraphique, LesNombresDuTableauAvecLaVirgule) {
    // The table written with the user's comma, as the chart then reads it.
    Fenetre w("RadioGroup_specif = 0\r\n");
    w.b->separateur = ',';
    w.copie(bloc(0, 4));
    ASSERT_NE(w.f.Memo_tableau->texte().find("\t3,5\t"), std::string::npos);
    w.f.SpeedButton_graphiqueClick();
    const FenetreGraphique& g = *w.f.graphique();
    ASSERT_EQ(points(g).size(), 4u);
    EXPECT_EQ(points(g).back().v, 3.5);
    w.copie(bloc(4, 1));
    EXPECT_EQ(points(g).back().v, 4.5);
}
