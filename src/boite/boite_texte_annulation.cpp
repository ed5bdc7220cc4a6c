// The user's edits and their undoing. Every edit of the user goes through
// edite, which records it; the program's own changes (set_texte,
// remplace_fin) empty the history instead.
#include "boite_texte.h"

#include <QScrollBar>
#include <algorithm>
#include <cstring>

using boite::Geste;

void BoiteTexte::edite(std::size_t a, std::size_t b, std::string_view nouveau, Geste g) {
    if ((a == b && nouveau.empty()) || lecture_seule_) return;
    const std::size_t curseur = curseur_, ancre = ancre_;
    // A line break, typed or deleted, is a step of its own, as in Qt.
    if (nouveau.find('\n') != std::string_view::npos ||
        std::memchr(octets().data() + a, '\n', b - a) != nullptr)
        g = Geste::autre;
    fige_donnees();
    std::string ote = echange(a, b, std::string(nouveau));
    curseur_ = ancre_ = a + nouveau.size();
    signale_changement(a, ote, nouveau.size());
    historique_.enregistre(a, std::move(ote), nouveau.size(), g, fusion_, curseur, ancre, curseur_);
    apres_changement();
    fusion_ = g != Geste::autre;
}

void BoiteTexte::apres_changement(bool visible) {
    x_vise_ = -1;
    fusion_ = false;
    modifie_ = true;
    ++generation_;
    met_a_jour_barres();
    if (visible) rend_curseur_visible();
    relance_clignotement();
    signale_curseur();
    viewport()->update();
}

void BoiteTexte::remplace_selection(std::string_view octets) {
    edite(std::min(curseur_, ancre_), std::max(curseur_, ancre_), octets, Geste::frappe);
}

void BoiteTexte::supprime_selection() {
    if (a_selection())
        edite(std::min(curseur_, ancre_), std::max(curseur_, ancre_), {}, Geste::autre);
}

void BoiteTexte::annule() {
    if (lecture_seule_) return;
    fige_donnees();
    const boite::Pas* p = historique_.annule([this](std::size_t a, std::size_t b, std::string n) {
        const std::size_t insere = n.size();
        std::string ote = echange(a, b, std::move(n));
        signale_changement(a, ote, insere);
        return ote;
    });
    if (!p) return;
    // The selection comes back as it was before the step.
    curseur_ = aligne(p->curseur_avant);
    ancre_ = aligne(p->ancre_avant);
    apres_changement();
}

void BoiteTexte::retablit() {
    if (lecture_seule_) return;
    fige_donnees();
    const boite::Pas* p = historique_.retablit([this](std::size_t a, std::size_t b, std::string n) {
        const std::size_t insere = n.size();
        std::string ote = echange(a, b, std::move(n));
        signale_changement(a, ote, insere);
        return ote;
    });
    if (!p) return;
    curseur_ = aligne(p->curseur_apres);
    ancre_ = aligne(p->ancre_apres);
    apres_changement();
}

void BoiteTexte::oublie_historique() {
    historique_.vide();
    fusion_ = false;
}

void BoiteTexte::selectionne_tout() {
    ancre_ = 0;
    // The view stays where it is, as in QPlainTextEdit.
    deplace(octets().size(), true, false, false);
    selection_primaire();
}
