// The box on a real X server (an Xvfb of its own): the primary selection
// read by another program (xclip), and the middle click pasting it.
#include "outils_boite.h"
#include "serveur_x.h"

#include <QClipboard>
#include <QProcess>
#include <clocale>
#include <cstdio>

namespace {

// What another program reads of the primary selection; the event loop runs
// meanwhile, since this process serves it.
QString primaire_lue_dehors() {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")});
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 20000)) {
        xclip.kill();
        xclip.waitForFinished();
        return QStringLiteral("(xclip ne répond pas)");
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// Another program owns the primary selection with this text.
struct PrimaireDehors {
    QProcess xclip;
    explicit PrimaireDehors(const QByteArray& texte) {
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                              QStringLiteral("primary")});
        xclip.write(texte);
        xclip.closeWriteChannel();
        // Until this process has heard that it no longer owns the selection.
        EXPECT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000));
        EXPECT_TRUE(
            QTest::qWaitFor([] { return !QApplication::clipboard()->ownsSelection(); }, 5000));
    }
};

void clic_du_milieu(QWidget* w, QPoint p) {
    QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::MiddleButton,
                  Qt::MiddleButton, {});
    QApplication::sendEvent(w, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::MiddleButton, {}, {});
    QApplication::sendEvent(w, &r);
}

TEST(SelectionPrimaire, LaSelectionEstOfferteAuxAutres) {
    ASSERT_TRUE(QApplication::clipboard()->supportsSelection());
    BoiteTexte b;
    b.resize(300, 200);
    b.set_texte("un deux\r\ntrois");
    b.place_curseur(3);
    QTest::keyClick(&b, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->ownsSelection());
    EXPECT_EQ(primaire_lue_dehors(), QStringLiteral("deux"));

    // All of it, with the line breaks other programs expect.
    QTest::keyClick(&b, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(primaire_lue_dehors(), QStringLiteral("un deux\ntrois"));

    // Edited afterwards, the text offered is still the one selected.
    QTest::keyClick(&b, Qt::Key_End, Qt::ControlModifier);
    tape(b, "!");
    EXPECT_EQ(primaire_lue_dehors(), QStringLiteral("un deux\ntrois"));
}

TEST(SelectionPrimaire, LeClicDuMilieuColle) {
    BoiteTexte b;
    b.resize(300, 200);
    b.set_texte("abc\r\ndef");
    b.place_curseur(0);
    {
        PrimaireDehors dehors("X\nY");
        ASSERT_FALSE(QApplication::clipboard()->ownsSelection());
        // At the end of the first line, whatever was selected.
        clic_du_milieu(b.viewport(), QPoint(250, 4 + b.hauteur_ligne() / 2));
        verifie(b, "abcX\r\nY\r\ndef");
    }
    // The box's own selection, pasted at the click.
    b.place_curseur(0);
    b.place_curseur(3, true);
    QTest::keyClick(&b, Qt::Key_Right, Qt::ShiftModifier);
    clic_du_milieu(b.viewport(), QPoint(250, 4 + 2 * b.hauteur_ligne() + b.hauteur_ligne() / 2));
    verifie(b, "abcX\r\nY\r\ndefabcX");
    QTest::keyClick(&b, Qt::Key_Z, Qt::ControlModifier);
    verifie(b, "abcX\r\nY\r\ndef");
}

} // namespace

int main(int argc, char** argv) {
    return tests_sous_xvfb<QApplication>(argc, argv);
}
