// One working folder, one writer: a second Glanette on a folder in use takes
// nothing there and writes nothing there, says so once, and takes the folder
// at its first tick after the first one gives it back; the lock follows the
// folder and the files.
#include "ajout.h"
#include "journal_ajout.h"
#include "noyau_en_dossier.h"

#include <csignal>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using core::Boite;

namespace {

// One run of the program on a folder, in "aucune".
struct Glanette : NoyauSurDossier {
    explicit Glanette(const std::string& dossier) : NoyauSurDossier(dossier, core::specif_aucune) {}
};

TEST(VerrouDossier, LaSecondeNePrendRienPuisPrendLaSuite) {
    DossierTemp d;
    auto premiere = std::make_unique<Glanette>(d.chemin());
    premiere->copie("A");
    Glanette seconde(d.chemin());
    const std::string message = core::message_dossier_occupe(d.chemin());

    // Copies go to the first alone; the second says so once and shows the
    // clipboard, nothing more.
    const char* pendant[] = {"B", "C"};
    for (const char* t : pendant) {
        seconde.copie(t);
        premiere->copie(t);
    }
    EXPECT_TRUE(seconde.n.dossier_occupe());
    EXPECT_EQ(seconde.b.erreurs, std::vector<std::string>{message});
    EXPECT_EQ(seconde.n.nb_cumuls, 0);
    EXPECT_EQ(seconde.b.bips, 0);
    EXPECT_EQ(seconde.v.texte(Boite::pp), "C");
    EXPECT_EQ(d.lit("pp_cumul.txt"), "A\r\nB\r\nC");
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "C");

    // The first ends: the second's next tick takes the folder. The text the
    // first took is not taken again; the next one is, after the first's.
    premiere.reset();
    seconde.copie("C");
    EXPECT_FALSE(seconde.n.dossier_occupe());
    EXPECT_EQ(seconde.n.nb_cumuls, 0);
    seconde.copie("D");
    EXPECT_EQ(d.lit("pp_cumul.txt"), "A\r\nB\r\nC\r\nD");
    EXPECT_EQ(seconde.v.texte(Boite::cumul), "A\r\nB\r\nC\r\nD");
    EXPECT_EQ(seconde.n.nb_cumuls, 1);
    EXPECT_EQ(seconde.b.erreurs.size(), 1u);
}

// What a start on a folder in use finds beside the files (a write of the
// other Glanette's under way) is not its to clean; it is once the folder is
// its own.
TEST(VerrouDossier, UnDemarrageExcluNeToucheAuxFichiersDePersonne) {
    DossierTemp d;
    auto premiere = std::make_unique<Glanette>(d.chemin());
    premiere->copie("ancien");
    d.ecrit("pp_cumul.txt.AbCdEf", "une écriture de la première en cours");
    // An append of the first's cut short: its record, part of its text.
    ASSERT_TRUE(core::remplace_la_fin(d.fichier("pp_cumul.txt"), 6, "\r\nnouveau", 6));
    ASSERT_EQ(::truncate(d.fichier("pp_cumul.txt").c_str(), 12), 0);
    journal_pendant(d.fichier("pp_cumul.txt"), 6, 15);

    Glanette seconde(d.chemin());
    seconde.b.reponses_confirmation = {true};
    seconde.n.execute([&] { seconde.n.efface_tout(); });
    EXPECT_EQ(seconde.b.erreurs,
              std::vector<std::string>{core::message_dossier_occupe(d.chemin())});
    EXPECT_TRUE(seconde.b.questions.empty()) << "nothing to confirm: nothing is cleared";
    EXPECT_EQ(d.lit("pp_cumul.txt.AbCdEf"), "une écriture de la première en cours");
    EXPECT_EQ(d.lit("pp_cumul.txt"), "ancien\r\nnouv");
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "ancien");

    // The first is gone: the second cleans what it left, as a start would.
    premiere.reset();
    seconde.n.tick();
    EXPECT_EQ(d.lit("pp_cumul.txt.AbCdEf"), "<absent>");
    EXPECT_EQ(d.lit("pp_cumul.txt"), "ancien");
}

