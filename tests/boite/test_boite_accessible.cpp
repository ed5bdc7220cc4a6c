// The box for screen readers: its interface, offsets in UTF-16 units of the
// text as shown (a CR LF is one "\n"), ranges, caret and selection, edits.
#include "outils_boite.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <random>

namespace {

QAccessibleInterface* interface_de(BoiteTexte& b) {
    return QAccessible::queryAccessibleInterface(&b);
}

TEST(Accessibilite, InterfaceEtNom) {
    BoiteTexte b;
    b.setObjectName(QStringLiteral("Memo_cumul"));
    QAccessibleInterface* i = interface_de(b);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::EditableText);
    EXPECT_NE(i->textInterface(), nullptr);
    EXPECT_NE(i->editableTextInterface(), nullptr);
    EXPECT_TRUE(i->state().multiLine);
    EXPECT_TRUE(i->state().editable);
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("Memo_cumul"));
    b.setAccessibleName(QStringLiteral("Cumul"));
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("Cumul"));
    b.set_texte("a\r\nb");
    EXPECT_EQ(i->text(QAccessible::Value), QStringLiteral("a\nb"));
}

// A line's characters beyond ASCII, which take units 4 to 6 either way: in
// UTF-8 é (two bytes, one unit) and 😀 (four bytes, a surrogate pair); in
// the code page é, € and ° (0xE9, 0x80, 0xB0: a byte and a unit each).
const std::string au_dela = texte::utf8 ? "\xC3\xA9\xF0\x9F\x98\x80" : "\xE9\x80\xB0";
const QString au_dela_montre = texte::utf8 ? QStringLiteral("é😀") : QStringLiteral("é€°");

// UTF-8 bytes: a0 b1 CR2 LF3 c4 é5-6 😀7-10 CR11 LF12 f13 i14 n15.
// Code page bytes: a0 b1 CR2 LF3 c4 é5 €6 °7 CR8 LF9 f10 i11 n12.
// Units: a0 b1 \n2 c3 é4 😀5-6 (or €5 °6) \n7 f8 i9 n10.
TEST(Accessibilite, TexteEtPositions) {
    BoiteTexte b;
    b.resize(300, 200);
    b.set_texte("ab\r\nc" + au_dela + "\r\nfin");
    QAccessibleTextInterface* t = interface_de(b)->textInterface();
    EXPECT_EQ(t->characterCount(), 11);
    EXPECT_EQ(t->text(0, 11), "ab\nc" + au_dela_montre + "\nfin");
    EXPECT_EQ(t->text(3, 7), "c" + au_dela_montre);

    const std::size_t fin = b.texte().size(), apres_e = texte::utf8 ? 7 : 6;
    const std::pair<std::size_t, int> curseurs[] = {{0, 0},       {4, 3},       {5, 4},
                                                    {apres_e, 5}, {fin - 3, 8}, {fin, 11}};
    for (const auto& [octet, unite] : curseurs) {
        b.place_curseur(octet);
        EXPECT_EQ(t->cursorPosition(), unite) << octet;
    }
    // Unit 6: inside 😀's pair, which means its start; in the code page, °.
    const std::pair<int, std::size_t> places[] = {{0, 0}, {3, 4},       {5, apres_e},
                                                  {6, 7}, {7, fin - 5}, {11, fin}};
    for (const auto& [unite, octet] : places) {
        t->setCursorPosition(unite);
        EXPECT_EQ(b.curseur(), octet) << unite;
        EXPECT_EQ(b.ancre(), octet) << unite;
    }

    t->setSelection(0, 1, 4);
    EXPECT_EQ(b.ancre(), 1u);
    EXPECT_EQ(b.curseur(), 5u);
    EXPECT_EQ(t->selectionCount(), 1);
    int de = -1, a = -1;
    t->selection(0, &de, &a);
    EXPECT_EQ(std::pair(de, a), std::pair(1, 4));
    t->removeSelection(0);
    EXPECT_EQ(t->selectionCount(), 0);
}

