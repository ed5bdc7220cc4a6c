// What the box draws: the line height of QPlainTextEdit in the same font,
// the palette's colours, long lines shown and edited whole, and the caret
// going with the view when the program fills the box.
#include "outils_boite.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// The caret's rectangle in the viewport.
QRect rectangle_curseur(const BoiteTexte& b) {
    return static_cast<const QWidget&>(b)
        .inputMethodQuery(Qt::ImCursorRectangle)
        .toRect()
        .translated(-b.viewport()->pos());
}

TEST(Affichage, LaHauteurDeLigneDeQPlainTextEdit) {
    const std::pair<const char*, int> polices[] = {
        {"Liberation Sans", 11},  {"Liberation Sans", 16}, {"DejaVu Sans", 13},
        {"DejaVu Sans Mono", 12}, {"DejaVu Sans", 8},
    };
    for (const auto& [famille, px] : polices) {
        SCOPED_TRACE(std::string(famille) + " " + std::to_string(px));
        QFont f;
        f.setFamilies({QString::fromUtf8(famille)});
        f.setPixelSize(px);
        QPlainTextEdit modele;
        modele.setFont(f);
        modele.resize(300, 200);
        modele.setPlainText(QStringLiteral("a\nb\nc\nd\nabc\nf"));
        modele.show();
        BoiteTexte b;
        b.setFont(f);
        b.resize(300, 200);
        b.set_texte("a\r\nb\r\nc\r\nd\r\nabc\r\nf");
        b.show();
        for (const int ligne : {0, 1, 4}) {
            QTextCursor c(modele.document()->findBlockByNumber(ligne));
            c.movePosition(QTextCursor::EndOfBlock);
            b.place_curseur(3 * static_cast<std::size_t>(ligne) + (ligne == 4 ? 3 : 1));
            const QRect attendu = modele.cursorRect(c), obtenu = rectangle_curseur(b);
            EXPECT_EQ(obtenu.top(), attendu.top()) << ligne;
            EXPECT_EQ(obtenu.height(), attendu.height()) << ligne;
            EXPECT_EQ(obtenu.left(), attendu.left()) << ligne;
        }
    }
}

// A dark scheme draws dark: the base behind the text, the text's colour,
// the selection's.
TEST(Affichage, LesCouleursDeLaPalette) {
    const QColor fond(30, 32, 34), texte(230, 200, 90), choix(10, 90, 160), choisi(250, 250, 250);
    QPalette p;
    p.setColor(QPalette::Base, fond);
    p.setColor(QPalette::Text, texte);
    p.setColor(QPalette::Highlight, choix);
    p.setColor(QPalette::HighlightedText, choisi);
    BoiteTexte b;
    b.setPalette(p);
    b.resize(300, 120);
    b.set_texte("MMMM WWWW\r\nlignes ###");
    b.place_curseur(0);
    b.place_curseur(4, true);
    const QImage image = b.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), fond);
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), fond);
    int de_texte = 0, de_choix = 0, blancs_hors_choix = 0;
    const int h = b.hauteur_ligne();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            de_texte += c == texte;
            de_choix += c == choix;
            blancs_hors_choix += c == QColor(Qt::white) && y >= 4 + h;
        }
    EXPECT_GT(de_texte, 10);
    EXPECT_GT(de_choix, 10);
    EXPECT_EQ(blancs_hors_choix, 0);
}