// The lock follows the folder: another name in the same folder keeps it, a
// folder chosen takes the new one at once and gives the old one back once
// the files have left it; a Glanette kept out that chooses another folder
// works there at once.
TEST(VerrouDossier, LeVerrouSuitLeDossier) {
    DossierTemp x, y, z;
    Glanette premiere(x.chemin());
    Glanette seconde(x.chemin());
    premiere.copie("A");
    struct Etape {
        const char* nom;
        std::function<void()> fait;
        bool premiere_exclue, seconde_exclue;
    };
    const Etape etapes[] = {
        {"deux sur un dossier", [] {}, false, true},
        {"la première change de nom de cumul",
         [&] { premiere.n.derive_chemins_cumul("autre.txt"); }, false, true},
        {"la première choisit un autre dossier: elle le prend, garde l'ancien",
         [&] {
             premiere.b.reponses_dossier = {y.chemin()};
             premiere.n.choisit_dossier();
         },
         false, true},
        {"ses fichiers y vont: l'ancien est libre",
         [&] {
             premiere.n.derive_chemins_cumul("pp_cumul.txt");
             premiere.n.derive_chemin_tableau("pp_tableau.txt");
         },
         false, false},
        {"la seconde choisit le dossier de la première",
         [&] {
             seconde.b.reponses_dossier = {y.chemin()};
             seconde.n.choisit_dossier();
         },
         false, true},
        {"puis un autre, libre: elle y travaille aussitôt",
         [&] {
             seconde.b.reponses_dossier = {z.chemin()};
             seconde.n.choisit_dossier();
         },
         false, false},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.nom);
        e.fait();
        premiere.copie(std::string("premiere: ") + e.nom);
        seconde.copie(std::string("seconde: ") + e.nom);
        EXPECT_EQ(premiere.n.dossier_occupe(), e.premiere_exclue);
        EXPECT_EQ(seconde.n.dossier_occupe(), e.seconde_exclue);
    }
    EXPECT_EQ(seconde.n.fichier_cumul, z.fichier("pp_cumul.txt"));
    EXPECT_EQ(z.lit("pp_cumul_tmp.txt"),
              "seconde: puis un autre, libre: elle y travaille aussitôt");
    EXPECT_EQ(y.lit("pp_cumul_tmp.txt"),
              "premiere: puis un autre, libre: elle y travaille aussitôt");
    // What the second took in x (once it was free) stayed there.
    EXPECT_EQ(x.lit("pp_cumul_tmp.txt"), "seconde: ses fichiers y vont: l'ancien est libre");
}

// The other Glanette is a real process: while it lives the folder is its
// own, killed its lock goes with it.
TEST(VerrouDossier, UnAutreProcessusTueLibereLeDossier) {
    DossierTemp d;
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t autre = ::fork();
    if (autre == 0) {
        core::Verrou v;
        const char pris =
            v.prend(d.fichier(core::nom_verrou_dossier)) == core::Verrou::pris ? 'o' : 'n';
        if (::write(tube[1], &pris, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(tube[1]);
    char pris = 0;
    ASSERT_EQ(::read(tube[0], &pris, 1), 1);
    ::close(tube[0]);
    ASSERT_EQ(pris, 'o');

    Glanette g(d.chemin());
    g.copie("pendant");
    EXPECT_TRUE(g.n.dossier_occupe());
    EXPECT_EQ(d.lit("pp_cumul.txt"), "<absent>");
    EXPECT_EQ(g.b.erreurs.size(), 1u);

    ::kill(autre, SIGKILL);
    ::waitpid(autre, nullptr, 0);
    g.copie("après");
    EXPECT_FALSE(g.n.dossier_occupe());
    EXPECT_EQ(d.lit("pp_cumul.txt"), "après");
    EXPECT_EQ(g.n.nb_cumuls, 1);
}

} // namespace
