/*
 * Checks the text helpers and the large-buffer helpers, first on tables of small cases, then on
 * long texts. Two ways of numbering fields live side by side and must not be mixed: champ_n and
 * Champs skip zero-length fields, while remplace_champ counts them. The two replacing functions
 * change the text they are given, so their loops work on a copy of the case. The last test needs
 * texts over 16 MiB, because the cuts it checks fall at piece edges.
 */
#include "grandes_pages.h"
#include "util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace util;

// The limit includes the three dots. The tail gets max / 2 - 1 characters and the head one fewer:
// 10 gives 3 + 3 + 4, and 6 gives 1 + 3 + 2. An odd limit is not filled: 39 gives 17 + 3 + 18 =
// 38. With a limit of 3 or 0 a longer text becomes the bare dots, even where these exceed the
// limit.
TEST(Raccourcit, GardeLeDebutEtLaFinAutourDesPoints) {
    struct Cas {
        std::string texte;
        int max;
        std::string attendu;
    };
    const std::string abc = "abcdefghijkl";
    const std::vector<Cas> cas = {
        {abc, 10, "abc...ijkl"},
        {abc, 6, "a...kl"},
        {abc, 5, "...l"},
        {abc, 4, "...l"},
        {abc, 3, "..."},
        {abc, 0, "..."},
        {abc, 12, abc},
        {abc, 13, abc},
        {"", 0, ""},
        {"C:\\Mesures\\Campagne printemps 2021\\pp_tableau.txt", 39,
         "C:\\Mesures\\Campag...021\\pp_tableau.txt"},
        // Counted in characters: twelve "é" fit in 12 although they take 24 bytes.
        {"éééééééééééé", 12, "éééééééééééé"},
        {"éééééééééééé", 10, "ééé...éééé"},
        {"aébcdefghijé", 6, "a...jé"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte + " / " + std::to_string(c.max));
        EXPECT_EQ(raccourcit(c.texte, c.max), c.attendu);
    }
}

TEST(Raccourcit, TexteLong) {
    std::string t;
    for (int i = 0; i < 2000; ++i)
        t += static_cast<char>('a' + i % 26);
    // The tail is 1000 / 2 - 1 = 499 characters and the head 498, which makes 1000 with the dots.
    EXPECT_EQ(raccourcit(t, 1000), t.substr(0, 498) + "..." + t.substr(2000 - 499));
}