// A line of 90 KB: its end is reached by End, shown with the caret where
// it is, typed at; the pieces it is laid out in keep the tab stops and meet
// without a jump.
TEST(Affichage, UneLongueLigneEstMontreeEntiere) {
    std::string longue;
    for (int i = 0; i < 30000; ++i)
        longue += "ab\t";
    BoiteTexte b;
    b.resize(400, 200);
    b.set_texte("court\r\n" + longue + "\r\nfin");
    b.show();
    QScrollBar* h = b.horizontalScrollBar();
    EXPECT_GT(h->maximum(), 30000 * 80 - 400);

    b.place_curseur(7);
    QTest::keyClick(&b, Qt::Key_End);
    EXPECT_EQ(b.curseur(), 7 + longue.size());
    const QRect r = rectangle_curseur(b);
    EXPECT_TRUE(b.viewport()->rect().contains(r.center())) << r.x() << " " << r.y();
    tape(b, "Z");
    EXPECT_EQ(b.ligne(1), longue + "Z");
    EXPECT_TRUE(b.viewport()->rect().contains(rectangle_curseur(b).center()));
    // Something is drawn on the caret's line, left of it.
    const QImage image = b.viewport()->grab().toImage();
    const QColor fond = image.pixelColor(1, 1);
    int dessines = 0;
    for (int x = 0; x < r.x(); ++x)
        for (int y = r.top(); y < r.bottom(); ++y)
            dessines += image.pixelColor(x, y) != fond;
    EXPECT_GT(dessines, 20);

    // After each tab, on a stop of the line, around the pieces' edges too.
    for (const std::size_t k : {1u, 1364u, 1365u, 1366u, 2730u, 2731u, 2732u, 29999u}) {
        const std::size_t pos = 7 + 3 * k;
        b.place_curseur(pos);
        const int x = rectangle_curseur(b).x() - 4 + h->value();
        EXPECT_EQ(x % 80, 0) << k;
        EXPECT_EQ(x, static_cast<int>(k) * 80) << k;
        // A click there puts the caret there, after a click left of it
        // (which may scroll the view: the points are taken in the text).
        const QRect ici = rectangle_curseur(b);
        const int dans_texte = ici.x() + h->value();
        clic(b.viewport(), QPoint(dans_texte - 30 - h->value(), ici.center().y()));
        clic(b.viewport(), QPoint(dans_texte + 1 - h->value(), ici.center().y()));
        EXPECT_EQ(b.curseur(), pos) << k;
    }
}

TEST(Affichage, LesMorceauxSeSuiventSansSaut) {
    std::string longue;
    while (longue.size() < 50000)
        longue += octets("abcdéfghij");
    BoiteTexte b;
    b.resize(400, 200);
    b.set_texte(longue);
    QScrollBar* h = b.horizontalScrollBar();
    int avant = -1;
    for (std::size_t p = 4080; p < 4120; ++p) {
        if (b.texte()[p] == '\xA9') continue; // inside é
        b.place_curseur(p);
        const int x = rectangle_curseur(b).x() + h->value();
        EXPECT_GT(x, avant) << p;
        if (avant >= 0) {
            EXPECT_LT(x - avant, 20) << p;
        }
        avant = x;
    }
}

// The program fills the box as the cumul is read, by appends: the view and
// the caret both stay at the end, so that the first arrow key moves from
// there.
TEST(Affichage, LeCurseurSuitLaVueAuBout) {
    BoiteTexte b;
    b.resize(300, 200);
    b.set_texte("");
    for (int i = 0; i < 20; ++i)
        b.ajoute(lignes_de_sonde(4000));
    QScrollBar* v = b.verticalScrollBar();
    EXPECT_EQ(b.curseur(), b.texte().size());
    EXPECT_EQ(v->value(), v->maximum());
    QTest::keyClick(&b, Qt::Key_Up);
    const std::string& t = b.texte();
    EXPECT_EQ(b.curseur(), t.rfind("\r\n", t.size() - 3) + 2);
    EXPECT_GE(v->value(), v->maximum() - 1);

    // A text extended the same way, with the caret at its end.
    QTest::keyClick(&b, Qt::Key_End, Qt::ControlModifier);
    b.set_texte(b.texte() + "suite");
    EXPECT_EQ(b.curseur(), b.texte().size());
    // A caret the user put elsewhere stays there.
    b.place_curseur(10);
    const int vue = v->value();
    b.ajoute("encore");
    EXPECT_EQ(b.curseur(), 10u);
    EXPECT_EQ(v->value(), vue);
    // A new text is shown from its top, the caret there too.
    b.set_texte("autre\r\ntexte");
    EXPECT_EQ(b.curseur(), 0u);
    EXPECT_EQ(v->value(), 0);
}

} // namespace
