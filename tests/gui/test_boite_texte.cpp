#include "boite_texte.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(BoiteTexte, GardeLesOctetsEtAjouteLaSuite) {
    BoiteTexte b;
    b.set_texte("a\r\nb");
    QTextDocument* doc = b.document();
    const QTextBlock premier = doc->firstBlock();
    b.set_texte("a\r\nb\r\nc\r\n");
    // Extended in place: the first block is the same object.
    EXPECT_EQ(doc->firstBlock(), premier);
    EXPECT_EQ(b.toPlainText(), "a\nb\nc\n");
    EXPECT_EQ(b.texte(), "a\r\nb\r\nc\r\n");

    b.set_texte("autre");
    EXPECT_EQ(b.toPlainText(), "autre");
    b.set_texte("");
    EXPECT_EQ(b.toPlainText(), "");
    EXPECT_EQ(b.texte(), "");
}

TEST(BoiteTexte, TexteTapeEstReprisAvecCrLf) {
    BoiteTexte b;
    b.set_texte("é\r\n");
    b.moveCursor(QTextCursor::End);
    b.insertPlainText("x\ny");
    EXPECT_EQ(b.texte(), "é\r\nx\r\ny");
    // A text set after an edit replaces the edited one whole.
    b.set_texte("é\r\nz");
    EXPECT_EQ(b.toPlainText(), "é\nz");
}
