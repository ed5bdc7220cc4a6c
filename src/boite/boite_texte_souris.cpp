// The mouse on the box: a click places the caret, a drag selects (by words
// after a double click, by lines after a triple click) and scrolls while the
// mouse is out of the view, a press inside the selection drags it away, a
// middle click pastes the X11 primary selection; and drops from anywhere.
#include "boite_interne.h"
#include "boite_texte.h"
#include "donnees_boite.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

using boite::Geste;

namespace {

// How often the view scrolls while the mouse is out of it with the button
// held.
constexpr int periode_defilement = 50;

} // namespace

void BoiteTexte::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
    const QPoint p = e->position().toPoint();
    point_appui_ = point_souris_ = p;
    const std::size_t pos = position_en(p);
    const std::size_t sel_de = std::min(curseur_, ancre_), sel_a = std::max(curseur_, ancre_);
    if (triple_clic_.isActive() &&
        (p - point_double_clic_).manhattanLength() < QApplication::startDragDistance()) {
        // The line with its break, as a triple click takes it in Qt.
        triple_clic_.stop();
        const std::size_t n = ligne_de(pos);
        origine_de_ = debut(n);
        origine_a_ = n + 1 < debuts().size() ? debut(n + 1) : octets().size();
        ancre_ = origine_de_;
        deplace(origine_a_, true, false, false);
        selection_souris_ = Selection::lignes;
    } else if (e->modifiers() & Qt::ShiftModifier) {
        deplace(pos, true);
        selection_souris_ = Selection::caracteres;
    } else if (sel_de < sel_a && pos >= sel_de && pos <= sel_a) {
        // Perhaps the start of a drag: the caret moves on release only.
        selection_souris_ = Selection::glisser;
    } else {
        deplace(pos, false);
        selection_souris_ = Selection::caracteres;
    }
    e->accept();
}

void BoiteTexte::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(e);
    const QPoint p = e->position().toPoint();
    point_appui_ = point_souris_ = point_double_clic_ = p;
    const auto [de, a] = mot_en(position_en(p, true));
    origine_de_ = de;
    origine_a_ = a;
    ancre_ = de;
    deplace(a, true, false, false);
    selection_souris_ = Selection::mots;
    triple_clic_.start(QApplication::doubleClickInterval(), this);
    selection_primaire();
    e->accept();
}

