// The logo, the help panel's title, and where an installed program keeps its
// settings and files.
#include "bureau_qt.h"
#include "bureau_script.h"
#include "dossier_temp.h"
#include "emplacements.h"
#include "images.h"
#include "panneau.h"
#include "tform1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(Logo, LeNomEntierDansLImage) {
    const QImage logo = image_logo().toImage();
    ASSERT_EQ(logo.size(), QSize(90, 40));
    // The name's ink: the red of its pixels, right of the sheaf.
    int gauche = logo.width(), droite = -1;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 28; x < logo.width(); ++x) {
            const QColor c = logo.pixelColor(x, y);
            if (c.alpha() > 0 && c.red() > c.green() + 40) {
                gauche = std::min(gauche, x);
                droite = std::max(droite, x);
            }
        }
    // A word cut by the picture's edge would reach its last column.
    EXPECT_LT(droite, logo.width() - 1);
    EXPECT_GT(droite - gauche, 45) << "le nom est trop petit pour être lu";
}

TEST(Aide, RienDuTitreACoteDuPanneau) {
    DossierTemp d;
    TForm1 f{cree_bureau_qt};
    f.Timer1->stop();
    f.remplace_bureau(std::make_unique<BureauScript>());
    f.chemin_executable = d.fichier("glanette");
    f.FormCreate();
    f.show();
    f.SpeedButton_aide->click();
    ASSERT_FALSE(f.Panel1->isHidden());
    EXPECT_EQ(f.Memo5->toPlainText().split('\n').value(1).trimmed(), "Glanette");
    // Between the help box's frame and Panel1, over the second line: only
    // the help's aqua, whatever font drew that line.
    const int cadre = f.Memo5->frameWidth();
    const QRect bande(f.Memo5->x() + cadre, f.Panel1->y(), f.Panel1->x() - f.Memo5->x() - cadre,
                      f.Panel1->height());
    const QImage vue = f.surface->grab(bande).toImage();
    int autres = 0;
    for (int y = 0; y < vue.height(); ++y)
        for (int x = 0; x < vue.width(); ++x)
            if (vue.pixelColor(x, y) != QColor(0, 255, 255)) ++autres;
    EXPECT_EQ(autres, 0);
    // The rest of the help text is drawn as before.
    const QImage texte = f.Memo5->viewport()->grab(QRect(0, 60, 400, 40)).toImage();
    bool encre = false;
    for (int y = 0; y < texte.height() && !encre; ++y)
        for (int x = 0; x < texte.width() && !encre; ++x)
            encre = texte.pixelColor(x, y) != QColor(0, 255, 255);
    EXPECT_TRUE(encre);
}

// The user's folders of a test: a configuration folder and a home of its own,
// given back at the end.
class Emplacement : public ::testing::Test {
protected:
    DossierTemp utilisateur;
    QByteArray config_avant = qgetenv("XDG_CONFIG_HOME"), home_avant = qgetenv("HOME");
    QString nom_avant = QCoreApplication::applicationName();

    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(utilisateur.fichier("config")));
        qputenv("HOME", QByteArray::fromStdString(utilisateur.fichier("maison")));
        QCoreApplication::setApplicationName(QStringLiteral("Glanette"));
#ifdef _WIN32
        // Windows names its folders itself: the test's are given instead.
        remplace_dossiers_utilisateur(
            DossiersUtilisateur{QString::fromStdString(utilisateur.fichier("config/Glanette")),
                                QString::fromStdString(utilisateur.fichier("maison/Documents"))});
#endif
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", config_avant);
        qputenv("HOME", home_avant);
        QCoreApplication::setApplicationName(nom_avant);
    }
    static bool dossier(const std::string& chemin) {
        return QFileInfo(QString::fromStdString(chemin)).isDir();
    }
};

TEST_F(Emplacement, SelonLeDossierDuProgramme) {
    DossierTemp programme;
    const char sep = DossierTemp::separateur;
    const std::string config = utilisateur.fichier("config") + sep + "Glanette";
    const std::string documents =
        utilisateur.fichier("maison") + sep + "Documents" + sep + "Glanette";
    // A system folder of the platform.
    const std::string systeme = sep == '/' ? "/usr/bin/" : "C:\\Program Files\\Glanette\\";
    struct Cas {
        std::string executable;
        bool inscriptible;
        Emplacements attendu;
    };
    const Cas cas[] = {
        {programme.fichier("glanette"),
         true,
         {programme.fichier("glanette.ini"), programme.chemin()}},
        {programme.fichier("collecte"),
         true,
         {programme.fichier("collecte.ini"), programme.chemin()}},
        {systeme + "glanette", false, {config + sep + "glanette.ini", documents}},
        {systeme + "collecte", false, {config + sep + "collecte.ini", documents}},
    };
    for (const auto& c : cas) {
        const Emplacements e = emplacements(c.executable, c.inscriptible);
        EXPECT_EQ(e.fichier_param, c.attendu.fichier_param) << c.executable;
        EXPECT_EQ(e.dossier_defaut, c.attendu.dossier_defaut) << c.executable;
        // The user's folders are made only when they are used.
        EXPECT_EQ(dossier(config), !c.inscriptible) << c.executable;
        EXPECT_EQ(dossier(documents), !c.inscriptible) << c.executable;
        QDir(QString::fromStdString(utilisateur.chemin())).removeRecursively();
        QDir().mkpath(QString::fromStdString(utilisateur.chemin()));
    }
    EXPECT_TRUE(dossier_inscriptible(programme.chemin()));
    EXPECT_FALSE(dossier_inscriptible(programme.fichier("absent")));
}

// A program whose folder cannot be written (here: it is gone) still starts
// in the user's documents and closes, its settings in the user's folder.
TEST_F(Emplacement, FenetreInstalleeOuverteEtFermee) {
    const std::string nulle_part =
        DossierTemp::separateur == '/' ? "/nulle/part/glanette" : "C:\\nulle\\part\\glanette";
    auto f = std::make_unique<TForm1>(cree_bureau_qt);
    f->Timer1->stop();
    f->remplace_bureau(std::make_unique<BureauScript>());
    f->chemin_executable = nulle_part;
    f->FormCreate();
    const char sep = DossierTemp::separateur;
    const std::string documents =
        utilisateur.fichier("maison") + sep + "Documents" + sep + "Glanette";
    EXPECT_EQ(f->noyau().dossier_choisi, documents);
    EXPECT_EQ(f->noyau().fichier_cumul, documents + sep + "pp_cumul.txt");
    f->Edit_Nom_Prefixe->setText("Lot");
    ASSERT_TRUE(f->FormClose());
    const std::string ini =
        utilisateur.lit(std::string("config") + sep + "Glanette" + sep + "glanette.ini");
    EXPECT_EQ(ini.rfind("dossier_choisi = " + documents + "\r\n", 0), 0u) << ini;

    // The next start reads them back.
    f = std::make_unique<TForm1>(cree_bureau_qt);
    f->Timer1->stop();
    f->remplace_bureau(std::make_unique<BureauScript>());
    f->chemin_executable = nulle_part;
    f->FormCreate();
    EXPECT_EQ(f->Edit_Nom_Prefixe->text(), "Lot");
}

} // namespace
