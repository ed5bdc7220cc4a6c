// What the box shows: lines laid out (a long line by pieces), where a byte
// is on screen and which byte is under a point, the scroll bars, the paint.
#include "barre_recherche.h"
#include "boite_texte.h"
#include "texte.h"
#include "utf8.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>

using boite::sequence_utf8;

namespace {

// Qt's default distance between tab stops, which the pieces of a long line
// must keep from the line's start.
constexpr qreal tabulation = 80;

} // namespace

std::size_t BoiteTexte::LigneAffichee::unite(std::size_t pos) const {
    return static_cast<std::size_t>(std::lower_bound(octet.begin(), octet.end(), pos) -
                                    octet.begin());
}

// ---- Lines as shown ----

// The bytes [de, a) of line n (offsets in the line) as characters.
BoiteTexte::LigneAffichee BoiteTexte::affichee(std::size_t n, std::size_t de, std::size_t a) const {
    const std::string_view l = ligne(n).substr(de, a - de);
    LigneAffichee r;
    r.octet.reserve(l.size() + 1);
    const auto* p = reinterpret_cast<const unsigned char*>(l.data());
    if (texte::utf8) {
        // Never more UTF-16 units than bytes.
        r.texte.resize(static_cast<qsizetype>(l.size()));
        QChar* u = r.texte.data();
        for (std::size_t i = 0; i < l.size();) {
            char32_t c;
            int k = sequence_utf8(p + i, l.size() - i, c);
            if (k == 0) {
                c = 0xFFFD;
                k = 1;
            }
            c = boite::montre(c);
            if (c >= 0x10000) {
                *u++ = QChar::highSurrogate(c);
                *u++ = QChar::lowSurrogate(c);
                r.octet.push_back(i);
            } else {
                *u++ = QChar(static_cast<char16_t>(c));
            }
            r.octet.push_back(i);
            i += static_cast<std::size_t>(k);
        }
        r.texte.truncate(u - r.texte.data());
    } else {
        // One byte, one character.
        r.texte = QString::fromLocal8Bit(l.data(), static_cast<qsizetype>(l.size()));
        if (r.texte.size() != static_cast<qsizetype>(l.size())) {
            r.texte.clear();
            for (char b : l) {
                const QString c = QString::fromLocal8Bit(&b, 1);
                r.texte += c.isEmpty() ? QChar(0xFFFD) : c.at(0);
            }
        }
        for (std::size_t i = 0; i < l.size(); ++i)
            r.octet.push_back(i);
        for (QChar& c : r.texte)
            if (c.unicode() < 0x20 && c != u'\t') c = QChar(0xFFFD);
    }
    r.octet.push_back(l.size());
    return r;
}

// A piece that starts `decalage` past a tab stop keeps the line's stops.
void BoiteTexte::dispose(QTextLayout& l, const QString& s, qreal decalage) const {
    l.setText(s);
    l.setFont(font());
    // The shaping is kept with the layout: a repaint only draws.
    l.setCacheEnabled(true);
    QTextOption o;
    o.setWrapMode(QTextOption::NoWrap);
    if (decalage > 0 && s.contains(u'\t')) {
        QList<QTextOption::Tab> arrets;
        const auto nb = static_cast<qsizetype>(s.count(u'\t')) +
                        2 * static_cast<qsizetype>(QFontMetricsF(font()).averageCharWidth() *
                                                   static_cast<qreal>(s.size()) / tabulation) +
                        4;
        for (qsizetype j = 1; j <= nb; ++j)
            arrets.push_back(QTextOption::Tab(static_cast<qreal>(j) * tabulation - decalage,
                                              QTextOption::LeftTab));
        o.setTabs(arrets);
    }
    l.setTextOption(o);
    l.beginLayout();
    QTextLine tl = l.createLine();
    if (tl.isValid()) {
        tl.setLineWidth(1e7);
        tl.setPosition(QPointF(0, 0));
    }
    l.endLayout();
}