void BoiteTexte::mouseMoveEvent(QMouseEvent* e) {
    if (selection_souris_ == Selection::aucune || !(e->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(e);
    point_souris_ = e->position().toPoint();
    if (selection_souris_ == Selection::glisser) {
        if ((point_souris_ - point_appui_).manhattanLength() > QApplication::startDragDistance())
            commence_glisser();
        return;
    }
    etend_selection_souris(point_souris_);
    // Out of the view, the view scrolls by itself until the mouse comes back
    // or the button is released.
    if (viewport()->rect().contains(point_souris_))
        defilement_.stop();
    else if (!defilement_.isActive())
        defilement_.start(periode_defilement, this);
    e->accept();
}

// The selection reaches the point, kept inside the view: lines out of sight
// come in by the scrolling, one step at a time.
void BoiteTexte::etend_selection_souris(QPoint p) {
    const QRect r = viewport()->rect();
    p.setX(std::clamp(p.x(), r.left(), r.right()));
    p.setY(std::clamp(p.y(), r.top(), marge + lignes_visibles() * hauteur_ - 1));
    const std::size_t pos = position_en(p);
    std::size_t de = pos, a = pos;
    if (selection_souris_ == Selection::mots) {
        std::tie(de, a) = mot_en(position_en(p, true));
    } else if (selection_souris_ == Selection::lignes) {
        const std::size_t n = ligne_de(pos);
        de = debut(n);
        a = n + 1 < debuts().size() ? debut(n + 1) : octets().size();
    }
    if (selection_souris_ == Selection::caracteres) {
        deplace(pos, true, false, false);
    } else if (de < origine_de_) {
        // Backwards from a word or line, the whole of the first one stays.
        ancre_ = origine_a_;
        deplace(de, true, false, false);
    } else {
        ancre_ = origine_de_;
        deplace(std::max(a, origine_a_), true, false, false);
    }
}

void BoiteTexte::defile_auto() {
    if (selection_souris_ == Selection::aucune || selection_souris_ == Selection::glisser) {
        defilement_.stop();
        return;
    }
    const QRect r = viewport()->rect();
    const QPoint p = point_souris_;
    const int dy = p.y() < r.top() ? p.y() - r.top() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    const int dx = p.x() < r.left() ? p.x() - r.left() : p.x() > r.right() ? p.x() - r.right() : 0;
    if (dx == 0 && dy == 0) {
        defilement_.stop();
        return;
    }
    // Farther out, faster.
    if (dy != 0) {
        QScrollBar* v = verticalScrollBar();
        const int pas = 1 + std::abs(dy) / (2 * hauteur_);
        v->setValue(v->value() + (dy < 0 ? -pas : pas));
    }
    if (dx != 0) {
        QScrollBar* h = horizontalScrollBar();
        h->setValue(h->value() + (dx < 0 ? -1 : 1) * std::max(h->singleStep(), std::abs(dx)));
    }
    etend_selection_souris(p);
}

void BoiteTexte::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        defilement_.stop();
        if (selection_souris_ == Selection::glisser)
            deplace(position_en(p), false);
        else if (selection_souris_ != Selection::aucune)
            selection_primaire();
        selection_souris_ = Selection::aucune;
        e->accept();
        return;
    }
    if (e->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        const QMimeData* d = QApplication::clipboard()->mimeData(QClipboard::Selection);
        if (d && d->hasText()) {
            // Read before the caret moves: the primary selection may be ours.
            const std::string octets = boite::octets_saisis(d->text());
            deplace(position_en(p), false);
            if (!octets.empty()) edite(curseur_, curseur_, octets, Geste::autre);
        }
        e->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

// ---- Drag and drop ----

void BoiteTexte::commence_glisser() {
    selection_souris_ = Selection::aucune;
    auto* d = static_cast<boite::DonneesBoite*>(donnees_selection());
    QPointer<boite::DonneesBoite> suivi(d);
    auto* glisse = new QDrag(this);
    glisse->setMimeData(d);
    glisse_dedans_ = false;
    const Qt::DropAction fait = glisse->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved to another widget or program: the bytes leave this box, if they
    // still stand where they were. A move inside the box was done by the drop.
    if (fait == Qt::MoveAction && !glisse_dedans_ && suivi && suivi->source() == this)
        edite(suivi->de(), suivi->a(), {}, Geste::autre);
}

void BoiteTexte::dragEnterEvent(QDragEnterEvent* e) {
    if (!e->mimeData()->hasText()) return e->ignore();
    e->acceptProposedAction();
}

void BoiteTexte::dragMoveEvent(QDragMoveEvent* e) {
    if (!e->mimeData()->hasText()) return e->ignore();
    const QPoint p = e->position().toPoint();
    // Near the top or bottom edge the view follows.
    QScrollBar* v = verticalScrollBar();
    if (p.y() < hauteur_)
        v->setValue(v->value() - 1);
    else if (p.y() > viewport()->height() - hauteur_)
        v->setValue(v->value() + 1);
    depot_ = position_en(p);
    viewport()->update();
    e->acceptProposedAction();
}

void BoiteTexte::dragLeaveEvent(QDragLeaveEvent* e) {
    depot_ = std::string::npos;
    viewport()->update();
    e->accept();
}

void BoiteTexte::dropEvent(QDropEvent* e) {
    depot_ = std::string::npos;
    viewport()->update();
    const QMimeData* d = e->mimeData();
    if (!d->hasText()) return e->ignore();
    const std::size_t pos = position_en(e->position().toPoint());
    const auto* nos = qobject_cast<const boite::DonneesBoite*>(d);
    e->acceptProposedAction();
    if (nos && nos->source() == this) {
        const std::size_t de = nos->de(), a = nos->a();
        glisse_dedans_ = true;
        if (pos >= de && pos <= a) {
            // Dropped onto itself: nothing moves.
            e->setDropAction(Qt::IgnoreAction);
            e->ignore();
            return;
        }
        const std::string deplaces = octets().substr(de, a - de);
        if (e->dropAction() == Qt::MoveAction) {
            // Taken out and put in again: one step to undo.
            historique_.ouvre_groupe();
            edite(de, a, {}, Geste::autre);
            const std::size_t ici = pos > a ? pos - (a - de) : pos;
            edite(ici, ici, deplaces, Geste::autre);
            historique_.ferme_groupe();
        } else {
            edite(pos, pos, deplaces, Geste::autre);
        }
    } else {
        edite(pos, pos, boite::octets_saisis(d->text()), Geste::autre);
    }
    setFocus(Qt::MouseFocusReason);
}
