/*
 * Checks the texts of the window's labels and title, computed from an EtatAffiche, and the Mesure
 * that counts lines and characters. textes_compteurs is given a whole state and returns every text
 * at once, so its tests need no window. The Mesure tests count a text in pieces, or cut and grown,
 * and require the same result as counting it whole.
 */
#include "compteurs.h"
#include "texte.h"

#include <gtest/gtest.h>

using core::EtatAffiche;
using core::textes_compteurs;

// Label16 shows the entries of the line list less one for the title, so an empty list gives -1;
// four entries give 3.
TEST(Compteurs, BoitesVidesEtCompteursAZero) {
    const auto t = textes_compteurs(EtatAffiche{});
    for (const auto* l : {&t.Label5, &t.Label7, &t.Label2})
        EXPECT_EQ(*l, "0 lignes");
    for (const auto* l : {&t.Label6, &t.Label8, &t.Label12})
        EXPECT_EQ(*l, "0 caractères");
    EXPECT_EQ(t.Label13, "0 cumuls");
    EXPECT_EQ(t.Label15, "0 dates");
    EXPECT_EQ(t.Label16, "-1 dates + titre");
    EXPECT_EQ(t.Label20, "  ");
    EXPECT_EQ(t.titre_fenetre, "Glanette ");
}

// A line ends at CR LF only, so a lone CR or LF adds a character but no line, and a last line
// without a break still counts. The table's first line is its title: three lines make 2 records,
// while a title alone leaves Label20 at two spaces. The window title shows the records if there
// are some, else the lines of the cumul.
TEST(Compteurs, LignesCaracteresEtTitreDeLaFenetre) {
    struct Cas {
        const char* cumul;
        const char* tableau;
        const char* lignes_cumul;
        const char* caracteres_cumul;
        const char* label20;
        const char* titre;
    };
    const Cas cas[] = {
        {"abc", "", "1 lignes", "3 caractères", "  ", "1 lignes "},
        {"abc\r\n", "", "1 lignes", "5 caractères", "  ", "1 lignes "},
        {"abc\r\n\r\n", "", "2 lignes", "7 caractères", "  ", "2 lignes "},
        {"a\r\nb", "T\r\n", "2 lignes", "4 caractères", "  ", "2 lignes "},
        {"a\rb\nc", "", "1 lignes", "5 caractères", "  ", "1 lignes "},
        // Characters, not bytes: é in UTF-8; in the code page é, € and °,
        // one byte each.
        {texte::utf8 ? "é" : "\xE9\x80\xB0", "", "1 lignes",
         texte::utf8 ? "1 caractères" : "3 caractères", "  ", "1 lignes "},
        {"", "T\r\n1\r\n2\r\n", "0 lignes", "0 caractères", "2 enregistrements + titre",
         "2 enregistrements + titre"},
        {"x", "T\r\n1\r\n2", "1 lignes", "1 caractères", "2 enregistrements + titre",
         "2 enregistrements + titre"},
    };
    for (const auto& c : cas) {
        EtatAffiche e;
        e.cumul = c.cumul;
        e.tableau = c.tableau;
        const auto t = textes_compteurs(e);
        EXPECT_EQ(t.Label5, c.lignes_cumul) << c.cumul;
        EXPECT_EQ(t.Label6, c.caracteres_cumul) << c.cumul;
        EXPECT_EQ(t.Label20, c.label20) << c.tableau;
        EXPECT_EQ(t.titre_fenetre, c.titre) << c.cumul << " / " << c.tableau;
    }
}

TEST(Compteurs, CompteursEtListeDesLignes) {
    EtatAffiche e;
    e.anc_pp = "x\r\ny";
    e.pp = "z";
    e.entrees_liste_lignes = 4;
    e.nb_cumuls = 12;
    e.nb_dates = 3;
    const auto t = textes_compteurs(e);
    EXPECT_EQ(t.Label7, "2 lignes");
    EXPECT_EQ(t.Label8, "4 caractères");
    EXPECT_EQ(t.Label2, "1 lignes");
    EXPECT_EQ(t.Label13, "12 cumuls");
    EXPECT_EQ(t.Label15, "3 dates");
    EXPECT_EQ(t.Label16, "3 dates + titre");
}

TEST(Compteurs, MesureProlongeeEgaleLaMesureEntiere) {
    // Split anywhere, a CR LF across the cut and a character of several bytes
    // included, the counts on the tail add up to the whole count.
    const std::string t = "Timestamp\tVoltage\r\n2021-01-01\t1,5 é\r\n\r\nfin\r\r\n\n€";
    // Adding the counts of both parts would be wrong. With a, CR LF, b cut after the a, the head
    // has 1 line and the tail 2, but the whole has 2. That is why prolonge is given the whole text
    // and the cut, and can look at the bytes on both sides.
    for (std::size_t cut = 0; cut <= t.size(); ++cut) {
        core::Mesure par_morceaux, entiere;
        par_morceaux.mesure(std::string_view(t).substr(0, cut));
        par_morceaux.prolonge(t, cut);
        entiere.mesure(t);
        EXPECT_EQ(par_morceaux.lignes(), entiere.lignes()) << cut;
        EXPECT_EQ(par_morceaux.caracteres(), entiere.caracteres()) << cut;
        // The same with the tail counted apart, as a large text taken is.
        core::Mesure debut, fin;
        debut.mesure(std::string_view(t).substr(0, cut));
        fin.mesure(std::string_view(t).substr(cut));
        debut.prolonge(t, cut, fin);
        EXPECT_EQ(debut.lignes(), entiere.lignes()) << cut;
        EXPECT_EQ(debut.caracteres(), entiere.caracteres()) << cut;
    }
    // The loop compares Mesure only with itself; this ties its counts to the plain functions of
    // texte.
    core::Mesure m;
    m.mesure(t);
    EXPECT_EQ(m.lignes(), texte::nb_lignes(t));
    EXPECT_EQ(m.caracteres(), texte::nb_caracteres(t));
}

// A text cut at a line start and grown again counts as the new text counted
// whole, whatever it was.
TEST(Mesure, RaccourcieEtProlongeeCommeMesureeEntiere) {
    const std::vector<std::string> textes = {"", "a", "a\r\n", "a\r\nb", "a\r\nb\r\n", "é\r\n\r\nxé",
                                             "\r\n\r\n"};
    const std::vector<std::string> fins = {"", "c", "\r\n", "d\r\ne", "ü\r\n"};
    for (const std::string& t : textes)
        for (std::size_t garde = 0; garde <= t.size(); ++garde) {
            // Both ends are tried even when they are not line starts: 0 drops everything, and the
            // full size keeps an unfinished last line that the new end may continue or close.
            // Elsewhere only a cut just after LF is kept.
            if (garde > 0 && garde < t.size() && t[garde - 1] != '\n') continue; // line starts
            for (const std::string& f : fins) {
                core::Mesure m, attendue;
                m.mesure(t);
                // raccourcit is given the old text, which m has just counted, and must come before
                // prolonge, which is given the new one. For a, CR LF, b kept to 3 bytes and grown
                // by c, m goes from 2 lines to 1, then back to 2.
                m.raccourcit(t, garde);
                const std::string nouveau = t.substr(0, garde) + f;
                m.prolonge(nouveau, garde);
                attendue.mesure(nouveau);
                EXPECT_EQ(m.lignes(), attendue.lignes()) << t << " | " << garde << " | " << f;
                EXPECT_EQ(m.caracteres(), attendue.caracteres()) << t << " | " << garde;
            }
        }
}