bool BoiteTexte::longue(std::size_t n) const {
    return longueur(n) > ligne_longue;
}

std::size_t BoiteTexte::nb_morceaux(std::size_t n) const {
    return longue(n) ? (longueur(n) + taille_morceau - 1) / taille_morceau : 1;
}

// Where piece k of line n starts (an offset in the line): on the first
// character from its nominal byte on, past any combining mark, so that a
// character is never drawn in two pieces.
std::size_t BoiteTexte::borne(std::size_t n, std::size_t k) const {
    if (k == 0) return 0;
    const std::size_t l = longueur(n);
    if (k >= nb_morceaux(n)) return l;
    const std::size_t d = debut(n), f = d + l;
    std::size_t p = aligne(d + k * taille_morceau);
    if (p < d + k * taille_morceau) p = suivant(p);
    for (int i = 0; i < 32 && p < f; ++i) {
        const char32_t c = caractere(p);
        const auto cat = QChar::category(c);
        if (c != 0x200D && cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining &&
            cat != QChar::Mark_Enclosing)
            break;
        p = suivant(p);
    }
    return std::min(p, f) - d;
}

std::size_t BoiteTexte::morceau_de(std::size_t n, std::size_t off) const {
    if (!longue(n)) return 0;
    std::size_t k = std::min(off / taille_morceau, nb_morceaux(n) - 1);
    while (k > 0 && borne(n, k) > off)
        --k;
    return k;
}

qreal BoiteTexte::avance_de(char32_t c) const {
    if (avances_ascii_.empty()) avances_ascii_.assign(128, -1);
    if (c < 128 && avances_ascii_[c] >= 0) return avances_ascii_[c];
    if (c >= 128) {
        const auto it = avances_autres_.find(c);
        if (it != avances_autres_.end()) return it->second;
    }
    const char32_t u[] = {c};
    const qreal a = QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(u, 1));
    if (c < 128)
        avances_ascii_[c] = a;
    else
        avances_autres_.emplace(c, a);
    return a;
}

// The x reached after the bytes [de, a) of line n from x: the characters'
// advances added up, without laying them out. The pieces of a long line are
// placed by it; kerning across a piece's edge is the only thing lost.
qreal BoiteTexte::avance(std::size_t n, std::size_t de, std::size_t a, qreal x) const {
    const std::size_t d = debut(n);
    for (std::size_t p = d + de; p < d + a;) {
        const auto b = static_cast<unsigned char>(octets()[p]);
        char32_t c = b;
        std::size_t k = 1;
        if (b >= 0x80) {
            if (texte::utf8) {
                const int s = sequence_utf8(
                    reinterpret_cast<const unsigned char*>(octets().data()) + p, d + a - p, c);
                if (s == 0)
                    c = 0xFFFD;
                else
                    k = static_cast<std::size_t>(s);
            } else {
                c = caractere(p);
            }
        }
        if (c == '\t')
            x = (std::floor(x / tabulation) + 1) * tabulation;
        else
            x += avance_de(boite::montre(c));
        p += k;
    }
    return x;
}

// Where the pieces of long line n start, measured at least up to piece k
// (k may be the piece count, for the line's end) or up to the first piece
// that starts past x.
std::vector<qreal>& BoiteTexte::abscisses(std::size_t n, std::size_t k, qreal x) const {
    auto it = std::find_if(abscisses_.begin(), abscisses_.end(),
                           [n](const Abscisses& a) { return a.n == n; });
    if (it == abscisses_.end()) {
        if (abscisses_.size() >= 8) abscisses_.pop_front();
        abscisses_.push_back({n, {0}});
        it = std::prev(abscisses_.end());
    }
    std::vector<qreal>& t = it->x;
    if (t.empty()) t.push_back(0);
    const std::size_t nb = nb_morceaux(n);
    while (t.size() <= std::min(k, nb) || (t.size() <= nb && t.back() <= x)) {
        const std::size_t j = t.size();
        t.push_back(avance(n, borne(n, j - 1), borne(n, j), t.back()));
    }
    return t;
}

