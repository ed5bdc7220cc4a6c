// Real faults of the file system under the watcher: a full disk, a folder
// where files can be written but not created. They need root (to mount a
// small file system, or to become an ordinary user), as CI runs.
#include "noyau_en_dossier.h"
#include "petit_disque.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using core::Boite;

namespace {

// The watcher on a 1 MB tmpfs, to fill up for real.
class DisquePlein : public ::testing::Test {
protected:
    PetitDisque disque;
    const std::string& point = disque.chemin();
    BureauScript b;
    VueMemoire v;
    core::Noyau n{b, v};

    void SetUp() override {
        if (!disque.monte()) GTEST_SKIP() << disque.raison();
        n.dossier_choisi = point;
        n.derive_chemins_cumul("pp_cumul.txt");
        n.derive_chemin_tableau("pp_tableau.txt");
        n.applique_specif(core::specif_scan);
    }
    std::string lit(const std::string& nom) const {
        QFile f(QString::fromStdString(point + "/" + nom));
        if (!f.open(QIODevice::ReadOnly)) return "<absent>";
        return f.readAll().toStdString();
    }
    void remplit() const { disque.remplit(); }
    void libere() const { disque.libere(); }
    void copie(const std::string& t) {
        b.presse_papier = t;
        n.tick();
    }
};

TEST_F(DisquePlein, LesTextesPrisPendantLaPanneSontEcritsEnOrdreEnsuite) {
    const std::string a = "Timestamp\tTurbidity\r\n2021-01-01 10:00\t1.5\r\n";
    copie(a);
    const std::string cumul_avant = lit("pp_cumul.txt");
    const std::string tableau_avant = lit("pp_tableau.txt");
    ASSERT_EQ(cumul_avant, a);

    remplit();
    // Texts large enough that a write would have to go past the first page.
    const std::string bl = "2021-01-01 10:01\t" + std::string(6000, '7');
    copie(bl);
    copie(bl); // the same text again: nothing more
    copie("texte C");
    copie("texte D final");

    // Every file keeps its old bytes; one box for the lasting failure.
    EXPECT_EQ(lit("pp_cumul.txt"), cumul_avant);
    EXPECT_EQ(lit("pp_cumul_tmp.txt"), a);
    EXPECT_EQ(lit("pp_tableau.txt"), tableau_avant);
    ASSERT_EQ(b.erreurs.size(), 1u);
    EXPECT_EQ(b.erreurs[0], "Impossible de créer le fichier " + point + "/pp_cumul.txt.");
    const std::string attendu = a + "\r\n" + bl + "\r\ntexte C\r\ntexte D final";
    EXPECT_EQ(v.boites[static_cast<int>(Boite::cumul)], attendu);
    EXPECT_EQ(n.nb_cumuls, 4);
    EXPECT_EQ(b.bips, 4);
    EXPECT_EQ(QDir(QString::fromStdString(point)).entryList(QDir::Files).size(), 4)
        << "aucun fichier temporaire ne reste";

    // Room again: the next tick writes what was held, each text once.
    libere();
    n.tick();
    EXPECT_EQ(lit("pp_cumul.txt"), attendu);
    EXPECT_EQ(lit("pp_cumul_tmp.txt"), "texte D final");
    EXPECT_NE(lit("pp_tableau.txt"), tableau_avant);
    EXPECT_EQ(b.erreurs.size(), 1u);
    copie("texte D final");
    EXPECT_EQ(lit("pp_cumul.txt"), attendu);
    EXPECT_EQ(n.nb_cumuls, 4);
}

// The same with a text large enough to be written on its own thread: the
// failure comes back from the thread, shown once though every retry fails.
TEST_F(DisquePlein, UnGrosTexteEcritAuFondAttendLaPlace) {
    n.seuil_ecriture_de_fond = 4000;
    copie("A");
    remplit();
    const std::string gros = "2021-01-01 10:01\t" + std::string(6000, '7');
    copie(gros);
    suit_les_rappels(b, n);
    copie("texte C");
    suit_les_rappels(b, n);
    n.tick(); // a retry that fails again
    suit_les_rappels(b, n);
    n.attend_ecriture();
    EXPECT_EQ(lit("pp_cumul.txt"), "A");
    EXPECT_EQ(lit("pp_cumul_tmp.txt"), "A");
    ASSERT_EQ(b.erreurs.size(), 1u);
    EXPECT_EQ(b.erreurs[0], "Impossible de créer le fichier " + point + "/pp_cumul.txt.");
    EXPECT_EQ(n.textes_dus(), 2u);
    EXPECT_EQ(v.texte(Boite::anc_pp), "texte C");

    libere();
    n.tick();
    suit_les_rappels(b, n);
    n.attend_ecriture();
    EXPECT_EQ(lit("pp_cumul.txt"), "A\r\n" + gros + "\r\ntexte C");
    EXPECT_EQ(lit("pp_cumul_tmp.txt"), "texte C");
    EXPECT_EQ(n.textes_dus(), 0u);
    EXPECT_EQ(n.nb_cumuls, 3);
    EXPECT_EQ(b.erreurs.size(), 1u);
}

// The texts a close would lose are counted from the first one the file
// could not take to the write that takes them all.
TEST_F(DisquePlein, LesTextesDusSontComptesJusquALaReprise) {
    struct Etape {
        const char* copie;
        bool disque_plein_avant;
        std::size_t dus;
    };
    const Etape etapes[] = {
        {"A", false, 0}, {"B", true, 1}, {"B", false, 1}, {"C", false, 2}, {"D", false, 3},
    };
    for (const Etape& e : etapes) {
        if (e.disque_plein_avant) remplit();
        copie(e.copie);
        EXPECT_EQ(n.textes_dus(), e.dus) << e.copie;
    }
    ASSERT_EQ(lit("pp_cumul.txt"), "A");
    libere();
    n.tick();
    EXPECT_EQ(n.textes_dus(), 0u);
    EXPECT_EQ(lit("pp_cumul.txt"), "A\r\nB\r\nC\r\nD");
    EXPECT_EQ(b.erreurs.size(), 1u);
}

// The watcher on a folder, with a scripted desktop, in "aucune".
struct NoyauDans : NoyauSurDossier {
    explicit NoyauDans(const std::string& dossier)
        : NoyauSurDossier(dossier, core::specif_aucune, false) {}
};

// Runs `f` as an ordinary user (root ignores permission bits): in a child
// that drops root when the test runs as root. Gives the child's exit status.
template <class F> int en_utilisateur(F&& f) {
    if (geteuid() != 0) return f();
    const pid_t p = fork();
    if (p == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        _exit(f());
    }
    int statut = 0;
    waitpid(p, &statut, 0);
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : 98;
}

TEST(DossierVerrouille, FichiersInscriptiblesSansCreationPossible) {
    DossierTemp racine;
    const std::string d = racine.fichier("partage");
    QDir().mkpath(QString::fromStdString(d));
    for (const char* nom : {"pp_cumul.txt", "pp_cumul_tmp.txt", "pp_tableau.txt"}) {
        const std::string f = d + "/" + nom;
        QFile(QString::fromStdString(f)).open(QIODevice::WriteOnly);
        ::chmod(f.c_str(), 0666);
    }
    ::chmod(racine.chemin().c_str(), 0755);
    ::chmod(d.c_str(), 0555); // nothing can be created in it, its files can be written

    // The child reports through its exit status what went wrong, if anything.
    const int statut = en_utilisateur([&] {
        NoyauDans k(d);
        BureauScript& b = k.b;
        core::Noyau& n = k.n;
        k.copie("A");
        k.copie("B");
        if (!b.erreurs.empty()) return 1;
        if (core::lire_fichier(d + "/pp_cumul.txt") != "A\r\nB") return 2;
        if (core::lire_fichier(d + "/pp_cumul_tmp.txt") != "B") return 3;
        // A file that does not exist yet cannot be made there: the failure shows.
        b.presse_papier = "C";
        n.derive_chemins_cumul("nouveau.txt");
        n.tick();
        return b.erreurs.size() == 1 ? 0 : 4;
    });
    ::chmod(d.c_str(), 0755);
    EXPECT_EQ(statut, 0);
}

TEST(DossierVerrouille, DossierEnLectureSeuleGardeLesTextesPourPlusTard) {
    DossierTemp racine;
    const std::string d = racine.fichier("lecture_seule");
    QDir().mkpath(QString::fromStdString(d));
    ::chmod(racine.chemin().c_str(), 0755);
    if (geteuid() == 0 && ::chown(d.c_str(), 65534, 65534) != 0) FAIL() << "chown";

    const int statut = en_utilisateur([&] {
        NoyauDans k(d);
        BureauScript& b = k.b;
        core::Noyau& n = k.n;
        k.copie("A");
        for (const char* f : {"/pp_cumul.txt", "/pp_cumul_tmp.txt"})
            ::chmod((d + f).c_str(), 0444);
        ::chmod(d.c_str(), 0555);
        for (const char* t : {"B", "B", "C"})
            k.copie(t);
        if (b.erreurs.size() != 1) return 1;
        if (core::lire_fichier(d + "/pp_cumul.txt") != "A") return 2;
        ::chmod(d.c_str(), 0755);
        for (const char* f : {"/pp_cumul.txt", "/pp_cumul_tmp.txt"})
            ::chmod((d + f).c_str(), 0644);
        n.tick();
        if (core::lire_fichier(d + "/pp_cumul.txt") != "A\r\nB\r\nC") return 3;
        if (core::lire_fichier(d + "/pp_cumul_tmp.txt") != "C") return 4;
        return n.nb_cumuls == 3 ? 0 : 5;
    });
    EXPECT_EQ(statut, 0);
}

} // namespace
