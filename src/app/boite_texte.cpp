/*
 * Shows byte strings in a plain text widget and gives them back as bytes. set_texte() stores the
 * bytes and displays a decoded form; texte() returns the stored bytes, re-encoding the widget's
 * text first when modifie_ is set.
 */
#include "boite_texte.h"

#include <QScrollBar>
#include <QTextCursor>

namespace {

// The widget keeps its own line breaks: CR LF goes in as one break.
QString pour_affichage(std::string_view t) {
    QString s = QString::fromLocal8Bit(t.data(), static_cast<qsizetype>(t.size()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

BoiteTexte::BoiteTexte(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!en_ecriture_) modifie_ = true;
    });
}

// The reference is to octets_, so its content changes at a later set_texte() or at a call that
// follows an edit.
const std::string& BoiteTexte::texte() {
    if (modifie_) {
        // toPlainText() gives "\n" for every break the widget holds.
        QString s = toPlainText();
        s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        const QByteArray b = s.toLocal8Bit();
        octets_.assign(b.constData(), static_cast<std::size_t>(b.size()));
        modifie_ = false;
    }
    return octets_;
}

void BoiteTexte::set_texte(std::string t) {
    if (!modifie_ && t == octets_) return;
    // Keeps the textChanged signals of this update from marking the box as edited.
    en_ecriture_ = true;
    // Text ending in CR is loaded afresh: going from "a\r" to "a\r\nb" would append "\nb", with
    // its CR already inserted apart, and the pair would no longer become one break.
    const bool prolonge = !modifie_ && !octets_.empty() && t.size() > octets_.size() &&
                          !octets_.ends_with('\r') &&
                          std::string_view(t).substr(0, octets_.size()) == octets_;
    if (prolonge) {
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        c.insertText(pour_affichage(std::string_view(t).substr(octets_.size())));
    } else {
        setPlainText(pour_affichage(t));
    }
    en_ecriture_ = false;
    modifie_ = false;
    octets_ = std::move(t);
}