qreal BoiteTexte::abscisse(std::size_t n, std::size_t k) const {
    return abscisses(n, k, -1)[k];
}

// The piece of long line n that holds x.
std::size_t BoiteTexte::morceau_en_x(std::size_t n, qreal x) const {
    const std::vector<qreal>& t = abscisses(n, 0, x);
    const auto k = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), x) - t.begin());
    return std::min(k > 0 ? k - 1 : 0, nb_morceaux(n) - 1);
}

const BoiteTexte::Disposee& BoiteTexte::disposee(std::size_t n, std::size_t k) const {
    for (const Disposee& d : disposees_)
        if (d.n == n && d.morceau == k) return d;
    // A layout keeps its shaping (tens of bytes a character): at most 256
    // of them, and about a million characters in all.
    std::size_t caracteres = 0;
    for (const Disposee& d : disposees_)
        caracteres += static_cast<std::size_t>(d.ligne.texte.size());
    if (disposees_.size() >= 256 || caracteres > (1u << 20)) disposees_.clear();
    const bool morceaux = longue(n);
    const std::size_t de = morceaux ? borne(n, k) : 0;
    const std::size_t a = morceaux ? borne(n, k + 1) : longueur(n);
    const qreal x = morceaux ? abscisse(n, k) : 0;
    Disposee d{
        n, k, de, x, std::fmod(x, tabulation), affichee(n, de, a), std::make_unique<QTextLayout>()};
    dispose(*d.l, d.ligne.texte, d.decalage);
    disposees_.push_back(std::move(d));
    return disposees_.back();
}

const BoiteTexte::Disposee& BoiteTexte::disposee_en(std::size_t pos) const {
    const std::size_t n = ligne_de(pos);
    return disposee(n, morceau_de(n, pos - debut(n)));
}

qreal BoiteTexte::x_de(std::size_t pos) const {
    const std::size_t n = ligne_de(pos);
    const Disposee& d = disposee_en(pos);
    return d.x + d.l->lineAt(0).cursorToX(static_cast<int>(d.ligne.unite(pos - debut(n) - d.de)));
}

