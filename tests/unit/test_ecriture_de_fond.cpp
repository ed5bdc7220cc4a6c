// The files of a large text written on their own thread: the window's state
// follows the write once it is done, texts copied meanwhile come after it in
// their order, and commands wait for it.
#include "noyau_en_dossier.h"
#include "tableau.h"

#include <cstdio>

namespace {

using core::Boite;

// A probe block: its heading line, then a line of values a minute from
// minute `premier` on.
std::string bloc(int premier, int nb) {
    std::string t = "Timestamp\tTurbidity\tDOCeq\tNO3eq";
    for (int m = premier; m < premier + nb; ++m) {
        char ligne[80];
        std::snprintf(ligne, sizeof ligne, "\r\n2021-03-%02d %02d:%02d:00\t1.%d\t3.%d\t12.%d",
                      1 + m / 1440, m / 60 % 24, m % 60, m % 7, m % 5, m % 3);
        t += ligne;
    }
    return t;
}

class EcritureDeFond : public NoyauEnDossier {
protected:
    EcritureDeFond() { n.seuil_ecriture_de_fond = 1000; }
    std::string tableau() {
        return scan::construit_tableau(v.texte(Boite::cumul), n.colonnes, b.separateur).texte;
    }
};

TEST_F(EcritureDeFond, LesCopiesFaitesPendantLEcritureViennentApres) {
    const std::string petit = bloc(0, 3), gros = bloc(3, 60);
    ASSERT_GE(gros.size(), n.seuil_ecriture_de_fond);
    copie(petit);
    EXPECT_FALSE(n.ecriture_en_cours());
    // Room enough: the pages the text goes to are made ready on the thread.
    v.boites[static_cast<std::size_t>(Boite::cumul)].reserve(1 << 16);

    b.presse_papier = gros;
    n.tick();
    ASSERT_TRUE(n.ecriture_en_cours());
    // The boxes the thread reads refuse edits meanwhile; the boxes 1 and PP
    // show the text once its files hold it.
    EXPECT_TRUE(v.fige);
    EXPECT_EQ(v.texte(Boite::anc_pp), petit);
    while (n.ecriture_en_cours() && n.nb_cumuls < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        n.tick();
    }
    EXPECT_EQ(v.texte(Boite::cumul), petit + "\r\n" + gros);
    EXPECT_EQ(n.nb_cumuls, 2);
    EXPECT_EQ(b.bips, 2);

    // Copied while it may still be written: taken after it, once.
    b.presse_papier = "suivant";
    n.tick();
    suit_les_rappels(b, n);
    EXPECT_FALSE(n.ecriture_en_cours());
    EXPECT_FALSE(v.fige);
    const std::string cumul = petit + "\r\n" + gros + "\r\nsuivant";
    EXPECT_EQ(v.texte(Boite::cumul), cumul);
    EXPECT_EQ(d.lit("pp_cumul.txt"), cumul);
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "suivant");
    EXPECT_EQ(v.texte(Boite::anc_pp), "suivant");
    EXPECT_EQ(v.texte(Boite::tableau), tableau());
    EXPECT_EQ(d.lit("pp_tableau.txt"), tableau());
    EXPECT_EQ(n.nb_cumuls, 3);
    EXPECT_EQ(n.textes_dus(), 0u);
    EXPECT_TRUE(b.erreurs.empty()) << (b.erreurs.empty() ? "" : b.erreurs.front());

    // The same large text again is not taken again.
    b.presse_papier = gros;
    n.tick();
    suit_les_rappels(b, n);
    b.presse_papier = gros;
    n.tick();
    n.attend_ecriture();
    EXPECT_EQ(n.nb_cumuls, 4);
    EXPECT_EQ(d.lit("pp_cumul.txt"), cumul + "\r\n" + gros);
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), gros);
    EXPECT_EQ(v.texte(Boite::pp), gros);
    EXPECT_EQ(v.texte(Boite::anc_pp), gros);
}

