#include "texte.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(Texte, Caracteres) {
    // The same counts in UTF-8 and in a code page of one byte a character
    // (Windows-1252: "é" is E9, "€" is 80, "°" is B0).
    struct Cas {
        bool en_utf8;
        std::string texte; // "a", a two-byte or one-byte "é", "b"
        std::size_t octets_e;
    };
    const Cas cas[] = {{true, "a\xC3\xA9\x62", 2}, {false, "a\xE9\x62", 1}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.en_utf8);
        const std::string& t = c.texte;
        EXPECT_EQ(nb_caracteres("abc", c.en_utf8), 3u);
        EXPECT_EQ(nb_caracteres(t, c.en_utf8), 3u);
        EXPECT_EQ(nb_caracteres(t + "\r\n", c.en_utf8), 5u);
        EXPECT_EQ(octets_debut(t, 0, c.en_utf8), 0u);
        EXPECT_EQ(octets_debut(t, 2, c.en_utf8), 1 + c.octets_e);
        EXPECT_EQ(octets_debut(t, 9, c.en_utf8), t.size());
        EXPECT_EQ(octets_fin(t, 1, c.en_utf8), 1 + c.octets_e);
        EXPECT_EQ(octets_fin(t, 2, c.en_utf8), 1u);
        EXPECT_EQ(octets_fin(t, 9, c.en_utf8), 0u);
    }
    // Long texts, counted in blocks of words: every length around the
    // blocks' edges, continuation bytes in every lane of a word.
    std::string long_texte;
    std::size_t attendu = 0;
    for (int i = 0; long_texte.size() < 3 * 2040 + 20; ++i) {
        long_texte += i % 3 == 0 ? "\xE2\x82\xAC" : i % 3 == 1 ? "\xC3\xA9" : "a";
        ++attendu;
    }
    for (std::size_t n = 2030; n < long_texte.size(); n += 7) {
        const std::string_view debut = std::string_view(long_texte).substr(0, n);
        std::size_t suites = 0;
        for (const char o : debut)
            suites += (static_cast<unsigned char>(o) & 0xC0) == 0x80 ? 1 : 0;
        EXPECT_EQ(nb_caracteres(debut, true), n - suites) << n;
    }
    EXPECT_EQ(nb_caracteres(long_texte, true), attendu);
    // Bytes counted eight at a time: every length around the blocks' edges,
    // the byte sought in every lane, and bytes one bit away from it.
    std::string melange;
    for (std::size_t i = 0; melange.size() < 3 * 2040 + 20; ++i)
        melange += i % 5 == 0 ? '\n' : i % 5 == 1 ? '\x8a' : i % 5 == 2 ? '\x0b' : 'x';
    for (std::size_t n = 0; n < melange.size(); n += n < 40 ? 1 : 13) {
        const std::string_view debut = std::string_view(melange).substr(0, n);
        EXPECT_EQ(compte(debut, '\n'), static_cast<std::size_t>(std::count(debut.begin(), debut.end(), '\n'))) << n;
        EXPECT_EQ(compte(debut, '\x8a'), static_cast<std::size_t>(std::count(debut.begin(), debut.end(), '\x8a'))) << n;
    }
    // In the code page, bytes that UTF-8 would take for a sequence's
    // continuation are characters of their own.
    EXPECT_EQ(octets_debut("\x80\xB0\xB2\xB5", 2, false), 2u);
    EXPECT_EQ(octets_fin("\x80\xB0\xB2\xB5", 1, false), 3u);
}

// Counted eight bytes at a time: sequences of every length across the
// eight-byte steps, from every offset.
TEST(Texte, CaracteresUtf8ParHuitOctets) {
    const std::string motif = "aé€😀\r\nxyz";
    std::string long_texte;
    for (int i = 0; i < 7; ++i)
        long_texte += motif;
    EXPECT_EQ(nb_caracteres(long_texte, true), 7u * 9u);
    for (std::size_t debut = 0; debut < 12; ++debut) {
        const std::string_view v = std::string_view(long_texte).substr(debut);
        std::size_t n = 0;
        for (char c : v)
            n += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
        EXPECT_EQ(nb_caracteres(v, true), n) << debut;
    }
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
        {"", true},    {"a\r\nb\r\n", true}, {"a\nb", false},    {"a\rb", false},  {"a\r", false},
        {"\n", false}, {"\r\n\r\n", true},   {"x\r\r\n", false}, {"\r\n\n", false}};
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