std::size_t BoiteTexte::position_x(std::size_t n, qreal x, bool sur_caractere) const {
    const Disposee& d = disposee(n, longue(n) ? morceau_en_x(n, x) : 0);
    const int u = d.l->lineAt(0).xToCursor(
        x - d.x, sur_caractere ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
    return debut(n) + d.de +
           d.ligne
               .octet[static_cast<std::size_t>(std::clamp<qsizetype>(u, 0, d.ligne.texte.size()))];
}

std::size_t BoiteTexte::position_en(QPoint p, bool sur_caractere) const {
    const long long premiere = verticalScrollBar()->value();
    const long long rang =
        premiere +
        static_cast<long long>(std::floor(static_cast<double>(p.y() - marge) / hauteur_));
    const auto n = static_cast<std::size_t>(
        std::clamp<long long>(rang, 0, static_cast<long long>(debuts().size()) - 1));
    return position_x(n, p.x() - marge + horizontalScrollBar()->value(), sur_caractere);
}

// The caret's rectangle at pos, in the viewport.
QRect BoiteTexte::rectangle_de(std::size_t pos) const {
    const auto n = static_cast<long long>(ligne_de(pos));
    const int y = marge + static_cast<int>(n - verticalScrollBar()->value()) * hauteur_;
    // Rounded as QPlainTextEdit rounds its caret's rectangle.
    const int x = marge + static_cast<int>(std::lround(x_de(pos))) - horizontalScrollBar()->value();
    return QRect(x, y, 1, hauteur_);
}

qreal BoiteTexte::largeur_ligne(std::size_t n) const {
    if (longue(n)) return abscisse(n, nb_morceaux(n));
    const QTextLayout& l = *disposee(n, 0).l;
    return l.lineCount() ? l.lineAt(0).naturalTextWidth() : 0;
}

// The horizontal range comes from the line with the most bytes, measured
// once; a wider line met while painting widens it.
void BoiteTexte::mesure_largeur() {
    largeur_ = largeur_ligne(plus_longue());
}

// QPlainTextEdit gives each line its layout's height with the font's leading
// included (rounded up), less a negative leading: one pixel more than
// QFontMetrics::lineSpacing in some fonts.
void BoiteTexte::mesure_hauteur() {
    QTextLayout l(QStringLiteral(" "), font());
    l.beginLayout();
    QTextLine tl = l.createLine();
    tl.setLeadingIncluded(true);
    tl.setLineWidth(1e6);
    l.endLayout();
    qreal h = tl.height();
    if (tl.leading() < 0) h += std::ceil(tl.leading());
    hauteur_ = std::max(1, static_cast<int>(h));
}

int BoiteTexte::lignes_visibles() const {
    return std::max(1, (viewport()->height() - marge) / hauteur_);
}

// ---- View ----

void BoiteTexte::met_a_jour_barres() {
    const int h = lignes_visibles();
    QScrollBar* v = verticalScrollBar();
    const auto nb = static_cast<long long>(debuts().size());
    v->setRange(0, static_cast<int>(std::clamp<long long>(nb - h, 0, INT_MAX)));
    v->setPageStep(h);
    v->setSingleStep(1);
    const int w = viewport()->width();
    QScrollBar* hb = horizontalScrollBar();
    const double large = std::min<double>(std::ceil(largeur_) + 2 * marge + 1, INT_MAX / 2);
    hb->setRange(0, std::max(0, static_cast<int>(large) - w));
    hb->setPageStep(w);
}

void BoiteTexte::rend_visible(std::size_t pos) {
    const std::size_t n = ligne_de(pos);
    QScrollBar* v = verticalScrollBar();
    const auto premiere = static_cast<std::size_t>(v->value());
    const auto h = static_cast<std::size_t>(lignes_visibles());
    if (n < premiere)
        v->setValue(static_cast<int>(n));
    else if (n >= premiere + h)
        v->setValue(static_cast<int>(n - h + 1));

    const qreal x = x_de(pos);
    if (x > largeur_) {
        largeur_ = x;
        met_a_jour_barres();
    }
    QScrollBar* hb = horizontalScrollBar();
    const int w = viewport()->width() - 2 * marge - 1;
    if (x < hb->value())
        hb->setValue(static_cast<int>(x));
    else if (x > hb->value() + w)
        hb->setValue(static_cast<int>(std::ceil(x)) - w);
}

void BoiteTexte::deplace(std::size_t pos, bool etend, bool garde_x, bool montre) {
    curseur_ = pos;
    if (!etend) ancre_ = pos;
    if (!garde_x) x_vise_ = -1;
    fusion_ = false;
    if (montre) rend_curseur_visible();
    relance_clignotement();
    signale_curseur();
    viewport()->update();
}

void BoiteTexte::relance_clignotement() {
    curseur_allume_ = true;
    const int periode = QApplication::cursorFlashTime() / 2;
    if (hasFocus() && periode > 0)
        clignotement_.start(periode, this);
    else
        clignotement_.stop();
}

void BoiteTexte::scrollContentsBy(int, int) {
    viewport()->update();
}

void BoiteTexte::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    if (barre_) barre_->place();
    met_a_jour_barres();
}

void BoiteTexte::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        disposees_.clear();
        abscisses_.clear();
        avances_ascii_.clear();
        avances_autres_.clear();
        mesure_hauteur();
        mesure_largeur();
        met_a_jour_barres();
        if (barre_) barre_->place();
        viewport()->update();
    }
}

// ---- Paint ----