// A cumul box without room for the text is copied into a larger buffer on
// the thread first, the text waiting in order; then it is taken as any other.
TEST_F(EcritureDeFond, UnCumulSansPlaceGranditAuFond) {
    const std::string petit = bloc(0, 40), gros = bloc(40, 60);
    ASSERT_GE(petit.size(), n.seuil_ecriture_de_fond);
    copie(petit);
    std::string& cumul = v.boites[static_cast<std::size_t>(Boite::cumul)];
    cumul.shrink_to_fit();
    ASSERT_LT(cumul.capacity(), petit.size() + 2 + gros.size());

    b.presse_papier = gros;
    n.tick();
    ASSERT_TRUE(n.ecriture_en_cours());
    EXPECT_TRUE(v.fige);
    EXPECT_EQ(v.texte(Boite::cumul), petit) << "the box is copied before it takes the text";
    EXPECT_EQ(n.nb_cumuls, 1);
    b.presse_papier = "suivant";
    n.tick();
    suit_les_rappels(b, n);
    n.attend_ecriture();
    const std::string attendu = petit + "\r\n" + gros + "\r\nsuivant";
    EXPECT_EQ(v.texte(Boite::cumul), attendu);
    EXPECT_GE(v.texte(Boite::cumul).capacity(), 2 * (petit.size() + 2 + gros.size()));
    EXPECT_EQ(d.lit("pp_cumul.txt"), attendu);
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "suivant");
    EXPECT_EQ(d.lit("pp_tableau.txt"), tableau());
    EXPECT_EQ(n.nb_cumuls, 3);
    EXPECT_FALSE(v.fige);
    EXPECT_TRUE(b.erreurs.empty()) << (b.erreurs.empty() ? "" : b.erreurs.front());
}

// The table of a large copy, built on its thread, waits while the room its
// end fills is made ready (its pages, or a larger buffer); then it is the
// box's table, in its file too.
class FinDeTableau : public EcritureDeFond, public ::testing::WithParamInterface<bool> {};

TEST_P(FinDeTableau, LaFinDuTableauDUnGrosTexteAttendSaPlace) {
    n.seuil_tableau_de_fond = 1;
    copie(bloc(0, 3));
    n.attend_tableau();
    std::string& t = v.boites[static_cast<std::size_t>(Boite::tableau)];
    if (GetParam())
        t.reserve(1 << 20);
    else
        t.shrink_to_fit();
    const std::string gros = bloc(3, 200);
    copie(gros);
    EXPECT_TRUE(n.tableau_en_construction() || n.ecriture_en_cours());
    n.attend_tableau();
    EXPECT_FALSE(n.tableau_en_construction());
    EXPECT_FALSE(n.ecriture_en_cours());
    EXPECT_FALSE(v.fige);
    EXPECT_EQ(v.texte(Boite::cumul), bloc(0, 3) + "\r\n" + gros);
    EXPECT_EQ(v.texte(Boite::tableau), tableau());
    EXPECT_EQ(d.lit("pp_tableau.txt"), tableau());
    EXPECT_EQ(n.nb_dates, 203);
    EXPECT_TRUE(b.erreurs.empty()) << (b.erreurs.empty() ? "" : b.erreurs.front());
}

INSTANTIATE_TEST_SUITE_P(Place, FinDeTableau, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? "avec_place" : "sans_place"; });

// A command given while the files are written waits for the write, then
// works on what it left.
TEST_F(EcritureDeFond, UneCommandeAttendLaFinDeLEcriture) {
    const std::string gros = bloc(0, 60);
    b.presse_papier = gros;
    n.tick();
    ASSERT_TRUE(n.ecriture_en_cours());
    n.execute([this] { n.copie_tableau(); });
    EXPECT_FALSE(n.ecriture_en_cours());
    EXPECT_EQ(d.lit("pp_cumul.txt"), gros);
    EXPECT_EQ(b.presse_papier, tableau());

    b.presse_papier = bloc(60, 60);
    n.tick();
    ASSERT_TRUE(n.ecriture_en_cours());
    b.reponses_confirmation.push_back(true);
    n.execute([this] { n.efface_tout(); });
    EXPECT_FALSE(n.ecriture_en_cours());
    EXPECT_EQ(v.texte(Boite::cumul), "");
    EXPECT_EQ(d.lit("pp_cumul.txt"), "");
    EXPECT_EQ(d.lit("pp_tableau.txt"), "");
    EXPECT_TRUE(b.erreurs.empty()) << (b.erreurs.empty() ? "" : b.erreurs.front());
}

} // namespace
