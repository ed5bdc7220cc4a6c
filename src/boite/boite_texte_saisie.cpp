// The user's hand on the box: keys, input methods, the mouse, the
// clipboard's commands and the caret's blinking. Each edit goes through
// BoiteTexte::remplace, which keeps the bytes and the line index in step.
#include "boite_texte.h"

#include "texte.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

namespace {

// Bytes as the box holds them: every line break is CR LF.
std::string octets_saisis(const QString& s) {
    const QByteArray b = s.toLocal8Bit();
    return texte::normalise_sauts(
        std::string_view(b.constData(), static_cast<std::size_t>(b.size())));
}

// The key types its text: no Ctrl nor Alt held, or both (AltGr on Windows).
bool tape_du_texte(const QKeyEvent* k) {
    const QString t = k->text();
    if (t.isEmpty()) return false;
    const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (m != Qt::NoModifier && m != (Qt::ControlModifier | Qt::AltModifier)) return false;
    return std::all_of(t.begin(), t.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7F;
    });
}

} // namespace

bool BoiteTexte::event(QEvent* e) {
    // Tab moves the focus on, as in the window's other controls: the box
    // takes no typed tab (a tab pasted or copied in stays).
    if (e->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the box, not to a shortcut of the window.
        auto* k = static_cast<QKeyEvent*>(e);
        if (tape_du_texte(k) || k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut) ||
            k->matches(QKeySequence::Paste) || k->matches(QKeySequence::SelectAll)) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void BoiteTexte::keyPressEvent(QKeyEvent* e) {
    const std::size_t sel_de = std::min(curseur_, ancre_), sel_a = std::max(curseur_, ancre_);
    const bool selection = sel_de != sel_a;
    if (e->matches(QKeySequence::SelectAll)) {
        ancre_ = 0;
        deplace(octets_.size(), true);
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        copie();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        copie();
        if (selection) remplace(sel_de, sel_a, {});
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        colle();
        return;
    }

    const bool etend = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const std::size_t n = ligne_de(curseur_);
    const auto vertical = [&](long long pas) {
        const qreal x = x_vise_ < 0 ? x_de(curseur_) : x_vise_;
        const long long cible = static_cast<long long>(n) + pas;
        std::size_t pos;
        if (cible < 0)
            pos = 0;
        else if (cible >= static_cast<long long>(debuts_.size()))
            pos = octets_.size();
        else
            pos = position_x(static_cast<std::size_t>(cible), x);
        deplace(pos, etend, true);
        x_vise_ = x;
    };
    switch (e->key()) {
    case Qt::Key_Left:
        deplace(selection && !etend ? sel_de : precedent(curseur_), etend);
        return;
    case Qt::Key_Right:
        deplace(selection && !etend ? sel_a : suivant(curseur_), etend);
        return;
    case Qt::Key_Up:
        vertical(-1);
        return;
    case Qt::Key_Down:
        vertical(1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int h = lignes_visibles();
        const int pas = e->key() == Qt::Key_PageUp ? -h : h;
        QScrollBar* v = verticalScrollBar();
        v->setValue(v->value() + pas);
        vertical(pas);
        return;
    }
    case Qt::Key_Home:
        deplace(ctrl ? 0 : debut(n), etend);
        return;
    case Qt::Key_End:
        deplace(ctrl ? octets_.size() : fin(n), etend);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        remplace(sel_de, sel_a, texte::crlf);
        return;
    case Qt::Key_Backspace:
        if (selection)
            remplace(sel_de, sel_a, {});
        else if (curseur_ > 0)
            remplace(precedent(curseur_), curseur_, {});
        return;
    case Qt::Key_Delete:
        if (selection)
            remplace(sel_de, sel_a, {});
        else if (curseur_ < octets_.size())
            remplace(curseur_, suivant(curseur_), {});
        return;
    default:
        break;
    }
    if (tape_du_texte(e)) {
        remplace(sel_de, sel_a, octets_saisis(e->text()));
        return;
    }
    e->ignore();
}

void BoiteTexte::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty()) remplace_selection(octets_saisis(e->commitString()));
    preedition_ = e->preeditString();
    viewport()->update();
    e->accept();
}

QVariant BoiteTexte::inputMethodQuery(Qt::InputMethodQuery requete) const {
    const std::size_t n = ligne_de(curseur_);
    switch (requete) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle: {
        const int y =
            marge + (static_cast<int>(n) - verticalScrollBar()->value()) * hauteur_ligne();
        const int x = marge + static_cast<int>(x_de(curseur_)) - horizontalScrollBar()->value();
        return QRect(x, y, 1, hauteur_ligne()).translated(viewport()->pos());
    }
    case Qt::ImSurroundingText:
        return affichee(n).texte;
    case Qt::ImCursorPosition:
        return static_cast<int>(affichee(n).unite(curseur_ - debut(n)));
    case Qt::ImAnchorPosition: {
        const std::size_t p = ligne_de(ancre_) == n ? ancre_ : curseur_;
        return static_cast<int>(affichee(n).unite(p - debut(n)));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(requete);
    }
}

void BoiteTexte::copie() const {
    const std::size_t de = std::min(curseur_, ancre_), a = std::max(curseur_, ancre_);
    if (de == a) return;
    // Other programs expect the platform's break; Qt adds the CR on Windows.
    // The breaks are changed on the bytes, in one pass, and the text is
    // decoded once: QString::replace on a whole text is quadratic (Qt 6.4).
    // CR and LF are never part of a multi-byte character, so the text
    // decoded is the one the bytes gave with their CR LF changed in Qt.
    const std::string lf = texte::crlf_en_lf(std::string_view(octets_).substr(de, a - de));
    QApplication::clipboard()->setText(
        QString::fromLocal8Bit(lf.data(), static_cast<qsizetype>(lf.size())));
}

void BoiteTexte::colle() {
    const QString s = QApplication::clipboard()->text();
    if (!s.isEmpty()) remplace_selection(octets_saisis(s));
}

void BoiteTexte::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
    deplace(position_en(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
    selection_souris_ = true;
    e->accept();
}

void BoiteTexte::mouseMoveEvent(QMouseEvent* e) {
    if (!selection_souris_ || !(e->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(e);
    deplace(position_en(e->position().toPoint()), true);
    e->accept();
}

void BoiteTexte::mouseReleaseEvent(QMouseEvent* e) {
    selection_souris_ = false;
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void BoiteTexte::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    relance_clignotement();
    viewport()->update();
}

void BoiteTexte::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    clignotement_.stop();
    viewport()->update();
}

void BoiteTexte::timerEvent(QTimerEvent* e) {
    if (e->timerId() != clignotement_.timerId()) return QAbstractScrollArea::timerEvent(e);
    curseur_allume_ = !curseur_allume_;
    const int y = marge + (static_cast<int>(ligne_de(curseur_)) - verticalScrollBar()->value()) *
                              hauteur_ligne();
    viewport()->update(QRect(0, y, viewport()->width(), hauteur_ligne()));
}
