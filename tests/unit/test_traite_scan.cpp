/*
 * Drives the table build directly through traite_scan, or through tick, with the cumul preset in
 * the box or fed by the clipboard. Results are checked in three places that must agree: the table
 * file, the table box, and the keys, lines and date count kept for display.
 */
#include "exemple_scan.h"
#include "noyau_en_dossier.h"

#include <QDir>

using core::Boite;

namespace {

// Eleven columns, so a row has ten tabs however many of its cells are empty.
const std::string titre_tab = "Timestamp\tTurbidity\tDOCeq\tNO3eq\tTOCeq\tUV254f\tUV254t\t"
                              "Temperature\tVoltage\tDevice Rotation\tDevice Tilt\r\n";

using TraiteScan = NoyauEnDossier;


TEST_F(TraiteScan, ExempleCompletAvecVirguleDecimale) {
    b.separateur = ',';
    v[Boite::cumul] = cumul_campagne;
    n.traite_scan();
    const std::string attendu = titre_tab +
                                "2021-03-04 10:00:00\t1,52\t3,10\t12,4\t\t\t\t\t\t\t\r\n"
                                "2021-03-04 10:15:00\t1,61\t3,05\t12,6\t\t\t\t11,8\t12,9\t\t0,4\r\n"
                                "2021-03-04 10:30:00\t\t\t\t\t\t\t11,9\t12,8\t\t0,5\r\n";
    EXPECT_EQ(d.lit("pp_tableau.txt"), attendu);
    EXPECT_EQ(v[Boite::tableau], attendu);
    EXPECT_EQ(n.nb_dates, 3);
    ASSERT_EQ(v.cles.size(), 4u);
    // The display lines keep the decimal point whatever the separator, and join cells with
    // underscores: three empty columns between 12.6 and 11.8 give four underscores.
    EXPECT_EQ(v.lignes[2], "2021-03-04 10:15:00_1.61_3.05_12.6____11.8_12.9__0.4");
    EXPECT_EQ(v.affichages, 1);
}

TEST_F(TraiteScan, CheminDeTableauVideNeTouchePasARien) {
    n.fichier_tableau.clear();
    v[Boite::cumul] = cumul_campagne;
    v[Boite::tableau] = "ancien";
    v.cles = {"x"};
    n.nb_dates = 7;
    n.traite_scan();
    EXPECT_EQ(v[Boite::tableau], "ancien");
    EXPECT_EQ(v.cles, std::vector<std::string>{"x"});
    EXPECT_EQ(n.nb_dates, 7);
    EXPECT_EQ(v.affichages, 0);
    EXPECT_EQ(d.lit("pp_tableau.txt"), "<absent>");
}

TEST_F(TraiteScan, TableauImpossibleAEcrireGardeLaTableEnAffichage) {
    // A directory standing at the table's path makes opening it for writing fail.
    QDir().mkpath(QString::fromStdString(d.fichier("pp_tableau.txt")));
    v[Boite::cumul] = cumul_campagne;
    EXPECT_FALSE(n.execute([&] { n.traite_scan(); }));
    ASSERT_EQ(b.erreurs.size(), 1u);
    EXPECT_EQ(b.erreurs[0], "Impossible de créer le fichier " + d.fichier("pp_tableau.txt") + ".");
    // Keys, count and box are already filled when the write fails; only the display refresh is not
    // reached.
    EXPECT_EQ(v.cles.size(), 4u);
    EXPECT_EQ(n.nb_dates, 3);
    EXPECT_EQ(v[Boite::tableau].substr(0, titre_tab.size()), titre_tab);
    EXPECT_EQ(v.affichages, 0);
}

TEST_F(TraiteScan, ChaqueAccumulationReconstruitLaTable) {
    b.presse_papier = "Timestamp\tVoltage\r\n2021-01-01 00:00\t12.5\r\n";
    n.tick();
    // Voltage is the ninth column, hence eight tabs before 12.5.
    EXPECT_EQ(d.lit("pp_tableau.txt"), titre_tab + "2021-01-01 00:00\t\t\t\t\t\t\t\t12.5\t\t\r\n");
    EXPECT_EQ(n.nb_dates, 1);
    // Two displays: after the accumulation, and after the build.
    EXPECT_EQ(v.affichages, 2);
}

TEST_F(TraiteScan, AucuneGardeLesColonnesDuScan) {
    const scan::Colonnes avant = n.colonnes;
    n.applique_specif(core::specif_aucune);
    EXPECT_EQ(n.colonnes.titre, avant.titre);
    // A fresh core has no columns to keep, so its title stays empty.
    core::Noyau neuf{b, v};
    neuf.applique_specif(core::specif_aucune);
    EXPECT_EQ(neuf.colonnes.titre, "");
}

} // namespace
