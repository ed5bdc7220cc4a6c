// The right-click menu (its French entries, their states and shortcuts) and
// the find bar.
#include "outils_boite.h"
#include "recherche.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

// The entries, without the shortcut shown after the tab, and which are on.
std::vector<std::pair<QString, bool>> entrees(QMenu& m) {
    std::vector<std::pair<QString, bool>> e;
    // Separators are left out, so an expected list holds the entries alone, in menu order: a
    // changed order fails the comparison as much as a changed state.
    for (QAction* a : m.actions())
        if (!a->isSeparator()) e.emplace_back(a->text().section(u'\t', 0, 0), a->isEnabled());
    return e;
}

// Matches on the start of the text because a shortcut may follow the label after a tab. `debut`
// must carry the "&" where the label has it; null when no entry begins that way.
QAction* action(QMenu& m, const QString& debut) {
    for (QAction* a : m.actions())
        if (a->text().startsWith(debut)) return a;
    return nullptr;
}

// Each case gets a new box, and the menu is built only after the clipboard and the box are in the
// state wanted, so the enabled flags compared are those of that moment.
TEST(Menu, EntreesEtEtats) {
    using E = std::vector<std::pair<QString, bool>>;
    const auto entree = [](const char* t, bool actif) {
        return std::pair{QString::fromUtf8(t), actif};
    };
    struct Cas {
        const char* nom;
        std::function<void(BoiteTexte&)> avant;
        bool presse_papier;
        E attendu;
    };
    const Cas cas[] = {
        {"boîte vide", [](BoiteTexte& b) { b.set_texte(""); }, false,
         E{entree("&Annuler", false), entree("&Rétablir", false), entree("Co&uper", false),
           entree("&Copier", false), entree("C&oller", false), entree("&Supprimer", false),
           entree("&Tout sélectionner", false), entree("Rec&hercher…", true)}},
        {"texte sans sélection", [](BoiteTexte& b) { b.set_texte("abc"); }, true,
         E{entree("&Annuler", false), entree("&Rétablir", false), entree("Co&uper", false),
           entree("&Copier", false), entree("C&oller", true), entree("&Supprimer", false),
           entree("&Tout sélectionner", true), entree("Rec&hercher…", true)}},
        {"après une frappe, avec sélection",
         [](BoiteTexte& b) {
             // The caret is after "abc" once it is typed, so Shift+Left selects "c": this turns on
             // Cut, Copy and Delete, and the typing itself turns on Undo.
             tape(b, "abc");
             QTest::keyClick(&b, Qt::Key_Left, Qt::ShiftModifier);
         },
         false,
         E{entree("&Annuler", true), entree("&Rétablir", false), entree("Co&uper", true),
           entree("&Copier", true), entree("C&oller", false), entree("&Supprimer", true),
           entree("&Tout sélectionner", true), entree("Rec&hercher…", true)}},
        {"après une annulation",
         [](BoiteTexte& b) {
             // The three letters are one undo step, so a single Ctrl+Z empties the box: Redo comes
             // on while Select all goes off, having nothing left to select.
             tape(b, "abc");
             QTest::keyClick(&b, Qt::Key_Z, Qt::ControlModifier);
         },
         false,
         E{entree("&Annuler", false), entree("&Rétablir", true), entree("Co&uper", false),
           entree("&Copier", false), entree("C&oller", false), entree("&Supprimer", false),
           entree("&Tout sélectionner", false), entree("Rec&hercher…", true)}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The clipboard is shared by the whole application and outlives a case, so both branches
        // set it: text left by an earlier case would turn Paste on.
        if (c.presse_papier)
            QApplication::clipboard()->setText(QStringLiteral("collé"));
        else
            QApplication::clipboard()->clear();
        BoiteTexte b;
        c.avant(b);
        // The caller owns the menu. Declared after the box, it is destroyed before it.
        std::unique_ptr<QMenu> m(b.menu_standard());
        EXPECT_EQ(entrees(*m), c.attendu);
    }
}

TEST(Menu, RaccourcisMontres) {
    BoiteTexte b;
    std::unique_ptr<QMenu> m(b.menu_standard());
    const std::pair<const char*, QKeySequence::StandardKey> cas[] = {
        {"&Annuler", QKeySequence::Undo},     {"&Rétablir", QKeySequence::Redo},
        {"Co&uper", QKeySequence::Cut},       {"&Copier", QKeySequence::Copy},
        {"C&oller", QKeySequence::Paste},     {"&Tout sélectionner", QKeySequence::SelectAll},
        {"Rec&hercher…", QKeySequence::Find},
    };
    // Inside the loop these two names hide the `touche` helper and the `texte` namespace.
    for (const auto& [texte, touche] : cas) {
        const QString t = QString::fromUtf8(texte);
        QAction* a = action(*m, t);
        ASSERT_NE(a, nullptr) << texte;
        EXPECT_EQ(a->text(), t + u'\t' + QKeySequence(touche).toString(QKeySequence::NativeText));
        // Shown only: the menu takes no shortcut of its own.
        EXPECT_TRUE(a->shortcut().isEmpty());
    }
    // Comparing the whole text also shows that this entry has no tab and no shortcut after it.
    EXPECT_EQ(action(*m, QStringLiteral("&Supprimer"))->text(), QStringLiteral("&Supprimer"));
}

// One box goes through all the steps, so their order matters: each expected text starts from what
// the step before left, and the final Cut replaces the "Z" that Paste used earlier.
TEST(Menu, LesEntreesAgissent) {
    QApplication::clipboard()->setText(QStringLiteral("Z"));
    BoiteTexte b;
    b.set_texte("un deux");
    b.place_curseur(0);
    // Selects "un " with its space, so Delete leaves "deux" with the caret at 0, where Paste then
    // puts "Z".
    b.place_curseur(3, true);
    // Builds a fresh menu for each choice, so its states follow the previous edit. A disabled
    // QAction ignores trigger(), so a step also fails if its entry is wrongly off.
    const auto choisit = [&](const char* debut) {
        std::unique_ptr<QMenu> m(b.menu_standard());
        action(*m, QString::fromUtf8(debut))->trigger();
    };
    choisit("&Supprimer");
    verifie(b, "deux");
    choisit("C&oller");
    verifie(b, "Zdeux");
    choisit("&Annuler");
    verifie(b, "deux");
    choisit("&Rétablir");
    verifie(b, "Zdeux");
    choisit("&Tout sélectionner");
    choisit("Co&uper");
    verifie(b, "");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Zdeux"));
    choisit("Rec&hercher…");
    EXPECT_TRUE(b.recherche_ouverte());
}

// ---- Find ----

TEST(Recherche, MotifSurLesOctets) {
    struct Cas {
        const char* nom;
        std::string texte, motif;
        std::size_t de;
        std::size_t premier, dernier; // from `de` on; the last in the whole text
        bool utf8 = true;             // else one byte a character, as in Windows-1252
    };
    const auto npos = std::string::npos;
    // The refused pairs differ by 0x20, just as É (0x89 after 0xC3) and é (0xA9) do, so a fold
    // that ignored that bit everywhere would match them wrongly. Matches may overlap: in "aaaa",
    // "aa" is first found from 1 at 1, and last at 2.
    const Cas cas[] = {
        {"simple", "un deux trois deux", "deux", 0, 3, 14},
        {"depuis plus loin", "un deux trois deux", "deux", 4, 14, 14},
        {"casse ASCII", "Un DEUX trois Deux", "deux", 0, 3, 14},
        {"accent majuscule", "\xC3\x89T\xC3\x89 et \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 0, 0,
         9},
        {"pas d'autre lettre pliée", "\xC8\x80", "\xC8\xA0", 0, npos, npos},
        {"multiplication n'est pas division", "\xC3\x97", "\xC3\xB7", 0, npos, npos},
        {"jamais dans un caractère", "\xC3\xA9", "\xA9", 0, npos, npos},
        {"absent", "abc", "abd", 0, npos, npos},
        {"motif plus long que le texte", "ab", "abc", 0, npos, npos},
        {"un octet", "aXbxc", "x", 0, 1, 3},
        {"chevauchement", "aaaa", "aa", 1, 1, 2},
        {"page de code: accent majuscule", "\xC9T\xC9 et \xE9t\xE9", "\xE9t\xE9", 0, 0, 7, false},
        {"page de code: À et Þ", "\xC0\xDE", "\xE0\xFE", 0, 0, 0, false},
        {"page de code: € n'est pas l'espace insécable", "\x80", "\xA0", 0, npos, npos, false},
        {"page de code: ß n'est pas ÿ", "\xDF", "\xFF", 0, npos, npos, false},
        {"page de code: multiplication n'est pas division", "\xD7", "\xF7", 0, npos, npos, false},
        {"page de code: chaque octet est un caractère", "\xC3\xA9", "\xA9", 0, 1, 1, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const boite::Motif m(c.motif, c.utf8);
        EXPECT_EQ(m.premier(c.texte, c.de, c.texte.size()), c.premier);
        // Searches from 0 whatever `de` is: "depuis plus loin" starts at 4, inside the first
        // "deux", yet both results are 14.
        EXPECT_EQ(m.dernier(c.texte, 0, c.texte.size()), c.dernier);
    }
}

// Across the windows the backward search walks: every match found, in order.
TEST(Recherche, ArriereSurPlusieursFenetres) {
    std::string t(3u << 20, 'a');
    // The very start, both sides of the 1 MiB mark, a little past 2 MiB, and the last three bytes
    // of the text.
    const std::size_t places[] = {0, (1u << 20) - 4, 1u << 20, (2u << 20) + 7, t.size() - 3};
    for (std::size_t p : places)
        t.replace(p, 3, "XyZ");
    const boite::Motif m("xyz", true);
    std::size_t a = t.size();
    for (auto it = std::rbegin(places); it != std::rend(places); ++it) {
        const std::size_t p = m.dernier(t, 0, a);
        EXPECT_EQ(p, *it);
        // The third argument bounds a match's end. p + 2 is one byte short of this match's end, p
        // + 3, so the next search can't return it again but keeps all that lies before. After the
        // match at 0 the bound is 2, too short for three bytes, hence npos below.
        a = p + 2;
    }
    EXPECT_EQ(m.dernier(t, 0, a), std::string::npos);
}

using Sel = std::pair<std::size_t, std::size_t>;

// A shown box with a text whose accents all lie from byte 28 on, so offsets before that are the
// same in UTF-8 and in the code page: "deux" at 3 and 15, "trois" at 8, "quatre" at 20.
struct AvecBarre {
    BoiteTexte b;
    AvecBarre() {
        b.resize(400, 200);
        b.set_texte(octets("un deux trois\r\nDeux quatre\r\nÉté été"));
        b.show();
    }
    // Looked up by object name at each call, since the bar is not yet open when the box is built;
    // null if there is no such child.
    QLineEdit* champ() const { return b.findChild<QLineEdit*>(QStringLiteral("champ_recherche")); }
    QLabel* introuvable() const { return b.findChild<QLabel*>(QStringLiteral("introuvable")); }
    // Anchor first, then caret: a match must be selected with the caret at its end.
    Sel selection() const { return {b.ancre(), b.curseur()}; }
};

TEST(Recherche, LaBarre) {
    AvecBarre x;
    const int hauteur = x.b.viewport()->height();
    QTest::keyClick(&x.b, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(x.b.recherche_ouverte());
    ASSERT_NE(x.champ(), nullptr);
    EXPECT_EQ(x.champ()->placeholderText(), QStringLiteral("Rechercher"));
    // The bar takes room above the text; the text stays whole below it.
    EXPECT_LT(x.b.viewport()->height(), hauteur);
    EXPECT_LE(x.champ()->mapTo(&x.b, QPoint(0, x.champ()->height())).y(), x.b.viewport()->y());

    // Each letter typed searches on from the match shown.
    QTest::keyClicks(x.champ(), "deu");
    EXPECT_EQ(x.selection(), Sel(3, 6));
    QTest::keyClicks(x.champ(), "x");
    // The longer pattern is tried again from 3, the match's start; going on from its end, 6, would
    // have jumped to the "Deux" at 15.
    EXPECT_EQ(x.selection(), Sel(3, 7));
    // F3 and Enter go on, round the end; Shift+F3 goes back.
    QTest::keyClick(x.champ(), Qt::Key_F3);
    EXPECT_EQ(x.selection(), Sel(15, 19));
    QTest::keyClick(x.champ(), Qt::Key_Return);
    EXPECT_EQ(x.selection(), Sel(3, 7));
    QTest::keyClick(x.champ(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(x.selection(), Sel(15, 19));
    // Sent to the box this time and not to the field: F3 must work from both.
    QTest::keyClick(&x.b, Qt::Key_F3);
    EXPECT_EQ(x.selection(), Sel(3, 7));
    EXPECT_TRUE(x.introuvable()->isHidden());

    x.champ()->clear();
    tape_au_clavier(x.champ(), QStringLiteral("ÉTÉ"));
    const std::size_t ete = octets("Été").size(); // 5 in UTF-8, 3 in the code page
    EXPECT_EQ(x.selection(), Sel(28, 28 + ete));
    QTest::keyClick(x.champ(), Qt::Key_F3);
    // One space separates the two words, so the second starts at 28 + ete + 1: 34 to 39 in UTF-8,
    // 32 to 35 in the code page.
    EXPECT_EQ(x.selection(), Sel(29 + ete, 29 + 2 * ete));

    // Not found: said, and the selection stays.
    QTest::keyClicks(x.champ(), "z");
    EXPECT_FALSE(x.introuvable()->isHidden());
    EXPECT_EQ(x.selection(), Sel(29 + ete, 29 + 2 * ete));

    QTest::keyClick(x.champ(), Qt::Key_Escape);
    EXPECT_FALSE(x.b.recherche_ouverte());
    // Closing gives back exactly the room the bar took.
    EXPECT_EQ(x.b.viewport()->height(), hauteur);
}

TEST(Recherche, UneSelectionCourteDevientLeMotif) {
    AvecBarre x;
    x.b.place_curseur(8);
    // Bytes 8 to 13 are "trois", which opening the bar copies into its field.
    x.b.place_curseur(13, true);
    x.b.ouvre_recherche();
    EXPECT_EQ(x.champ()->text(), QStringLiteral("trois"));
    // `cherche` takes its own pattern, folds case as the bar does, and returns whether a match was
    // found.
    EXPECT_TRUE(x.b.cherche(QStringLiteral("QUATRE")));
    EXPECT_EQ(x.selection(), Sel(20, 26));
    EXPECT_FALSE(x.b.cherche(QStringLiteral("cinq")));
    x.b.ferme_recherche();
    EXPECT_FALSE(x.b.recherche_ouverte());
}

} // namespace
