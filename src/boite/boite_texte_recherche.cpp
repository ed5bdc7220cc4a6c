// Find: the bar above the text and the search over the bytes (recherche.h).
// The search runs on the window's thread: Horspool's search over folded
// bytes goes through a hundred megabytes in well under a second, and typing
// in the bar searches on from the match already found, which is near.
#include "barre_recherche.h"
#include "boite_texte.h"
#include "recherche.h"
#include "texte.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

namespace boite {

BarreRecherche::BarreRecherche(BoiteTexte* boite) : QWidget(boite), boite_(boite) {
    setObjectName(QStringLiteral("barre_recherche"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(2, 2, 2, 2);
    rangee->setSpacing(2);
    champ_ = new QLineEdit(this);
    champ_->setObjectName(QStringLiteral("champ_recherche"));
    champ_->setPlaceholderText(QStringLiteral("Rechercher"));
    champ_->setAccessibleName(QStringLiteral("Rechercher"));
    champ_->setClearButtonEnabled(true);
    champ_->installEventFilter(this);
    rangee->addWidget(champ_, 1);
    introuvable_ = new QLabel(QStringLiteral("Introuvable"), this);
    introuvable_->setObjectName(QStringLiteral("introuvable"));
    introuvable_->hide();
    rangee->addWidget(introuvable_);
    const auto bouton = [&](const QString& texte, const QString& aide, auto faire) {
        auto* b = new QToolButton(this);
        b->setText(texte);
        b->setToolTip(aide);
        b->setAccessibleName(aide);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, faire);
        rangee->addWidget(b);
    };
    bouton(QStringLiteral("▲"), QStringLiteral("Précédent (Maj+F3)"),
           [this] { boite_->cherche(motif(), true); });
    bouton(QStringLiteral("▼"), QStringLiteral("Suivant (F3)"),
           [this] { boite_->cherche(motif(), false); });
    bouton(QStringLiteral("✕"), QStringLiteral("Fermer (Échap)"),
           [this] { boite_->ferme_recherche(); });
    // Each letter typed searches again from the match shown.
    connect(champ_, &QLineEdit::textEdited, this,
            [this](const QString& t) { boite_->cherche_ici(t); });
}

QString BarreRecherche::motif() const {
    return champ_->text();
}

void BarreRecherche::place() {
    const QWidget* vue = boite_->viewport();
    const int h = sizeHint().height();
    setGeometry(vue->x(), vue->y() - h, vue->width(), h);
}

void BarreRecherche::montre_resultat(bool trouve) {
    introuvable_->setVisible(!trouve && !champ_->text().isEmpty());
}

bool BarreRecherche::eventFilter(QObject* o, QEvent* e) {
    if (o != champ_ || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride))
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool entree = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const bool suivant =
        k->matches(QKeySequence::FindNext) || (entree && !(k->modifiers() & Qt::ShiftModifier));
    const bool precedent =
        k->matches(QKeySequence::FindPrevious) || (entree && (k->modifiers() & Qt::ShiftModifier));
    const bool echap = k->key() == Qt::Key_Escape;
    if (!suivant && !precedent && !echap) return false;
    if (e->type() == QEvent::ShortcutOverride) {
        // These keys are the bar's, not a shortcut of the window.
        e->accept();
        return true;
    }
    if (echap)
        boite_->ferme_recherche();
    else
        boite_->cherche(motif(), precedent);
    return true;
}

} // namespace boite

void BoiteTexte::ouvre_recherche() {
    if (!barre_) barre_ = new boite::BarreRecherche(this);
    // A short selection on one line is what the user wants to find.
    const std::size_t de = std::min(curseur_, ancre_), a = std::max(curseur_, ancre_);
    if (de < a && a - de <= 256 && ligne_de(de) == ligne_de(a)) {
        const std::string_view s = std::string_view(octets()).substr(de, a - de);
        barre_->champ()->setText(
            QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())));
    }
    setViewportMargins(0, barre_->sizeHint().height(), 0, 0);
    barre_->show();
    barre_->place();
    barre_->montre_resultat(true);
    barre_->champ()->selectAll();
    barre_->champ()->setFocus(Qt::ShortcutFocusReason);
}

void BoiteTexte::ferme_recherche() {
    if (!recherche_ouverte()) return;
    const bool avait_focus = barre_->isAncestorOf(QApplication::focusWidget());
    barre_->hide();
    setViewportMargins(0, 0, 0, 0);
    if (avait_focus) setFocus(Qt::OtherFocusReason);
}

bool BoiteTexte::recherche_ouverte() const {
    return barre_ && !barre_->isHidden();
}

bool BoiteTexte::cherche(const QString& motif, bool arriere) {
    relache_plus_tard(); // the pages a search reads
    return trouve(motif, arriere, false);
}

void BoiteTexte::cherche_ici(const QString& motif) {
    relache_plus_tard();
    trouve(motif, false, true);
}

// From the selection on (from its start when `ici`, so that a longer
// pattern keeps the match it still fits), round the text's end.
bool BoiteTexte::trouve(const QString& motif, bool arriere, bool ici) {
    const QByteArray b = motif.toLocal8Bit();
    const boite::Motif m(std::string_view(b.constData(), static_cast<std::size_t>(b.size())),
                         texte::utf8);
    if (m.vide()) {
        if (barre_) barre_->montre_resultat(true);
        return false;
    }
    const std::size_t de = std::min(curseur_, ancre_), a = std::max(curseur_, ancre_);
    const std::size_t taille = octets().size(), t = m.taille();
    std::size_t p;
    if (arriere) {
        p = m.dernier(octets(), 0, de + t - 1);
        if (p == std::string::npos) p = m.dernier(octets(), de, taille);
    } else {
        const std::size_t depart = ici ? de : a;
        p = m.premier(octets(), depart, taille);
        if (p == std::string::npos) p = m.premier(octets(), 0, std::min(taille, depart + t - 1));
    }
    if (barre_) barre_->montre_resultat(p != std::string::npos);
    if (p == std::string::npos) return false;
    ancre_ = p;
    deplace(p + t, true, false, false);
    // The match's end in sight, then its start, which wins.
    rend_visible(p + t);
    rend_visible(p);
    return true;
}
