#include "dossier_temp.h"
#include "erreur.h"
#include "fichiers.h"

#include <QDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace core;

TEST(Fichiers, LectureNormaliseLesSauts) {
    DossierTemp d;
    d.ecrit("a.txt", std::string("x\ry\nz\r\n\r\rw\0v", 13));
    EXPECT_EQ(lire_fichier(d.fichier("a.txt")), std::string("x\r\ny\r\nz\r\n\r\n\r\nw\0v", 17));
}

TEST(Fichiers, EcritureExacteSansRienAjouter) {
    DossierTemp d;
    for (const std::string t : {"", "abc", "a\r\nb\r\n", "é\r\n"}) {
        ecrire_fichier(d.fichier("f.txt"), t);
        EXPECT_EQ(d.lit("f.txt"), t);
    }
}

TEST(Fichiers, ExistenceDistingueFichierEtDossier) {
    DossierTemp d;
    d.ecrit("f.txt", "x");
    EXPECT_TRUE(fichier_existe(d.fichier("f.txt")));
    EXPECT_FALSE(fichier_existe(d.chemin()));
    EXPECT_FALSE(fichier_existe(d.fichier("absent.txt")));
    EXPECT_FALSE(fichier_existe(""));
    EXPECT_TRUE(dossier_existe(d.chemin()));
    EXPECT_FALSE(dossier_existe(d.fichier("f.txt")));
}

TEST(Fichiers, EchecsPortentLeMessageEtLaissentLAncienFichier) {
    DossierTemp d;
    d.ecrit("garde.txt", "ancien\r\n");
    const std::string absent = d.fichier("manque/f.txt");
    try {
        ecrire_fichier(absent, "x");
        FAIL();
    } catch (const Erreur& e) {
        EXPECT_EQ(std::string(e.what()), "Impossible de créer le fichier " + absent);
    }
    // A name that is a folder cannot be replaced by a file.
    EXPECT_THROW(ecrire_fichier(d.chemin(), "x"), Erreur);
    EXPECT_THROW(lire_fichier(absent), Erreur);
    try {
        lire_fichier(d.chemin());
        FAIL();
    } catch (const Erreur& e) {
        EXPECT_EQ(std::string(e.what()), "Impossible d'ouvrir le fichier " + d.chemin());
    }
    EXPECT_EQ(d.lit("garde.txt"), "ancien\r\n");
}

TEST(Fichiers, PointFinalSelonLeDernierCaractere) {
    const std::pair<std::string, std::string> cas[] = {
        {"Impossible de créer le fichier /a/b.txt", "Impossible de créer le fichier /a/b.txt."},
        {"fini.", "fini."},
        {"tiret-", "tiret-"},
        {"espace ", "espace "},
        {"barre/", "barre/."},
        {"chiffre 7", "chiffre 7."},
        {"", ""},
    };
    for (const auto& [m, attendu] : cas)
        EXPECT_EQ(avec_point(m), attendu);
}

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>

// A write cut short (here by a file size limit, as a full disk would) must
// leave the old file whole, byte for byte.
TEST(Fichiers, EcritureCoupeeLaisseLAncienFichierIntact) {
    DossierTemp d;
    const std::string ancien = "ancien cumul\r\nligne 2\r\n";
    d.ecrit("cumul.txt", ancien);

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit avant{};
    getrlimit(RLIMIT_FSIZE, &avant);
    rlimit limite = avant;
    limite.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    bool echec = false;
    try {
        ecrire_fichier(d.fichier("cumul.txt"), std::string(100000, 'x'));
    } catch (const Erreur&) {
        echec = true;
    }
    setrlimit(RLIMIT_FSIZE, &avant);

    EXPECT_TRUE(echec);
    EXPECT_EQ(d.lit("cumul.txt"), ancien);
}
#endif

