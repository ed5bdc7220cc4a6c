// The cumul file open in an editor that saves it while copies arrive: a
// save is only taken once whole, what it saved wins, and the texts taken
// meanwhile follow it. The saves are real writes to the real file, made
// while the program waits for it to rest, or by a writer process of its own.
#include "ajout.h"
#include "noyau_en_dossier.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using core::Boite;

namespace {

// The file emptied (as an editor that saves in place opens it) and, when
// given, these bytes written into it.
void sauve_en_place(const std::string& chemin, const std::string& octets) {
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, octets.data(), octets.size()), static_cast<ssize_t>(octets.size()));
    ::close(fd);
}
void ajoute_octets(const std::string& chemin, const std::string& octets) {
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, octets.data(), octets.size()), static_cast<ssize_t>(octets.size()));
    ::close(fd);
}
void sauve_par_renommage(const std::string& chemin, const std::string& octets) {
    const std::string tmp = chemin + ".editeur";
    {
        std::FILE* f = std::fopen(tmp.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(octets.data(), 1, octets.size(), f);
        std::fclose(f);
    }
    ASSERT_EQ(std::rename(tmp.c_str(), chemin.c_str()), 0);
}

const std::string sauvegarde = "texte de l'éditeur\r\nligne 2 changée à la main\r\nligne 3";

class Editeur : public NoyauEnDossier {
protected:
    Editeur() : NoyauEnDossier(core::specif_aucune) {}
    std::string cumul() const { return d.fichier("pp_cumul.txt"); }
    // One tick only: the test runs the ticks asked for itself.
    void copie(const std::string& t) {
        b.presse_papier = t;
        n.tick();
    }
    // The tick the program asked for, once its time has come, and what the
    // editor does meanwhile. False when it asked for none.
    bool rappel(const std::function<void()>& pendant = {}) {
        if (b.rappels.empty()) return false;
        const auto delai = b.rappels.back();
        b.rappels.clear();
        std::this_thread::sleep_for(delai / 2);
        if (pendant) pendant();
        std::this_thread::sleep_for(delai - delai / 2);
        n.tick();
        return true;
    }
};

// An editor's save under way when a copy comes: the program leaves the file
// alone, looks again at the ticks it asks for, and once the save has ended
// and rested, puts the copy after what it saved.
TEST_F(Editeur, UneSauvegardeEnCoursNEstPriseQuEntiere) {
    struct Cas {
        const char* nom;
        std::function<void(const std::string&)> debut;              // before the copy
        std::vector<std::function<void(const std::string&)>> suite; // before each later tick
        std::string attendu;
    };
    const std::string moitie = sauvegarde.substr(0, 20);
    const Cas cas[] = {
        {"vidé, puis écrit",
         [](const std::string& f) { sauve_en_place(f, ""); },
         {[](const std::string& f) { ajoute_octets(f, sauvegarde); }},
         sauvegarde + "\r\nB"},
        {"écrit en deux fois",
         [&](const std::string& f) { sauve_en_place(f, moitie); },
         {[&](const std::string& f) { ajoute_octets(f, sauvegarde.substr(moitie.size())); }},
         sauvegarde + "\r\nB"},
        {"écrit en trois fois",
         [](const std::string& f) { sauve_en_place(f, ""); },
         {[](const std::string& f) { ajoute_octets(f, sauvegarde.substr(0, 6)); },
          [](const std::string& f) { ajoute_octets(f, sauvegarde.substr(6, 10)); },
          [](const std::string& f) { ajoute_octets(f, sauvegarde.substr(16)); }},
         sauvegarde + "\r\nB"},
        {"renommé par-dessus",
         [](const std::string& f) { sauve_par_renommage(f, sauvegarde); },
         {},
         sauvegarde + "\r\nB"},
        {"vidé pour de bon", [](const std::string& f) { sauve_en_place(f, ""); }, {}, "B"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        d.ecrit("pp_cumul_tmp.txt", "autre");
        d.ecrit("pp_cumul.txt", "");
        copie("A");
        while (rappel()) {
        }
        ASSERT_EQ(d.lit("pp_cumul.txt"), "A");

        c.debut(cumul());
        std::string vu = d.lit("pp_cumul.txt");
        copie("B");
        // Each step of the save, made while the program waits, is left as
        // it is, the text kept in memory.
        for (const auto& etape : c.suite) {
            EXPECT_EQ(d.lit("pp_cumul.txt"), vu);
            EXPECT_EQ(n.textes_dus(), 1u);
            EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "A") << "not taken before the cumul holds it";
            ASSERT_TRUE(rappel([&] {
                etape(cumul());
                vu = d.lit("pp_cumul.txt");
            }));
        }
        while (rappel()) {
        }
        EXPECT_EQ(d.lit("pp_cumul.txt"), c.attendu);
        EXPECT_EQ(v.texte(Boite::cumul), c.attendu);
        EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "B");
        EXPECT_EQ(n.textes_dus(), 0u);
        EXPECT_TRUE(b.erreurs.empty());
    }
}

