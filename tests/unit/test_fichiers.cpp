#include "dossier_temp.h"
#include "erreur.h"
#include "fichiers.h"

#include <gtest/gtest.h>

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
