// Undo and redo: which edits make one step, where the selection comes back,
// what the program's own changes do to the history, and what it costs.
#include "outils_boite.h"

#include <QClipboard>

namespace {

using Geste = std::function<void(BoiteTexte&)>;

Geste suite(std::initializer_list<Geste> gestes) {
    std::vector<Geste> g(gestes);
    return [g](BoiteTexte& b) {
        for (const Geste& x : g)
            x(b);
    };
}

const Geste annule = touche(Qt::Key_Z, Qt::ControlModifier);

// Each case: a text and its selection, the user's edits, how many Ctrl+Z,
// then the bytes and the selection they give back; Ctrl+Y as many times
// brings the edited bytes again.
struct Annulation {
    const char* nom;
    std::string avant;
    std::size_t ancre, curseur;
    Geste edits;
    std::string apres;
    int nb_annulations;
    std::string texte_annule;
    std::size_t ancre_annule, curseur_annule;
};

TEST(Annulation, PasDAnnulation) {
    const Annulation cas[] = {
        {"la frappe fait un pas", "", 0, 0, texte_tape("abc déf"), octets("abc déf"), 1, "", 0, 0},
        {"entrée coupe les pas", "", 0, 0,
         suite({texte_tape("ab"), touche(Qt::Key_Return), texte_tape("cd")}), "ab\r\ncd", 2, "ab",
         2, 2},
        {"retours arrière fondus", "abcdef", 6, 6,
         suite({touche(Qt::Key_Backspace), touche(Qt::Key_Backspace), touche(Qt::Key_Backspace)}),
         "abc", 1, "abcdef", 6, 6},
        {"suppressions fondues", "abcdef", 0, 0,
         suite({touche(Qt::Key_Delete), touche(Qt::Key_Delete), touche(Qt::Key_Delete)}), "def", 1,
         "abcdef", 0, 0},
        {"retour arrière sur un saut à part", "ab\r\ncd", 6, 6,
         suite({touche(Qt::Key_Backspace), touche(Qt::Key_Backspace), touche(Qt::Key_Backspace)}),
         "ab", 1, "ab\r\n", 4, 4},
        {"frappe sur une sélection", "hello world", 0, 5, texte_tape("Xy"), "Xy world", 1,
         "hello world", 0, 5},
        {"tout sélectionner puis une touche", "gros\r\ntexte", 0, 0,
         suite({touche(Qt::Key_A, Qt::ControlModifier), texte_tape("x")}), "x", 1, "gros\r\ntexte",
         0, 11},
        {"un déplacement coupe la frappe", "", 0, 0,
         suite({texte_tape("ab"), touche(Qt::Key_Left), texte_tape("c")}), "acb", 1, "ab", 1, 1},
        {"mot effacé par Ctrl+Retour arrière", "un deux trois", 13, 13,
         touche(Qt::Key_Backspace, Qt::ControlModifier), "un deux ", 1, "un deux trois", 13, 13},
        {"deux mots effacés, un pas", "un deux trois", 13, 13,
         suite({touche(Qt::Key_Backspace, Qt::ControlModifier),
                touche(Qt::Key_Backspace, Qt::ControlModifier)}),
         "un ", 1, "un deux trois", 13, 13},
        {"couper puis coller ailleurs", "abc def", 0, 3,
         suite({touche(Qt::Key_X, Qt::ControlModifier), touche(Qt::Key_End),
                touche(Qt::Key_V, Qt::ControlModifier)}),
         " defabc", 2, "abc def", 0, 3},
        {"tout annuler", "base", 4, 4,
         suite({texte_tape("1"), touche(Qt::Key_Return), texte_tape("2")}), "base1\r\n2", 3, "base",
         4, 4},
        {"annuler sans rien à annuler", "base", 2, 2, [](BoiteTexte&) {}, "base", 1, "base", 2, 2},
    };
    for (const Annulation& c : cas) {
        SCOPED_TRACE(c.nom);
        BoiteTexte b;
        b.resize(300, 200);
        b.set_texte(c.avant);
        b.place_curseur(c.ancre);
        b.place_curseur(c.curseur, true);
        c.edits(b);
        verifie(b, c.apres);
        for (int i = 0; i < c.nb_annulations; ++i)
            annule(b);
        verifie(b, c.texte_annule);
        EXPECT_EQ(b.ancre(), c.ancre_annule);
        EXPECT_EQ(b.curseur(), c.curseur_annule);
        for (int i = 0; i < c.nb_annulations; ++i)
            QTest::keyClick(&b, Qt::Key_Y, Qt::ControlModifier);
        verifie(b, c.apres);
    }
}

TEST(Annulation, LesTroisTouchesDeRetablir) {
    for (const auto& [cle, mods] :
         {std::pair{Qt::Key_Y, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}}) {
        BoiteTexte b;
        b.set_texte("a");
        b.place_curseur(1);
        tape(b, "bc");
        annule(b);
        verifie(b, "a");
        EXPECT_TRUE(b.peut_retablir());
        QTest::keyClick(&b, cle, mods);
        verifie(b, "abc");
        EXPECT_EQ(b.curseur(), 3u);
        EXPECT_FALSE(b.peut_retablir());
    }
}

TEST(Annulation, UneNouvelleEditionOublieCeQuiEtaitAnnule) {
    BoiteTexte b;
    tape(b, "ab");
    annule(b);
    tape(b, "c");
    EXPECT_FALSE(b.peut_retablir());
    QTest::keyClick(&b, Qt::Key_Y, Qt::ControlModifier);
    verifie(b, "c");
    annule(b);
    verifie(b, "");
    EXPECT_FALSE(b.peut_annuler());
}

// The program's own texts: set_texte and remplace_fin make the text the
// program's again (no history, not modified); an append keeps the user's
// steps, which all lie before it.
TEST(Annulation, LeProgrammeEtLHistorique) {
    BoiteTexte b;
    b.set_texte("début\r\n");
    b.place_curseur(0);
    tape(b, "x");
    EXPECT_TRUE(b.modifie());
    b.ajoute("copie\r\n");
    EXPECT_TRUE(b.peut_annuler());
    annule(b);
    verifie(b, "début\r\ncopie\r\n");
    // Undoing back to the program's bytes leaves the box marked as edited.
    EXPECT_TRUE(b.modifie());
    QTest::keyClick(&b, Qt::Key_Y, Qt::ControlModifier);
    verifie(b, "xdébut\r\ncopie\r\n");

    b.set_texte("autre");
    EXPECT_FALSE(b.modifie());
    EXPECT_FALSE(b.peut_annuler());
    EXPECT_FALSE(b.peut_retablir());
    annule(b);
    verifie(b, "autre");
    EXPECT_EQ(b.octets_historique(), 0u);

    b.place_curseur(5);
    tape(b, "!");
    b.remplace_fin(0, "tableau\r\nligne");
    EXPECT_FALSE(b.peut_annuler());
    EXPECT_FALSE(b.modifie());
    annule(b);
    verifie(b, "tableau\r\nligne");
}

TEST(Annulation, AnnulerMarqueLaBoiteEtChangeLaGeneration) {
    BoiteTexte b;
    b.set_texte("abc");
    b.place_curseur(3);
    tape(b, "d");
    const auto g = b.generation();
    annule(b);
    EXPECT_NE(b.generation(), g);
    EXPECT_TRUE(b.modifie());
}

// What the history holds is in proportion to the edits: a key typed into
// ten megabytes keeps a few bytes; the whole text replaced keeps that text,
// moved and not copied, and undoing puts the same buffer back.
TEST(Annulation, LaMemoireSuitLesEditionsPasLeTexte) {
    BoiteTexte b;
    b.resize(300, 200);
    b.set_texte(lignes_de_sonde(10u << 20));
    const std::size_t taille = b.texte().size();
    b.place_curseur(taille / 2);
    for (int i = 0; i < 1000; ++i)
        b.remplace_selection("x");
    EXPECT_LT(b.octets_historique(), 1024u);
    annule(b);
    EXPECT_EQ(b.texte().size(), taille);
    EXPECT_LT(b.octets_historique(), 4096u);

    b.set_texte("autre");
    b.set_texte(lignes_de_sonde(10u << 20));
    const char* tampon = b.texte().data();
    QTest::keyClick(&b, Qt::Key_A, Qt::ControlModifier);
    tape(b, "x");
    verifie(b, "x");
    EXPECT_GE(b.octets_historique(), taille);
    EXPECT_LT(b.octets_historique(), taille + 4096);
    annule(b);
    EXPECT_EQ(b.texte().size(), taille);
    EXPECT_EQ(b.texte().data(), tampon);
    EXPECT_LT(b.octets_historique(), 4096u);
    EXPECT_EQ(b.ancre(), 0u);
    EXPECT_EQ(b.curseur(), taille);
}

} // namespace