// The system reads a path only up to a NUL: with one, every call would reach
// the file named by the bytes before it. None of them may.
TEST(Fichiers, CheminAvecNulNeNommeAucunFichier) {
    DossierTemp d;
    d.ecrit("a", "avant\r\n");
    const std::string cas[] = {
        d.fichier(std::string("a\0b", 3)),     // the bytes before name a file
        d.fichier(std::string("n\0b", 3)),     // ... names nothing
        d.fichier(std::string("a\0", 2)),      // the NUL last
        std::string("\0", 1) + d.fichier("a"), // the NUL first
    };
    for (const std::string& chemin : cas) {
        std::string vu = chemin;
        for (std::size_t p; (p = vu.find('\0')) != std::string::npos;)
            vu.replace(p, 1, "\\0");
        try {
            ecrire_fichier(chemin, "x");
            ADD_FAILURE() << vu;
        } catch (const Erreur& e) {
            EXPECT_EQ(std::string(e.what()), "Impossible de créer le fichier " + vu);
        }
        try {
            static_cast<void>(lire_fichier(chemin));
            ADD_FAILURE() << vu;
        } catch (const Erreur& e) {
            EXPECT_EQ(std::string(e.what()), "Impossible d'ouvrir le fichier " + vu);
        }
        EXPECT_EQ(lire_fin(chemin, 10), "") << vu;
        EXPECT_FALSE(fichier_existe(chemin)) << vu;
        EXPECT_FALSE(etat_fichier(chemin)) << vu;
        EXPECT_FALSE(dossier_existe(chemin + std::string("\0", 1))) << vu;
    }
    EXPECT_FALSE(dossier_existe(d.chemin() + std::string("\0/", 2)));
    EXPECT_EQ(d.lit("a"), "avant\r\n");
    EXPECT_EQ(d.lit("n"), "<absent>");
    EXPECT_EQ(
        QDir(QString::fromStdString(d.chemin())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{"a"});
}

#ifndef _WIN32
// On Linux a folder's name is bytes: one that is not UTF-8 (a Latin-1 name,
// a stray byte) holds the files as any other, reached by its exact bytes.
TEST(Fichiers, DossierQuiNEstPasEnUtf8) {
    DossierTemp d;
    const std::string noms[] = {"donn\xe9"
                                "es",
                                "\xff\xfe", "d\xe9j\xe0/sous", "d\xe9j\xe0/d\xe9j\xe0 ",
                                "d\xc3\xa9j\xc3\xa0"};
    for (const std::string& nom : noms) {
        const std::string dossier = d.fichier(nom);
        std::filesystem::create_directories(dossier);
        const std::string f = dossier + "/pp_cumul.txt";
        EXPECT_TRUE(dossier_existe(dossier)) << nom;
        EXPECT_FALSE(fichier_existe(f)) << nom;
        ecrire_fichier(f, "un\r\n");
        ecrire_fichier(f, "un\r\ndeux");
        EXPECT_TRUE(fichier_existe(f)) << nom;
        EXPECT_EQ(lire_fichier(f), "un\r\ndeux") << nom;
        EXPECT_EQ(lire_fin(f, 4), "deux") << nom;
        ASSERT_TRUE(etat_fichier(f)) << nom;
        EXPECT_EQ(etat_fichier(f)->taille, 8) << nom;
        // Exactly there, by the system's own call on the same bytes.
        std::ifstream brut(f, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(brut), {}), "un\r\ndeux") << nom;
    }
    // Nothing was made under a name Qt would have given those bytes.
    for (const QString& n : QDir(QString::fromStdString(d.chemin()))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_FALSE(n.contains(QChar(0xfffd))) << n.toStdString();
}

// A file's own name that is not UTF-8 cannot be told to Qt: refused rather
// than written under another name.
TEST(Fichiers, NomPropreQuiNEstPasEnUtf8Refuse) {
    DossierTemp d;
    const std::string f = d.fichier("\xe9t\xe9.txt");
    EXPECT_THROW(ecrire_fichier(f, "x"), Erreur);
    EXPECT_EQ(
        QDir(QString::fromStdString(d.chemin())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{});
    std::ofstream(f, std::ios::binary) << "y";
    EXPECT_TRUE(fichier_existe(f));
    EXPECT_THROW(lire_fichier(f), Erreur);
}
#endif

// Read a piece at a time, whatever the piece size, a file gives the text
// lire_fichier gives; each piece but the last ends a line; what is appended
// after the reader opened the file is not read.
TEST(Fichiers, LectureParMorceauxCommeLectureEntiere) {
    DossierTemp d;
    const std::vector<std::string> textes = {"", "a", "a\r\nb", "x\ry\nz\r\n\r\rw", "\n\n\r\r",
                                             "longue ligne sans fin", "é\r\nà\n"};
    for (const std::string& t : textes)
        for (std::size_t taille = 1; taille <= 8; ++taille) {
            d.ecrit("f.txt", t);
            LecteurParMorceaux l(d.fichier("f.txt"));
            d.ecrit("f.txt", t + "\r\nplus tard"); // appended while it is read
            std::string lu;
            std::vector<std::string> bouts;
            while (auto b = l.suivant(taille))
                bouts.push_back(*b);
            for (std::size_t i = 0; i + 1 < bouts.size(); ++i)
                EXPECT_TRUE(bouts[i].ends_with("\r\n")) << t << " / " << taille;
            for (const std::string& b : bouts)
                lu += b;
            d.ecrit("f.txt", t);
            EXPECT_EQ(lu, lire_fichier(d.fichier("f.txt"))) << t << " / " << taille;
        }
}
