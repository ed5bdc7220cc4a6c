// Texts that the X11 route and Qt's route put on the clipboard through Qt's
// own QClipboard.
//
// That clipboard is shared with every widget of the program: a text box's
// Copy or Cut, a line edit's Copy, its context menu all put their own text
// there through it. The X server (or Windows) then still names this process
// as the clipboard's owner, yet the text it serves is no longer the one a
// route put there, and taking "the owner is us" for "the text is ours" hands
// the watcher a stale text (or an empty one). What a route put there is
// known by the data object it gave Qt: Qt serves that very object while it
// holds the text, and drops it (deleting it) once anything else, ours or
// another program's, takes the clipboard. A guarded pointer to it answers
// without a round trip to any other program, whatever the order in which
// Qt's change signals come.
#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <string>

class MiseQt {
public:
    // The program's bytes (line breaks already the platform's), decoded once.
    void met(const std::string& octets) {
        auto* d = new QMimeData;
        d->setText(QString::fromLocal8Bit(octets.data(), static_cast<qsizetype>(octets.size())));
        donnees_ = d;
        QGuiApplication::clipboard()->setMimeData(d, QClipboard::Clipboard);
    }

    // True while Qt's clipboard still serves what met() gave it. Qt answers
    // from its own data while it owns the clipboard; the caller has made
    // sure it does.
    bool toujours_la() const {
        return donnees_ && QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard) ==
                               static_cast<const QMimeData*>(donnees_);
    }

private:
    QPointer<QMimeData> donnees_;
};