TEST(Accessibilite, PlagesParCaractereMotLigne) {
    BoiteTexte b;
    b.resize(300, 200);
    b.set_texte("ab\r\nc" + au_dela + "\r\nun mot");
    QAccessibleTextInterface* t = interface_de(b)->textInterface();
    struct Cas {
        const char* nom;
        int offset;
        QAccessible::TextBoundaryType limite;
        int quand; // -1 before, 0 at, 1 after
        QString texte;
        int de, a;
    };
    // The character after é: 😀, units 5-6; in the code page €, unit 5.
    const QString apres_e = au_dela_montre.mid(1, texte::utf8 ? 2 : 1);
    const int fin_apres_e = texte::utf8 ? 7 : 6;
    const Cas cas[] = {
        {"caractère", 4, QAccessible::CharBoundary, 0, QStringLiteral("é"), 4, 5},
        {"caractère hors BMP ou de la page de code", 5, QAccessible::CharBoundary, 0, apres_e, 5,
         fin_apres_e},
        {"saut", 7, QAccessible::CharBoundary, 0, QStringLiteral("\n"), 7, 8},
        {"caractère avant", 5, QAccessible::CharBoundary, -1, QStringLiteral("é"), 4, 5},
        {"caractère après", 4, QAccessible::CharBoundary, 1, apres_e, 5, fin_apres_e},
        {"mot", 0, QAccessible::WordBoundary, 0, QStringLiteral("ab"), 0, 2},
        {"mot au milieu", 12, QAccessible::WordBoundary, 0, QStringLiteral("mot"), 11, 14},
        {"ligne", 4, QAccessible::LineBoundary, 0, "c" + au_dela_montre + "\n", 3, 8},
        {"dernière ligne", 12, QAccessible::LineBoundary, 0, QStringLiteral("un mot"), 8, 14},
        {"ligne avant", 4, QAccessible::LineBoundary, -1, QStringLiteral("ab\n"), 0, 3},
        {"ligne après", 4, QAccessible::LineBoundary, 1, QStringLiteral("un mot"), 8, 14},
        {"rien avant la première", 1, QAccessible::LineBoundary, -1, QString(), 0, 0},
        {"tout", 6, QAccessible::NoBoundary, 0, "ab\nc" + au_dela_montre + "\nun mot", 0, 14},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        int de = -1, a = -1;
        const QString s = c.quand < 0   ? t->textBeforeOffset(c.offset, c.limite, &de, &a)
                          : c.quand > 0 ? t->textAfterOffset(c.offset, c.limite, &de, &a)
                                        : t->textAtOffset(c.offset, c.limite, &de, &a);
        EXPECT_EQ(s, c.texte);
        EXPECT_EQ(de, c.de);
        EXPECT_EQ(a, c.a);
    }
}

TEST(Accessibilite, RectanglesEtPoints) {
    BoiteTexte b;
    b.resize(300, 200);
    b.set_texte("abc\r\ndef");
    QAccessibleTextInterface* t = interface_de(b)->textInterface();
    for (int u = 0; u < 7; ++u) {
        const QRect r = t->characterRect(u);
        EXPECT_FALSE(r.isEmpty()) << u;
        EXPECT_EQ(t->offsetAtPoint(r.center()), u) << u;
    }
    EXPECT_GT(t->characterRect(4).top(), t->characterRect(0).top());
    EXPECT_EQ(t->offsetAtPoint(b.viewport()->mapToGlobal(QPoint(-20, 5))), -1);
}

TEST(Accessibilite, EditionsCommeCellesDeLUtilisateur) {
    BoiteTexte b;
    b.set_texte("ab\r\ncd");
    QAccessibleEditableTextInterface* e = interface_de(b)->editableTextInterface();
    e->insertText(3, QStringLiteral("é\nx"));
    verifie(b, octets("ab\r\né\r\nxcd"));
    EXPECT_TRUE(b.modifie());
    e->deleteText(0, 3);
    verifie(b, octets("é\r\nxcd"));
    e->replaceText(0, 1, QStringLiteral("E"));
    verifie(b, "E\r\nxcd");
    QTest::keyClick(&b, Qt::Key_Z, Qt::ControlModifier);
    verifie(b, octets("é\r\nxcd"));
}

// On a text of some megabytes with characters of every length, offsets and
// text agree with the same text decoded whole, wherever they fall.
TEST(Accessibilite, PositionsSurUnGrandTexte) {
    std::mt19937 alea(7);
    // In the code page é, €, ° and ÿ are a byte each.
    const std::vector<const char*> morceaux =
        texte::utf8 ? std::vector{"a",    "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                  "\r\n", "\n",       "\xFF",         " "}
                    : std::vector{"a", "\xE9", "\x80", "\xB0", "\r\n", "\n", "\xFF", " "};
    std::string t;
    while (t.size() < (3u << 20))
        t += morceaux[alea() % morceaux.size()];
    BoiteTexte b;
    b.set_texte(t);
    QAccessibleTextInterface* i = interface_de(b)->textInterface();
    QString entier = texte::utf8
                         ? QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()))
                         : QString::fromLocal8Bit(t.data(), static_cast<qsizetype>(t.size()));
    entier.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ASSERT_EQ(i->characterCount(), entier.size());
    for (int k = 0; k < 200; ++k) {
        const int u = static_cast<int>(alea() % static_cast<unsigned>(entier.size() - 8));
        // An offset inside a surrogate pair means its character's start.
        if (entier.at(u).isLowSurrogate() || entier.at(u + 8).isLowSurrogate()) continue;
        EXPECT_EQ(i->text(u, u + 8), entier.mid(u, 8)) << u;
        i->setCursorPosition(u);
        EXPECT_EQ(i->cursorPosition(), u);
    }
    // After an edit in the middle, the offsets past it move.
    b.place_curseur(b.texte().size() / 2);
    const int avant = i->characterCount();
    tape(b, "xy");
    EXPECT_EQ(i->characterCount(), avant + 2);
}

} // namespace
