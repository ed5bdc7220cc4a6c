// The table of a large cumul built on its own thread at start: copies taken
// meanwhile are in it once it is taken, and it is the table of the whole box.
#include "noyau_en_dossier.h"
#include "tableau.h"
#include "texte.h"

#include <sys/stat.h>

namespace {

using core::Boite;

// A month of probe copies in small: one block per copy, each with its own
// timestamps, some in a column set of their own.
std::string blocs(int premier, int nb, const char* sauts = "\r\n") {
    std::string t;
    for (int b = premier; b < premier + nb; ++b) {
        if (!t.empty()) t += sauts;
        t += b % 3 ? "Timestamp\tTurbidity\tDOCeq" : "Timestamp\tTemperature\tVoltage";
        for (int m = 0; m < 5; ++m)
            t += std::string(sauts) + "2021-01-" + std::to_string(10 + b / 1000) + " " +
                 std::to_string(1000 + b % 1000) + ":" + std::to_string(10 + m) + "\t1." +
                 std::to_string(m) + "\t" + std::to_string(b);
    }
    return t;
}

struct Cas {
    const char* nom;
    const char* sauts; // as the file holds them; the box always has CR LF
    bool tableau_deja_juste;
};

class TableauDeFond : public NoyauEnDossier, public ::testing::WithParamInterface<Cas> {
protected:
    std::string attendu() {
        return scan::construit_tableau(v.texte(Boite::cumul), n.colonnes, b.separateur).texte;
    }
};

TEST_P(TableauDeFond, LesCopiesFaitesPendantLaConstructionYSont) {
    const Cas& c = GetParam();
    d.ecrit("pp_cumul.txt", blocs(0, 400, c.sauts));
    if (c.tableau_deja_juste) {
        d.ecrit(
            "pp_tableau.txt",
            scan::construit_tableau(texte::normalise_sauts(d.lit("pp_cumul.txt")), n.colonnes, '.')
                .texte);
    }
    struct stat avant {};
    ::stat(d.fichier("pp_tableau.txt").c_str(), &avant);
    n.seuil_tableau_de_fond = 1;
    n.charge_fichiers();
    n.traite_scan();
    ASSERT_TRUE(n.tableau_en_construction());
    // The thread reads the box's bytes from the file: one with other line
    // breaks is written so first, as the next copy would (Windows cannot
    // replace a file that the thread holds open).
    EXPECT_EQ(d.lit("pp_cumul.txt"), v.texte(Boite::cumul));
    // Taken while the table is built: the cumul's files at once.
    copie(blocs(400, 1));
    copie(blocs(401, 1));
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), blocs(401, 1));
    n.attend_tableau();
    EXPECT_FALSE(n.tableau_en_construction());
    EXPECT_EQ(n.nb_cumuls, 2);
    EXPECT_EQ(v.texte(Boite::cumul), texte::normalise_sauts(blocs(0, 400, c.sauts)) + "\r\n" +
                                         blocs(400, 1) + "\r\n" + blocs(401, 1));
    EXPECT_EQ(v.texte(Boite::tableau), attendu());
    EXPECT_EQ(d.lit("pp_tableau.txt"), attendu());
    EXPECT_EQ(n.nb_dates, 402 * 5);
    EXPECT_TRUE(b.erreurs.empty()) << (b.erreurs.empty() ? "" : b.erreurs.front());
    struct stat pris {};
    ::stat(d.fichier("pp_tableau.txt").c_str(), &pris);
    if (c.tableau_deja_juste) {
        EXPECT_EQ(pris.st_ino, avant.st_ino) << "a right file stays";
    }
    // Then copies go on from the table taken, appended to its file (here on
    // the builder's thread too, every copy being large beside the threshold).
    copie(blocs(402, 1));
    n.attend_tableau();
    EXPECT_EQ(d.lit("pp_tableau.txt"), attendu());
    struct stat apres {};
    ::stat(d.fichier("pp_tableau.txt").c_str(), &apres);
    EXPECT_EQ(apres.st_ino, pris.st_ino) << "appended to";
}

INSTANTIATE_TEST_SUITE_P(Cumuls, TableauDeFond,
                         ::testing::Values(Cas{"crlf", "\r\n", false}, Cas{"lf", "\n", false},
                                           Cas{"deja_juste", "\r\n", true}),
                         [](const auto& i) { return std::string(i.param.nom); });

// A command that needs the table says so while it is built, and a clear
// stops the build.
TEST_F(NoyauEnDossier, CommandesPendantLaConstruction) {
    d.ecrit("pp_cumul.txt", blocs(0, 2000));
    n.seuil_tableau_de_fond = 1;
    n.charge_fichiers();
    n.traite_scan();
    ASSERT_TRUE(n.tableau_en_construction());
    n.copie_tableau();
    if (n.tableau_en_construction()) {
        ASSERT_EQ(b.notices.size(), 1u);
        EXPECT_EQ(b.notices[0].rfind("Le tableau est en cours de construction (", 0), 0u);
    }
    b.reponses_confirmation.push_back(true);
    n.efface_tout();
    EXPECT_FALSE(n.tableau_en_construction());
    EXPECT_EQ(d.lit("pp_tableau.txt"), "");
    EXPECT_EQ(v.texte(Boite::tableau), "");
}

} // namespace
