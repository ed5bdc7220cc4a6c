// The clipboard, the X11 primary selection and the right-click menu.
#include "boite_interne.h"
#include "boite_texte.h"
#include "donnees_boite.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>

using boite::DonneesBoite;

namespace boite {

// Only the bounds [de, a) in bytes are kept here, so offering a selection costs the same whatever
// its size. The text is read when a program asks for it or when fige runs.
DonneesBoite::DonneesBoite(BoiteTexte* source, std::size_t de, std::size_t a)
    : source_(source), de_(de), a_(a) {}

// Turns the range into bytes of its own. It must run before the source's text changes, since de_
// and a_ count in the text as it was when selected; later calls do nothing, so the first copy
// stands.
void DonneesBoite::fige() {
    if (fige_) return;
    if (source_) octets_ = source_->texte().substr(de_, a_ - de_);
    fige_ = true;
}

QStringList DonneesBoite::formats() const {
    return {QStringLiteral("text/plain")};
}

// The frozen bytes come first, because once fige has run the range may no longer fit the source's
// text. Unfrozen, the range is converted straight from the source; with no source left the answer
// is an invalid QVariant.
QVariant DonneesBoite::retrieveData(const QString& type, QMetaType) const {
    if (type != QStringLiteral("text/plain")) return {};
    if (fige_) return texte_exporte(octets_);
    if (!source_) return {};
    return texte_exporte(std::string_view(source_->texte()).substr(de_, a_ - de_));
}

} // namespace boite

QMimeData* BoiteTexte::donnees_selection() const {
    auto* d = new DonneesBoite(const_cast<BoiteTexte*>(this), std::min(curseur_, ancre_),
                               std::max(curseur_, ancre_));
    // A QPointer turns null when its object is deleted, so this sweep keeps donnees_ from growing
    // with each selection handed out.
    std::erase_if(donnees_, [](const QPointer<DonneesBoite>& p) { return p.isNull(); });
    donnees_.emplace_back(d);
    return d;
}

// Every selection handed out that someone still holds keeps its bytes before
// the text changes under it.
void BoiteTexte::fige_donnees() {
    for (const QPointer<DonneesBoite>& d : donnees_)
        if (d) d->fige();
    // Frozen objects no longer depend on the text, so they need no further tracking.
    donnees_.clear();
}

// On X11 the selected text is offered to a middle click in any program,
// made only when one asks for it.
void BoiteTexte::selection_primaire() {
    QClipboard* c = QApplication::clipboard();
    // With nothing selected, what was offered before stays on the primary selection.
    if (!a_selection() || !c->supportsSelection()) return;
    c->setMimeData(donnees_selection(), QClipboard::Selection);
}

// Unlike the primary selection, the text is taken at once, so later edits leave the clipboard as
// it is. copieur_ is tried first with the raw bytes, and if it returns true QClipboard is not
// touched.
void BoiteTexte::copie() const {
    const std::size_t de = std::min(curseur_, ancre_), a = std::max(curseur_, ancre_);
    if (de == a) return;
    const std::string_view choisi = std::string_view(octets()).substr(de, a - de);
    relache_plus_tard(); // the pages the copy reads
    if (copieur_ && copieur_(choisi)) return;
    QApplication::clipboard()->setText(boite::texte_exporte(choisi));
}

// The copy has to come first, while the selection still exists. In a read-only box edite returns
// at once, so cutting just copies.
void BoiteTexte::coupe() {
    copie();
    supprime_selection();
}

void BoiteTexte::colle() {
    insere_donnees(QApplication::clipboard()->mimeData());
}

void BoiteTexte::insere_donnees(const QMimeData* d) {
    if (!d || !d->hasText()) return;
    const std::string octets = boite::octets_saisis(d->text());
    // Without this return, edite would still delete the selection when the conversion leaves
    // nothing to insert.
    if (octets.empty()) return;
    edite(std::min(curseur_, ancre_), std::max(curseur_, ancre_), octets, boite::Geste::autre);
}

// Which entries are enabled is decided while the menu is built, so a new menu is needed each time
// one is shown.
QMenu* BoiteTexte::menu_standard(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("menu_boite"));
    // The shortcut is shown after a tab, as Qt's own menus show it, without
    // making it a shortcut of the menu.
    const auto ajoute_action = [&](const QString& texte, QKeySequence::StandardKey touche,
                                   bool actif, auto faire) {
        QString t = texte;
        const QKeySequence k(touche);
        // UnknownKey marks an entry without a shortcut, such as Supprimer, whose label then gets
        // no tab.
        if (touche != QKeySequence::UnknownKey && !k.isEmpty())
            t += u'\t' + k.toString(QKeySequence::NativeText);
        QAction* a = menu->addAction(t);
        a->setEnabled(actif);
        connect(a, &QAction::triggered, this, faire);
        return a;
    };
    const QMimeData* presse = QApplication::clipboard()->mimeData();
    ajoute_action(QStringLiteral("&Annuler"), QKeySequence::Undo, peut_annuler(),
                  [this] { annule(); });
    ajoute_action(QStringLiteral("&Rétablir"), QKeySequence::Redo, peut_retablir(),
                  [this] { retablit(); });
    menu->addSeparator();
    ajoute_action(QStringLiteral("Co&uper"), QKeySequence::Cut, a_selection(), [this] { coupe(); });
    ajoute_action(QStringLiteral("&Copier"), QKeySequence::Copy, a_selection(),
                  [this] { copie(); });
    ajoute_action(QStringLiteral("C&oller"), QKeySequence::Paste, presse && presse->hasText(),
                  [this] { colle(); });
    ajoute_action(QStringLiteral("&Supprimer"), QKeySequence::UnknownKey, a_selection(),
                  [this] { supprime_selection(); });
    menu->addSeparator();
    ajoute_action(QStringLiteral("&Tout sélectionner"), QKeySequence::SelectAll, !octets().empty(),
                  [this] { selectionne_tout(); });
    menu->addSeparator();
    ajoute_action(QStringLiteral("Rec&hercher…"), QKeySequence::Find, true,
                  [this] { ouvre_recherche(); });
    return menu;
}

void BoiteTexte::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = menu_standard(this);
    // popup returns while the menu is still open, so the menu deletes itself on closing; otherwise
    // each right click would leave one more child on the box.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    e->accept();
}
