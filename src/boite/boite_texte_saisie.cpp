// The user's keys on the box: typing, moving, the editing commands, input
// methods, the focus and the timers. Each edit goes through
// BoiteTexte::edite, which keeps the bytes, the line index and the undo
// history in step.
#include "barre_recherche.h"
#include "boite_interne.h"
#include "boite_texte.h"

#include "adosse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

using boite::Geste;
using boite::octets_saisis;

namespace {

// The key types its text: no Ctrl nor Alt held, or both (AltGr on Windows).
bool tape_du_texte(const QKeyEvent* k) {
    const QString t = k->text();
    if (t.isEmpty()) return false;
    // Shift is left out of the mask, so capitals still count as text.
    const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (m != Qt::NoModifier && m != (Qt::ControlModifier | Qt::AltModifier)) return false;
    // Keys such as Backspace (0x08), Tab (0x09) or Return (0x0D) carry a control character as
    // their text; they are refused here and never inserted as typed characters.
    return std::all_of(t.begin(), t.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7F;
    });
}

// Ctrl+Y and Ctrl+Shift+Z both redo, whatever the desktop's own binding.
bool retablir(const QKeyEvent* k) {
    // The modifiers are compared as a whole, so the keypad flag is removed first. Ctrl+Shift+Y
    // does not pass the Ctrl+Y test.
    const auto m = k->modifiers() & ~Qt::KeypadModifier;
    return k->matches(QKeySequence::Redo) || (k->key() == Qt::Key_Y && m == Qt::ControlModifier) ||
           (k->key() == Qt::Key_Z && m == (Qt::ControlModifier | Qt::ShiftModifier));
}

// The commands that event claims from the window's shortcuts. A command handled in keyPressEvent
// but absent here can be taken by a window shortcut with the same keys before the box sees it.
bool commande(const QKeyEvent* k) {
    for (const auto s : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                         QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Find,
                         QKeySequence::FindNext, QKeySequence::FindPrevious,
                         QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                         QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
                         QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord})
        if (k->matches(s)) return true;
    return retablir(k);
}

} // namespace

bool BoiteTexte::event(QEvent* e) {
    // Tab moves the focus on, as in the window's other controls: the box
    // takes no typed tab (a tab pasted or copied in stays).
    if (e->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the box, not to a shortcut of the window.
        auto* k = static_cast<QKeyEvent*>(e);
        // Accepting ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
        // firing a shortcut. Escape is claimed just while the search bar is open, which leaves it
        // to the window otherwise.
        if (tape_du_texte(k) || commande(k) ||
            (k->key() == Qt::Key_Escape && recherche_ouverte())) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// Commands are matched first, then plain keys in the switch, then typed text. The order matters:
// Ctrl+Backspace and Ctrl+Left would otherwise fall into the Key_Backspace and Key_Left cases,
// which move by one character.
void BoiteTexte::keyPressEvent(QKeyEvent* e) {
    const std::size_t sel_de = std::min(curseur_, ancre_), sel_a = std::max(curseur_, ancre_);
    const bool selection = sel_de != sel_a;
    if (e->matches(QKeySequence::Undo)) return annule();
    if (retablir(e)) return retablit();
    if (e->matches(QKeySequence::SelectAll)) return selectionne_tout();
    if (e->matches(QKeySequence::Copy)) return copie();
    if (e->matches(QKeySequence::Cut)) return coupe();
    if (e->matches(QKeySequence::Paste)) return colle();
    if (e->matches(QKeySequence::Find)) return ouvre_recherche();
    if (e->matches(QKeySequence::FindNext) || e->matches(QKeySequence::FindPrevious)) {
        // Closing the bar merely hides it, so its pattern still serves here; without a pattern the
        // bar opens to ask for one.
        if (!barre_ || barre_->motif().isEmpty()) return ouvre_recherche();
        cherche(barre_->motif(), e->matches(QKeySequence::FindPrevious));
        return;
    }
    if (e->key() == Qt::Key_Escape && recherche_ouverte()) return ferme_recherche();
    // Ctrl+Backspace and Ctrl+Delete take a word, or the selection.
    if (e->matches(QKeySequence::DeleteStartOfWord)) {
        if (selection)
            edite(sel_de, sel_a, {}, Geste::autre);
        else
            edite(mot_precedent(curseur_), curseur_, {}, Geste::efface_arriere);
        return;
    }
    if (e->matches(QKeySequence::DeleteEndOfWord)) {
        if (selection)
            edite(sel_de, sel_a, {}, Geste::autre);
        else
            edite(curseur_, mot_suivant(curseur_), {}, Geste::efface_avant);
        return;
    }
    const bool etend = e->modifiers() & Qt::ShiftModifier;
    // Shift keeps the anchor and extends the selection, which is then offered to the primary
    // selection; a plain move offers nothing.
    const auto va = [&](std::size_t pos, bool garde_x = false) {
        deplace(pos, etend, garde_x);
        if (etend) selection_primaire();
    };
    if (e->matches(QKeySequence::MoveToNextWord) || e->matches(QKeySequence::SelectNextWord))
        return va(mot_suivant(curseur_));
    if (e->matches(QKeySequence::MoveToPreviousWord) ||
        e->matches(QKeySequence::SelectPreviousWord))
        return va(mot_precedent(curseur_));

    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const std::size_t n = ligne_de(curseur_);
    // x_vise_ is the horizontal position aimed at, negative when there is none. Keeping it over a
    // run of vertical moves lets the caret cross a short line and come back to its column on a
    // longer one.
    const auto vertical = [&](long long pas) {
        const qreal x = x_vise_ < 0 ? x_de(curseur_) : x_vise_;
        const long long cible = static_cast<long long>(n) + pas;
        std::size_t pos;
        if (cible < 0)
            pos = 0;
        else if (cible >= static_cast<long long>(debuts().size()))
            pos = octets().size();
        else
            pos = position_x(static_cast<std::size_t>(cible), x);
        va(pos, true);
        // On the first move of a run x_vise_ was still negative, so the position used is stored
        // for the next one.
        x_vise_ = x;
    };
    switch (e->key()) {
    case Qt::Key_Left:
        // Without Shift, an arrow collapses the selection to its edge on that side instead of
        // moving one character from the caret.
        return va(selection && !etend ? sel_de : precedent(curseur_));
    case Qt::Key_Right:
        return va(selection && !etend ? sel_a : suivant(curseur_));
    case Qt::Key_Up:
        return vertical(-1);
    case Qt::Key_Down:
        return vertical(1);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int h = lignes_visibles();
        const int pas = e->key() == Qt::Key_PageUp ? -h : h;
        QScrollBar* v = verticalScrollBar();
        // The view scrolls by as many lines as the caret moves, so the caret keeps its height in
        // the view, except near the ends of the text where the scroll bar stops at its limits.
        v->setValue(v->value() + pas);
        return vertical(pas);
    }
    case Qt::Key_Home:
        return va(ctrl ? 0 : debut(n));
    case Qt::Key_End:
        return va(ctrl ? octets().size() : fin(n));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return edite(sel_de, sel_a, texte::crlf, Geste::autre);
    case Qt::Key_Backspace:
        if (selection)
            edite(sel_de, sel_a, {}, Geste::autre);
        else if (curseur_ > 0)
            edite(precedent(curseur_), curseur_, {}, Geste::efface_arriere);
        return;
    case Qt::Key_Delete:
        if (selection)
            edite(sel_de, sel_a, {}, Geste::autre);
        else if (curseur_ < octets().size())
            edite(curseur_, suivant(curseur_), {}, Geste::efface_avant);
        return;
    default:
        break;
    }
    if (tape_du_texte(e)) return edite(sel_de, sel_a, octets_saisis(e->text()), Geste::frappe);
    // Ignoring the key lets Qt pass it on to the parent widget.
    e->ignore();
}

// Committed text replaces the selection through edite and can be undone. Text still being composed
// stays in preedition_, outside the bytes and the history, and needs just a repaint.
void BoiteTexte::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty()) remplace_selection(octets_saisis(e->commitString()));
    preedition_ = e->preeditString();
    viewport()->update();
    e->accept();
}