void BoiteTexte::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect zone = e->rect();
    // The palette's colours, as QPlainTextEdit takes them: a dark scheme is
    // drawn dark. The selection's colours follow the focus.
    p.fillRect(zone, palette().brush(QPalette::Base));
    const QPalette::ColorGroup groupe = !isEnabled() ? QPalette::Disabled
                                        : hasFocus() ? QPalette::Active
                                                     : QPalette::Inactive;
    p.setPen(palette().color(QPalette::Text));

    const int h = hauteur_;
    const auto premiere = static_cast<std::size_t>(verticalScrollBar()->value());
    const std::size_t de = premiere + static_cast<std::size_t>(std::max(0, zone.top() - marge) / h);
    const std::size_t a =
        std::min(debuts().size(),
                 premiere + static_cast<std::size_t>(std::max(0, zone.bottom() - marge) / h) + 1);
    const qreal avant = largeur_;
    for (std::size_t n = de; n < a; ++n)
        peint_ligne(p, n, marge + static_cast<qreal>(n - premiere) * h, groupe);
    if (depot_ != std::string::npos) {
        const QRect r = rectangle_de(depot_);
        p.fillRect(r, palette().brush(QPalette::Text));
    }
    if (largeur_ > avant) met_a_jour_barres();
}

void BoiteTexte::peint_ligne(QPainter& p, std::size_t n, qreal y, QPalette::ColorGroup groupe) {
    const qreal x0 = marge - horizontalScrollBar()->value();
    const std::size_t sel_de = std::min(curseur_, ancre_), sel_a = std::max(curseur_, ancre_);
    const bool ici = ligne_de(curseur_) == n;
    // The pieces in sight: all of a short line, those of a long one that
    // cross the viewport's width.
    std::size_t k0 = 0, k1 = 0;
    if (longue(n)) {
        const qreal gauche = horizontalScrollBar()->value() - marge;
        k0 = morceau_en_x(n, gauche);
        k1 = morceau_en_x(n, gauche + viewport()->width() + 2 * marge);
    }
    for (std::size_t k = k0; k <= k1; ++k) {
        const Disposee& d = disposee(n, k);
        const LigneAffichee& la = d.ligne;
        const std::size_t d_octet = debut(n) + d.de;
        const std::size_t f_octet = d_octet + la.octet.back();
        const bool avec_curseur =
            ici && curseur_ >= d_octet && (curseur_ < f_octet || k + 1 == nb_morceaux(n));
        const int u_curseur = avec_curseur ? static_cast<int>(la.unite(curseur_ - d_octet)) : 0;
        // Text being composed is shown at the caret, in a layout of its own.
        QTextLayout avec_preedition;
        const QTextLayout* l = d.l.get();
        if (avec_curseur && !preedition_.isEmpty()) {
            avec_preedition.setPreeditArea(u_curseur, preedition_);
            dispose(avec_preedition, la.texte, d.decalage);
            l = &avec_preedition;
        }
        QList<QTextLayout::FormatRange> choix;
        if (sel_de < sel_a && sel_de <= f_octet && sel_a > d_octet) {
            const std::size_t de_l = std::max(sel_de, d_octet) - d_octet;
            const std::size_t a_l = std::min(sel_a, f_octet) - d_octet;
            QTextLayout::FormatRange r;
            r.start = static_cast<int>(la.unite(de_l));
            r.length = static_cast<int>(la.unite(a_l)) - r.start;
            r.format.setBackground(palette().brush(groupe, QPalette::Highlight));
            r.format.setForeground(palette().brush(groupe, QPalette::HighlightedText));
            choix.push_back(r);
        }
        const QPointF origine(x0 + d.x, y);
        l->draw(&p, origine, choix);
        if (avec_curseur && hasFocus() && curseur_allume_)
            l->drawCursor(&p, origine, u_curseur + static_cast<int>(preedition_.size()), 1);
        if (l->lineCount() && d.x + l->lineAt(0).naturalTextWidth() > largeur_)
            largeur_ = d.x + l->lineAt(0).naturalTextWidth();
    }
}