// A file that keeps changing is left alone: the texts wait in memory, the
// program asks for a few ticks and then waits for the ordinary ones, and the
// texts follow the save once it rests, with those copied later.
TEST_F(Editeur, UnFichierQuiChangeEncoreNEstNiLuNiEcrit) {
    copie("A");
    sauve_en_place(cumul(), "sauvegarde 0");
    copie("B");
    int rappels = 0;
    for (int k = 1; k <= 30; ++k) {
        const std::string texte = "sauvegarde " + std::to_string(k);
        if (rappel([&] { sauve_en_place(cumul(), texte); }))
            ++rappels;
        else
            sauve_en_place(cumul(), texte);
        EXPECT_EQ(d.lit("pp_cumul.txt"), texte);
    }
    EXPECT_GT(rappels, 0);
    EXPECT_LT(rappels, 30) << "a few quick ticks, not one per save for ever";
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "A") << "not taken before the cumul holds it";
    EXPECT_EQ(n.textes_dus(), 1u);
    sauve_en_place(cumul(), "sauvegarde encore");
    copie("C");
    EXPECT_EQ(d.lit("pp_cumul.txt"), "sauvegarde encore");
    EXPECT_EQ(n.textes_dus(), 2u);
    EXPECT_TRUE(b.erreurs.empty());

    // The editor's last save rests; the ordinary ticks write.
    sauve_en_place(cumul(), sauvegarde);
    copie("D");
    for (int k = 0; k < 100 && n.textes_dus() > 0; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        n.tick();
    }
    EXPECT_EQ(d.lit("pp_cumul.txt"), sauvegarde + "\r\nB\r\nC\r\nD");
    EXPECT_EQ(v.texte(Boite::cumul), d.lit("pp_cumul.txt"));
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "D");
    EXPECT_EQ(n.nb_cumuls, 4);
    EXPECT_TRUE(b.erreurs.empty());
}