QVariant BoiteTexte::inputMethodQuery(Qt::InputMethodQuery requete) const {
    switch (requete) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle:
        // Moved by the viewport's position, which changes when the search bar takes its margin at
        // the top.
        return rectangle_de(curseur_).translated(viewport()->pos());
    // The text around the caret is its line, or its piece of a long line.
    case Qt::ImSurroundingText:
        return disposee_en(curseur_).ligne.texte;
    case Qt::ImCursorPosition: {
        const Disposee& d = disposee_en(curseur_);
        // The answer must count within the text given for ImSurroundingText, so the start of the
        // line and of the piece are taken off. With the caret at byte 1210, a line starting at
        // 1000 and a piece at 200 within it, unite gets 10.
        return static_cast<int>(d.ligne.unite(curseur_ - debut(d.n) - d.de));
    }
    case Qt::ImAnchorPosition: {
        const Disposee& d = disposee_en(curseur_);
        const std::size_t de = debut(d.n) + d.de, a = de + d.ligne.octet.back();
        // An anchor outside this piece has no position in the surrounding text, so the caret's is
        // given and the input method sees no selection. For a piece from 1200 to 1260, an anchor
        // at 900 is replaced by the caret.
        const std::size_t p = ancre_ >= de && ancre_ <= a ? ancre_ : curseur_;
        return static_cast<int>(d.ligne.unite(p - de));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(requete);
    }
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

// The box's timers share this handler and are told apart by id. They repeat until stopped, so
// those meant to fire once are stopped first.
void BoiteTexte::timerEvent(QTimerEvent* e) {
    if (e->timerId() == defilement_.timerId()) return defile_auto();
    // The time for a third click is over; the next press is an ordinary one.
    if (e->timerId() == triple_clic_.timerId()) return triple_clic_.stop();
    if (e->timerId() == adossement_.timerId()) {
        adossement_.stop();
        if (!partage_) adosse_->avance_au_fond(propres_);
        relache_plus_tard();
        return;
    }
    if (e->timerId() == relachement_.timerId()) {
        relachement_.stop();
        // While background work is running, the release is put off by arming the timer again.
        if (adosse_->au_fond())
            relache_plus_tard(); // once its steps are done
        else
            adosse_->relache();
        return;
    }
    if (e->timerId() != clignotement_.timerId()) return QAbstractScrollArea::timerEvent(e);
    curseur_allume_ = !curseur_allume_;
    const int y =
        marge + (static_cast<int>(ligne_de(curseur_)) - verticalScrollBar()->value()) * hauteur_;
    viewport()->update(QRect(0, y, viewport()->width(), hauteur_));
}
