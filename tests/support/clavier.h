// Typing as a user does: one key press and release per character, the
// character carried as the event's text (QTest::keyClicks knows ASCII only).
#pragma once

#include <QString>
#include <QTest>

inline void tape_au_clavier(QWidget* w, const QString& s) {
    for (QChar c : s) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