// Trimming the start stops at the last character, so three spaces come back as one; trimming the
// end, or both sides, leaves an empty text there.
TEST(SupBlancs, LesTroisFormes) {
    struct Cas {
        std::string texte, fin, debut, deux;
    };
    const std::vector<Cas> cas = {
        {"", "", "", ""},
        {" ", "", " ", ""},
        {"   ", "", " ", ""},
        {"ab  ", "ab", "ab  ", "ab"},
        {"  ab ", "  ab", "ab ", "ab"},
        {" a b ", " a b", "a b ", "a b"},
        // A tab is an ordinary character.
        {"\t ab\t ", "\t ab\t", "\t ab\t ", "\t ab\t"},
        {" \tab", " \tab", "\tab", "\tab"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE("[" + c.texte + "]");
        EXPECT_EQ(sup_blancs_fin(c.texte), c.fin);
        EXPECT_EQ(sup_blancs_debut(c.texte), c.debut);
        EXPECT_EQ(sup_blancs(c.texte), c.deux);
    }
}

TEST(SupBlancs, TextesLongs) {
    const std::string t = std::string(298, 'x') + "  ";
    EXPECT_EQ(sup_blancs_fin(t), std::string(298, 'x'));
    EXPECT_EQ(sup_blancs_debut(std::string(300, ' ') + "a"), "a");
    EXPECT_EQ(sup_blancs(std::string(300, ' ') + "a" + std::string(300, ' ')), "a");
}

// Fields are numbered from 1 after zero-length ones are dropped, then trimmed of spaces. A field
// made of spaces still counts and comes back empty, so in "a; ;b" the b is field 3. An empty
// result therefore does not tell a blank field from a number out of range.
TEST(ChampN, ChampsTriesEtVidesIgnores) {
    struct Cas {
        std::string texte;
        int n;
        char sep;
        std::string attendu;
    };
    const std::string t = ";;a;b ;; c;";
    const std::vector<Cas> cas = {
        {t, 1, ';', "a"},
        {t, 2, ';', "b"},
        {t, 3, ';', "c"},
        {t, 4, ';', ""},
        {t, 0, ';', ""},
        {t, -1, ';', ""},
        {"a; ;b", 2, ';', ""},
        {"a; ;b", 3, ';', "b"},
        {";;;", 1, ';', ""},
        {"", 1, ';', ""},
        {"x", 1, ';', "x"},
        {"x", 2, ';', ""},
        {"a;b", 2, ';', "b"},
        {";a;b;", 2, ';', "b"},
        {";a;b;", 3, ';', ""},
        // Double quotes are ordinary characters.
        {"\"a\";\"b\"", 2, ';', "\"b\""},
        {"2021-03-04 10:00:00\t1.52\t\t12.4", 3, '\t', "12.4"},
        {"  2021-03-04 10:00:00 \t1.52", 1, '\t', "2021-03-04 10:00:00"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte + " / " + std::to_string(c.n));
        EXPECT_EQ(champ_n(c.texte, c.n, c.sep), c.attendu);
    }
}

// A field of 300 characters comes back whole and does not shift the numbers of the fields after
// it.
TEST(ChampN, ChampAuDelaDe255Caracteres) {
    const std::string t = std::string(300, 'a') + "\t" + std::string(10, 'b') + "\t c ";
    EXPECT_EQ(champ_n(t, 1, '\t'), std::string(300, 'a'));
    EXPECT_EQ(champ_n(t, 2, '\t'), std::string(10, 'b'));
    EXPECT_EQ(champ_n(t, 3, '\t'), "c");
}

// The builder walks a line's fields with Champs; it must see the same fields
// as champ_n, in the same order, and nothing past them.
TEST(Champs, SuitChampN) {
    // Naming std::string here turns each literal into an object that lives through the whole
    // iteration, while string_views on its fields are in use.
    for (const std::string t : {";;a;b ;; c;", "a; ;b", ";;;", "", "x", " ; x ;;y"}) {
        SCOPED_TRACE(t);
        Champs champs(t, ';');
        std::string_view champ;
        int n = 1;
        // A blank field must still make suivant return true: in "a; ;b" the second step gives an
        // empty view, not the end of the walk.
        for (; champs.suivant(champ); ++n)
            EXPECT_EQ(champ, champ_n(t, n, ';'));
        // The loop leaves n one past the last field: 4 for the first text, which has three fields,
        // and 1 for ";;;", which has none.
        EXPECT_EQ(champ_n(t, n, ';'), "");
        // Asking again after the end must keep answering false.
        EXPECT_FALSE(champs.suivant(champ));
    }
}

TEST(RemplaceCar, ToutesLesOccurrences) {
    struct Cas {
        std::string texte;
        char a, b;
        std::string attendu;
    };
    const std::vector<Cas> cas = {
        {"a_b__c_", '_', '\t', "a\tb\t\tc\t"},
        {"1.52_3.10", '.', ',', "1,52_3,10"},
        {"abc", 'x', 'y', "abc"},
        {"", 'x', 'y', ""},
    };
    // Taken by value, since remplace_car rewrites the text it receives.
    for (Cas c : cas) {
        remplace_car(c.a, c.b, c.texte);
        EXPECT_EQ(c.texte, c.attendu);
    }
}

// Here zero-length fields count: in "a__c" field 2 is the gap between the separators. Number 0
// changes nothing, and a number past the last field appends the value to the line without adding
// separators. A separator inside the value is inserted as it stands.
TEST(RemplaceChamp, ChampsVidesComptes) {
    struct Cas {
        std::string ligne;
        int n;
        std::string valeur, attendu;
    };
    const std::vector<Cas> cas = {
        {"a_b_c", 0, "X", "a_b_c"},
        {"a_b_c", 1, "X", "X_b_c"},
        {"a_b_c", 2, "X", "a_X_c"},
        {"a_b_c", 3, "X", "a_b_X"},
        {"a_b_c", 4, "X", "a_b_cX"},
        {"a_b_c", 7, "X", "a_b_cX"},
        {"a__c", 2, "X", "a_X_c"},
        {"a__c", 3, "X", "a__X"},
        {"", 1, "X", "X"},
        {"", 2, "X", "X"},
        {"a_b_c", 2, "", "a__c"},
        {"a_b_c", 2, "x_y", "a_x_y_c"},
        {"2021-03-04 10:00:00__________", 3, "0.52", "2021-03-04 10:00:00__0.52________"},
    };
    for (Cas c : cas) {
        SCOPED_TRACE(c.ligne + " / " + std::to_string(c.n));
        remplace_champ(c.valeur, c.ligne, '_', c.n);
        EXPECT_EQ(c.ligne, c.attendu);
    }
}

// The line is 400 characters long; the 396 after the replaced field must survive unchanged.
TEST(RemplaceChamp, GardeLaFinDUneLongueLigne) {
    const std::string reste = std::string(396, 'r');
    std::string ligne = "a_b_" + reste;
    remplace_champ("X", ligne, '_', 2);
    EXPECT_EQ(ligne, "a_X_" + reste);
}

// Growing a large buffer keeps its elements and gives the room asked; the
// pages made ready past a text's end leave every byte as it was.
TEST(GrandesPages, PlaceAgrandieEtPagesPretes) {
    std::string t(3 << 20, 'a');
    // One byte that differs from the rest would show a copy that lost or moved its contents.
    t[12345] = 'b';
    const std::string avant = t;
    reserve_grand(t, 8 << 20);
    EXPECT_GE(t.capacity(), std::size_t{8} << 20);
    EXPECT_EQ(t, avant);
    std::vector<std::size_t> v = {1, 2, 3};
    reserve_grand(v, 1 << 20);
    EXPECT_EQ(v, (std::vector<std::size_t>{1, 2, 3}));
    // A range that starts and ends inside pages.
    std::vector<unsigned char> octets(5 * 4096 + 100);
    for (std::size_t i = 0; i < octets.size(); ++i)
        octets[i] = static_cast<unsigned char>(i * 7);
    const std::vector<unsigned char> copie = octets;
    // The range skips 33 bytes at each end of the buffer: 20580 - 66 = 20514 bytes.
    prepare_pages(octets.data() + 33, octets.size() - 66);
    // A length of zero must be accepted and touch nothing.
    prepare_pages(octets.data(), 0);
    EXPECT_EQ(octets, copie);
}

// A pass by pieces sees every byte once, in order, and never a CR LF or a
// UTF-8 character split between two pieces: each piece can be checked or
// counted on its own.
TEST(ParPieces, NeCoupeNiUnSautNiUnCaractere) {
    constexpr std::size_t piece = std::size_t{16} << 20;
    const std::string euro = "\xE2\x82\xAC";
    struct Cas {
        const char* nom;
        std::string texte;
    };
    std::vector<Cas> cas;
    std::string lignes;
    // Over twice the piece size, so this text needs at least three pieces.
    while (lignes.size() < 2 * piece + 100)
        lignes += "2021-03-04 10:00:00\t1,5 " + euro + "\r\n";
    cas.push_back({"lignes", lignes});
    // The euro sign starts 1, 2 or 3 bytes before the 16 MiB edge: the first two offsets put the
    // edge inside its three bytes, the third makes it end exactly there.
    for (std::size_t decalage : {1, 2, 3}) {
        // No line's end in the first piece; a character across its edge.
        std::string t(piece - decalage, 'x');
        t += euro + std::string(100, 'y');
        cas.push_back({"caractère", t});
    }
    // The CR is the last byte before the edge and the LF the first after it, so a cut at the full
    // piece size would part them.
    std::string cr(piece - 1, 'x');
    cr += "\r\n" + std::string(100, 'y');
    cas.push_back({"CR LF au bord", cr});
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::string relu;
        std::size_t pieces = 0;
        Adossement::par_pieces(c.texte, [&](std::string_view p) {
            ++pieces;
            EXPECT_FALSE(p.empty());
            EXPECT_LE(p.size(), piece);
            // UTF-8 continuation bytes have the form 10xxxxxx; a piece starting with one would
            // begin in the middle of a character.
            EXPECT_NE(static_cast<unsigned char>(p.front()) & 0xC0, 0x80);
            // relu still holds just the earlier pieces here, so the condition is true for all but
            // the last piece, after which no LF can follow.
            if (relu.size() + p.size() < c.texte.size()) {
                EXPECT_NE(p.back(), '\r');
            }
            relu.append(p);
        });
        EXPECT_GE(pieces, 2u);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both texts of many megabytes.
        EXPECT_TRUE(relu == c.texte);
    }
}