// The append looks at the file right before it writes: one that another
// program changed since the program last saw it gets nothing, and nothing
// in it is undone.
TEST(AjoutSiInchange, UnFichierChangeDepuisNeRecoitRien) {
    struct Cas {
        const char* nom;
        std::function<void(const std::string&)> change;
        std::string reste; // what the file holds afterwards; "<absent>": no file
    };
    const Cas cas[] = {
        {"allongé", [](const std::string& f) { ajoute_octets(f, " et plus"); },
         "ancien texte et plus"},
        {"vidé", [](const std::string& f) { sauve_en_place(f, ""); }, ""},
        {"mêmes taille et date, autre fin",
         [](const std::string& f) {
             struct stat s {};
             ::stat(f.c_str(), &s);
             sauve_en_place(f, "ancien TEXTE");
             const timespec dates[2] = {s.st_atim, s.st_mtim};
             ::utimensat(AT_FDCWD, f.c_str(), dates, 0);
         },
         "ancien TEXTE"},
        {"renommé par-dessus", [](const std::string& f) { sauve_par_renommage(f, "ancien texte"); },
         "ancien texte"},
        {"supprimé", [](const std::string& f) { ::unlink(f.c_str()); }, "<absent>"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        DossierTemp d;
        const std::string f = d.fichier("c.txt");
        d.ecrit("c.txt", "ancien texte");
        const auto etat = core::etat_fichier(f);
        ASSERT_TRUE(etat);
        c.change(f);
        std::optional<core::EtatFichier> apres;
        EXPECT_EQ(core::ajoute_si_inchange(f, "\r\nnouveau", *etat, "texte", apres),
                  core::Ajout::fichier_change);
        EXPECT_EQ(d.lit("c.txt"), c.reste);
        EXPECT_FALSE(apres);
    }
    // Unchanged: appended, and its state after is the one seen.
    DossierTemp d;
    const std::string f = d.fichier("c.txt");
    d.ecrit("c.txt", "ancien texte");
    std::optional<core::EtatFichier> apres;
    ASSERT_EQ(core::ajoute_si_inchange(f, "\r\nnouveau", *core::etat_fichier(f), "texte", apres),
              core::Ajout::fait);
    EXPECT_EQ(d.lit("c.txt"), "ancien texte\r\nnouveau");
    EXPECT_EQ(apres, core::etat_fichier(f));
}

// A real writer process reloading and saving the file in a loop, in place
// or by renaming, while texts are copied; then it stops, and more texts are
// copied. The cumul begins with its last save, which begins with the month
// the file held, and every text copied after that save follows, in order,
// once, with only texts copied before it between.
TEST(EditeurReel, LaDerniereSauvegardeEtLesTextesDApresRestent) {
    for (const bool en_place : {true, false}) {
        SCOPED_TRACE(en_place ? "en place" : "renommé");
        DossierTemp d;
        BureauScript b;
        VueMemoire v;
        core::Noyau n{b, v};
        n.dossier_choisi = d.chemin();
        n.derive_chemins_cumul("pp_cumul.txt");
        n.derive_chemin_tableau("pp_tableau.txt");
        n.applique_specif(core::specif_aucune);
        std::string mois;
        for (int i = 1; i <= 20000; ++i)
            mois += "ancienne ligne " + std::to_string(i) + "\r\n";
        d.ecrit("pp_cumul.txt", mois);
        d.ecrit("pp_cumul_tmp.txt", "départ");
        const std::string f = d.fichier("pp_cumul.txt");
        const std::string derniere = d.fichier("derniere");
        n.charge_fichiers();

        const pid_t editeur = fork();
        if (editeur == 0) {
            static volatile std::sig_atomic_t arret = 0;
            std::signal(SIGTERM, [](int) { arret = 1; });
            std::string texte;
            // It reloads the file before each save, as editors do when it
            // changes on disk: what the program did to it stays, good or bad.
            for (int k = 1; !arret; ++k) {
                texte = core::lire_fichier(f) + "\r\nnote " + std::to_string(k);
                if (en_place) {
                    const int fd = ::open(f.c_str(), O_WRONLY | O_TRUNC);
                    ::usleep(5000);
                    if (fd < 0 || ::write(fd, texte.data(), texte.size()) < 0) _exit(1);
                    ::close(fd);
                } else {
                    const std::string tmp = f + ".editeur";
                    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                    if (fd < 0 || ::write(fd, texte.data(), texte.size()) < 0) _exit(1);
                    ::close(fd);
                    if (std::rename(tmp.c_str(), f.c_str()) != 0) _exit(1);
                }
                ::usleep(20000);
            }
            const int fd = ::open(derniere.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, texte.data(), texte.size()) < 0) _exit(1);
            _exit(0);
        }
        ASSERT_GT(editeur, 0);
        const auto copie = [&](int i) {
            b.presse_papier = "texte-" + std::to_string(i);
            n.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        for (int i = 1; i <= 30; ++i)
            copie(i);
        ::kill(editeur, SIGTERM);
        int statut = 0;
        ASSERT_EQ(::waitpid(editeur, &statut, 0), editeur);
        ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
        for (int i = 31; i <= 40; ++i)
            copie(i);
        for (int k = 0; k < 100 && n.textes_dus() > 0; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            n.tick();
        }

        EXPECT_EQ(n.textes_dus(), 0u);
        EXPECT_TRUE(b.erreurs.empty());
        const std::string cumul = d.lit("pp_cumul.txt");
        const std::string fin = d.lit("derniere");
        EXPECT_EQ(v.texte(Boite::cumul), cumul);
        ASSERT_EQ(cumul.substr(0, fin.size()), fin) << "its last save is whole, first";
        EXPECT_EQ(cumul.substr(0, mois.size()), mois) << "the month it began with stays";
        // After it, texts in the order they were copied, those after it all.
        std::vector<int> suite;
        std::size_t p = fin.size();
        while (p < cumul.size()) {
            ASSERT_EQ(cumul.compare(p, 8, "\r\ntexte-"), 0) << cumul.substr(p, 40);
            p += 8;
            const std::size_t q = cumul.find('\r', p);
            suite.push_back(std::stoi(cumul.substr(p, q - p)));
            p = q == std::string::npos ? cumul.size() : q;
        }
        for (std::size_t k = 1; k < suite.size(); ++k)
            EXPECT_LT(suite[k - 1], suite[k]);
        ASSERT_GE(suite.size(), 10u);
        EXPECT_EQ(std::vector<int>(suite.end() - 10, suite.end()),
                  (std::vector<int>{31, 32, 33, 34, 35, 36, 37, 38, 39, 40}));
    }
}

} // namespace
