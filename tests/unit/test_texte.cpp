#include "texte.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace texte;

TEST(Texte, NormaliseSauts) {
    const std::vector<std::pair<std::string, std::string>> cas = {
        {"", ""},         {"a\r\nb", "a\r\nb"}, {"a\rb", "a\r\nb"},           {"a\nb", "a\r\nb"},
        {"a\r", "a\r\n"}, {"\n\r", "\r\n\r\n"}, {"\r\r\n\n", "\r\n\r\n\r\n"},
    };
    for (const auto& [t, attendu] : cas)
        EXPECT_EQ(normalise_sauts(t), attendu) << t;
}

// Lines as the boxes count them, and as Lignes gives them one by one.
TEST(Texte, LignesDUnTexte) {
    struct Cas {
        std::string texte;
        std::vector<std::string> lignes;
        bool derniere_pleine;
    };
    const std::vector<Cas> cas = {
        {"", {}, false},
        {"abc", {"abc"}, true},
        {"abc\r\n", {"abc"}, true},
        {"abc\r\n\r\n", {"abc", ""}, false},
        {"a\r\nb", {"a", "b"}, true},
        {"   ", {"   "}, true},
        {"\r\n", {""}, false},
        // A lone CR or LF breaks no line.
        {"a\rb\nc", {"a\rb\nc"}, true},
        {"a\r\n\r\nb", {"a", "", "b"}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(nb_lignes(c.texte), c.lignes.size());
        EXPECT_EQ(derniere_ligne_pleine(c.texte), c.derniere_pleine);
        std::vector<std::string> lues;
        Lignes lignes(c.texte);
        for (std::string_view l; lignes.suivante(l);)
            lues.emplace_back(l);
        EXPECT_EQ(lues, c.lignes);
    }
}

TEST(Texte, CaracteresUtf8) {
    EXPECT_EQ(nb_caracteres("abc"), 3u);
    EXPECT_EQ(nb_caracteres("é"), 1u);
    EXPECT_EQ(nb_caracteres("aé\r\n"), 4u);
    const std::string t = "aéb"; // 4 bytes
    EXPECT_EQ(octets_debut(t, 0), 0u);
    EXPECT_EQ(octets_debut(t, 2), 3u);
    EXPECT_EQ(octets_debut(t, 9), 4u);
    EXPECT_EQ(octets_fin(t, 1), 3u);
    EXPECT_EQ(octets_fin(t, 2), 1u);
    EXPECT_EQ(octets_fin(t, 9), 0u);
}

TEST(Texte, AjouteLigne) {
    struct Cas {
        std::string texte, ligne, attendu;
    };
    const std::vector<Cas> cas = {
        {"", "x", "x\r\n"},
        {"a\r\n", "x", "a\r\nx\r\n"},
        {"a", "x", "a\r\nx"},
        {"", "", "\r\n"},
    };
    for (Cas c : cas) {
        ajoute_ligne(c.texte, c.ligne);
        EXPECT_EQ(c.texte, c.attendu);
    }
}

TEST(Texte, SautsNormauxRendusSansCopie) {
    const std::pair<std::string, bool> cas[] = {
        {"", true},       {"a\r\nb\r\n", true}, {"a\nb", false},    {"a\rb", false},
        {"a\r", false},   {"\n", false},        {"\r\n\r\n", true}, {"x\r\r\n", false},
        {"\r\n\n", false}};
    for (const auto& [t, normal] : cas) {
        EXPECT_EQ(texte::sauts_normaux(t), normal) << t;
        std::string copie = t;
        const char* avant = copie.data();
        const std::string r = texte::normalise_sauts(std::move(copie));
        EXPECT_EQ(r, texte::normalise_sauts(std::string_view(t))) << t;
        if (normal && t.size() > 15) {
            EXPECT_EQ(r.data(), avant);
        }
    }
}