// What a search-and-replace of CR LF by LF gives, left to right, as a
// reference for the one-pass routine.
std::string remplace_crlf(std::string t) {
    for (std::size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p + 1))
        t.replace(p, 2, "\n");
    return t;
}

TEST(Texte, CrLfEnLf) {
    const std::pair<std::string, std::string> cas[] = {
        {"", ""},
        {"a\r\nb\r\n", "a\nb\n"},
        {"\r\n", "\n"},
        {"a\rb", "a\rb"},                         // a lone CR stays
        {"a\nb\n\n", "a\nb\n\n"},                 // lone LFs stay
        {"fin\r", "fin\r"},                       // a CR at the end
        {"\r", "\r"},                             // alone
        {"\n\r", "\n\r"},                         // LF then CR: no pair
        {"x\r\r\n", "x\r\n"},                     // only the CR next to the LF goes
        {"\r\n\r\n\r\n", "\n\n\n"},               // pairs in a row
        {"été\r\n€ 漢字\r\n😀", "été\n€ 漢字\n😀"}, // multi-byte characters
        {"caf\xe9\r\n\xff\xfe\r\r\n\xc3", "caf\xe9\n\xff\xfe\r\n\xc3"}, // not UTF-8
        {std::string("a\0\r\n\0", 5), std::string("a\0\n\0", 4)},
    };
    for (const auto& [t, attendu] : cas) {
        SCOPED_TRACE(::testing::PrintToString(t));
        EXPECT_EQ(crlf_en_lf(t), attendu);
        EXPECT_EQ(remplace_crlf(t), attendu);
    }

    // Every text of up to seven bytes made of a letter, CR, LF and pieces of
    // a character: the same as the search-and-replace.
    const std::string alphabet[] = {"a", "\r", "\n", "\xc3", "\xa9"};
    std::vector<std::string> textes = {""};
    for (int longueur = 0; longueur < 7; ++longueur) {
        std::vector<std::string> plus;
        for (const std::string& t : textes)
            for (const std::string& c : alphabet)
                plus.push_back(t + c);
        for (const std::string& t : plus) {
            const std::string attendu = remplace_crlf(t);
            ASSERT_EQ(crlf_en_lf(t), attendu) << ::testing::PrintToString(t);
            ASSERT_EQ(taille_crlf_en_lf(t), attendu.size()) << ::testing::PrintToString(t);
            // Converted in two pieces cut anywhere, a pair's CR and LF
            // falling in different pieces: the same bytes.
            for (std::size_t coupe = 0; coupe <= t.size(); ++coupe) {
                std::string morceaux;
                ajoute_crlf_en_lf(t, 0, coupe, morceaux);
                ajoute_crlf_en_lf(t, coupe, t.size(), morceaux);
                ASSERT_EQ(morceaux, attendu) << ::testing::PrintToString(t) << " " << coupe;
            }
        }
        textes = std::move(plus);
    }
}

TEST(Texte, Utf8BienForme) {
    const std::pair<std::string, bool> cas[] = {
        {"", true},
        {"ascii\r\n\t seul", true},
        {"été € 漢字 😀", true},
        {"\xef\xbf\xbe\xef\xbf\xbf", true}, // non-characters are characters
        {"\xef\xbb\xbf"
         "abc",
         true},                     // a byte-order mark too
        {"\xf4\x8f\xbf\xbf", true}, // U+10FFFF
        {std::string("a\0b", 3), true},
        {"caf\xe9", false}, // Latin-1
        {"\xff", false},
        {"\x80", false}, // a continuation alone
        {"\xc3", false}, // cut at the end
        {"\xe2\x82", false},
        {"\xc3"
         "a",
         false},                     // cut before ASCII
        {"\xc0\x80", false},         // overlong NUL
        {"\xe0\x9f\xbf", false},     // overlong
        {"\xf0\x8f\xbf\xbf", false}, // overlong
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"0123456789abcdef\xe9", false}, // after a run of ASCII
        {"0123456789abcdefé", true},
    };
    for (const auto& [t, bien] : cas)
        EXPECT_EQ(utf8_bien_forme(t), bien) << ::testing::PrintToString(t);
}
