// A start with a large cumul, as the window runs it: the cumul read a piece
// at a time, the table built on its own thread; once both are done the boxes,
// the lists and the status are those of a start that did everything at once.
#include "bureau_qt.h"
#include "bureau_script.h"
#include "compteurs.h"
#include "dossier_temp.h"
#include "tform1.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::string cumul_de_sonde(int blocs) {
    std::string t;
    for (int b = 0; b < blocs; ++b) {
        if (b) t += "\r\n";
        t += b % 2 ? "Timestamp\tTurbidity\tDOCeq\tNO3eq" : "Timestamp\tTemperature\tVoltage";
        for (int m = 0; m < 20; ++m)
            t += "\r\n2021-02-" + std::to_string(10 + b / 1000) + " " + std::to_string(1000 + b) +
                 ":" + std::to_string(10 + m) + "\t1.5\t2." + std::to_string(m) + "\t3";
    }
    return t;
}

QStringList statut(TForm1& f) {
    QStringList l;
    for (QLabel* x : {f.Label5, f.Label6, f.Label15, f.Label16, f.Label20})
        l << x->text();
    return l;
}

TEST(Demarrage, ParMorceauxEtAuFondCommeToutDUnCoup) {
    DossierTemp d;
    d.ecrit("pp_cumul.txt", cumul_de_sonde(3000));
    const auto demarre = [&](std::size_t seuil) {
        auto f = std::make_unique<TForm1>(cree_bureau_qt);
        f->Timer1->stop();
        f->remplace_bureau(std::make_unique<BureauScript>());
        f->chemin_executable = d.fichier("glanette");
        f->noyau().seuil_tableau_de_fond = seuil;
        f->FormCreate();
        return f;
    };
    auto entier = demarre(std::size_t{1} << 40);
    EXPECT_FALSE(entier->noyau().tableau_en_construction());
    const QStringList attendu = statut(*entier);
    const std::string tableau = entier->Memo_tableau->texte();
    entier.reset();

    const auto f = demarre(1);
    EXPECT_TRUE(f->noyau().en_chargement());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !f->noyau().en_chargement() && !f->noyau().tableau_en_construction(); },
        60000));
    EXPECT_EQ(f->Memo_cumul->texte(), cumul_de_sonde(3000));
    EXPECT_EQ(f->Memo_tableau->texte(), tableau);
    EXPECT_EQ(statut(*f), attendu);
    EXPECT_TRUE(f->surface->isEnabled());
}

} // namespace
