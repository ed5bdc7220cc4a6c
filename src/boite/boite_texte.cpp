#include "boite_texte.h"

#include "grandes_pages.h"

#include "texte.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A line longer than this is shown cut at this length: drawing a line of
// megabytes would slow every paint (256 KB took 35 ms). Its bytes stay whole
// in the text and the caret's End still reaches its real end.
constexpr std::size_t affiche_max = 64u << 10;

// Length of the valid UTF-8 sequence at p (1 to 4) and its code point; 0 when
// the bytes there are not one, and the byte is then shown as U+FFFD alone.
int sequence_utf8(const unsigned char* p, std::size_t reste, char32_t& c) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    int n;
    unsigned char bas = 0x80, haut = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        c = b & 0x0F;
        if (b == 0xE0) bas = 0xA0;  // overlong
        if (b == 0xED) haut = 0x9F; // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        c = b & 0x07;
        if (b == 0xF0) bas = 0x90;
        if (b == 0xF4) haut = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (reste < static_cast<std::size_t>(n)) return 0;
    for (int i = 1; i < n; ++i) {
        const unsigned char s = p[i];
        if (s < (i == 1 ? bas : 0x80) || s > (i == 1 ? haut : 0xBF)) return 0;
        c = (c << 6) | (s & 0x3F);
    }
    return n;
}

bool continuation(char b) {
    return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

} // namespace

std::size_t BoiteTexte::LigneAffichee::unite(std::size_t pos) const {
    return static_cast<std::size_t>(std::lower_bound(octet.begin(), octet.end(), pos) -
                                    octet.begin());
}

BoiteTexte::BoiteTexte(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(20);
    met_a_jour_barres();
}

BoiteTexte::~BoiteTexte() = default;

// ---- The text and its line index ----

std::size_t BoiteTexte::fin(std::size_t n) const {
    if (n + 1 >= debuts_.size()) return octets_.size();
    std::size_t f = debuts_[n + 1] - 1; // the LF
    if (f > debuts_[n] && octets_[f - 1] == '\r') --f;
    return f;
}

std::string_view BoiteTexte::ligne(std::size_t n) const {
    return std::string_view(octets_).substr(debut(n), fin(n) - debut(n));
}

std::size_t BoiteTexte::ligne_de(std::size_t pos) const {
    return static_cast<std::size_t>(std::upper_bound(debuts_.begin(), debuts_.end(), pos) -
                                    debuts_.begin()) -
           1;
}

// Lines start after every LF found from `depuis` on; the longest line is
// followed as they are found.
void BoiteTexte::indexe(std::size_t depuis, std::size_t plus) {
    const char* const d = octets_.data();
    const char* const bout = d + octets_.size();
    const char* p = d + depuis;
    while (p < bout) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', bout - p));
        if (!lf) break;
        const std::size_t n = debuts_.size() - 1;
        std::size_t l = static_cast<std::size_t>(lf - d) - debuts_[n];
        if (l > 0 && lf[-1] == '\r') --l;
        if (l > plus) {
            plus = l;
            plus_longue_ = n;
        }
        debuts_.push_back(static_cast<std::size_t>(lf + 1 - d));
        p = lf + 1;
    }
    if (octets_.size() - debuts_.back() > plus) plus_longue_ = debuts_.size() - 1;
}

void BoiteTexte::recherche_plus_longue() {
    plus_longue_ = 0;
    std::size_t plus = 0;
    for (std::size_t n = 0; n < debuts_.size(); ++n) {
        const std::size_t l = longueur(n);
        if (l > plus) {
            plus = l;
            plus_longue_ = n;
        }
    }
}

// The horizontal range comes from the line with the most bytes, measured
// once; a wider line met while painting widens it.
void BoiteTexte::mesure_largeur() {
    const QTextLayout& l = *disposee(plus_longue_).l;
    largeur_ = l.lineCount() ? l.lineAt(0).naturalTextWidth() : 0;
}

void BoiteTexte::set_texte(std::string t) {
    const std::size_t ancienne = octets_.size();
    if (t.size() == ancienne && t == octets_) {
        modifie_ = false;
        return;
    }
    disposees_.clear();
    if (t.size() > ancienne && std::memcmp(t.data(), octets_.data(), ancienne) == 0) {
        const bool au_bout = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
        const std::size_t avant = plus_longue_, derniere = debuts_.size() - 1;
        const std::size_t plus = longueur(plus_longue_);
        octets_ = std::move(t);
        std::string().swap(t); // the old bytes go before anything else is built
        indexe(ancienne, plus);
        if (plus_longue_ != avant || avant == derniere) mesure_largeur();
        met_a_jour_barres();
        if (au_bout) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        ++generation_;
        octets_ = std::move(t);
        std::string().swap(t);
        // The line count guessed from the first megabyte saves growing the
        // index by steps; a wrong guess is trimmed afterwards.
        const std::size_t echantillon = std::min<std::size_t>(octets_.size(), 1u << 20);
        const auto lf = static_cast<std::size_t>(
            std::count(octets_.data(), octets_.data() + echantillon, '\n'));
        const std::size_t estime =
            echantillon ? lf * (octets_.size() / echantillon) + lf / 16 + 16 : 16;
        debuts_.clear();
        debuts_.shrink_to_fit();
        util::reserve_grand(debuts_, std::min(estime, octets_.size() / 8 + 16));
        debuts_.push_back(0);
        plus_longue_ = 0;
        indexe(0, 0);
        if (debuts_.capacity() > debuts_.size() + debuts_.size() / 4 + 1024)
            debuts_.shrink_to_fit();
        mesure_largeur();
        curseur_ = ancre_ = 0;
        x_vise_ = -1;
        met_a_jour_barres();
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    }
    modifie_ = false;
    viewport()->update();
}

void BoiteTexte::ajoute(std::string_view suite) {
    if (suite.empty()) return;
    disposees_.clear();
    const bool au_bout = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    const std::size_t avant = plus_longue_, derniere = debuts_.size() - 1;
    const std::size_t plus = longueur(plus_longue_);
    const std::size_t ancienne = octets_.size();
    // Room for this and the next appends, in huge pages: a cumul grows for
    // weeks, and each small page first written costs more than the copy.
    if (octets_.capacity() - ancienne < suite.size())
        util::reserve_grand(octets_, 2 * (ancienne + suite.size()));
    octets_.append(suite);
    indexe(ancienne, plus);
    if (plus_longue_ != avant || avant == derniere) mesure_largeur();
    met_a_jour_barres();
    if (au_bout) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void BoiteTexte::remplace_fin(std::size_t depuis, std::string_view fin) {
    depuis = std::min(depuis, octets_.size());
    if (depuis == octets_.size()) {
        ajoute(fin);
        return;
    }
    const std::size_t curseur = curseur_, ancre = ancre_;
    const int haut = verticalScrollBar()->value(), gauche = horizontalScrollBar()->value();
    const bool au_bout = haut >= verticalScrollBar()->maximum();
    remplace(depuis, octets_.size(), fin);
    modifie_ = false;
    curseur_ = aligne(curseur);
    ancre_ = aligne(ancre);
    verticalScrollBar()->setValue(au_bout ? verticalScrollBar()->maximum() : haut);
    horizontalScrollBar()->setValue(gauche);
    viewport()->update();
}

// Bytes [a, b) become `nouveau`: the line starts inside the old bytes go,
// those of the new bytes come in, the ones after move by the difference.
void BoiteTexte::remplace(std::size_t a, std::size_t b, std::string_view nouveau) {
    disposees_.clear();
    const std::size_t premiere = ligne_de(a);
    const auto ia = debuts_.begin() + static_cast<std::ptrdiff_t>(premiere) + 1;
    const auto ib = std::upper_bound(ia, debuts_.end(), b);
    const std::size_t retirees = static_cast<std::size_t>(ib - ia);
    const std::size_t plus = longueur(plus_longue_);
    const bool touchee = plus_longue_ >= premiere && plus_longue_ <= premiere + retirees;

    for (auto it = ib; it != debuts_.end(); ++it)
        *it = *it + nouveau.size() - (b - a);
    std::vector<std::size_t> nouveaux;
    for (std::size_t p = nouveau.find('\n'); p != std::string_view::npos;
         p = nouveau.find('\n', p + 1))
        nouveaux.push_back(a + p + 1);
    const auto ici = debuts_.erase(ia, ib);
    debuts_.insert(ici, nouveaux.begin(), nouveaux.end());
    octets_.replace(a, b - a, nouveau);

    if (!touchee && plus_longue_ > premiere + retirees)
        plus_longue_ = plus_longue_ + nouveaux.size() - retirees;
    std::size_t meilleure = premiere, nouvelle = 0;
    for (std::size_t n = premiere; n <= premiere + nouveaux.size(); ++n)
        if (longueur(n) > nouvelle) {
            nouvelle = longueur(n);
            meilleure = n;
        }
    if (nouvelle > plus || (touchee && nouvelle == plus)) {
        plus_longue_ = meilleure;
        mesure_largeur();
    } else if (touchee) {
        recherche_plus_longue();
        mesure_largeur();
    }

    curseur_ = ancre_ = aligne(a + nouveau.size());
    x_vise_ = -1;
    modifie_ = true;
    ++generation_;
    met_a_jour_barres();
    rend_curseur_visible();
    relance_clignotement();
    viewport()->update();
}

void BoiteTexte::remplace_selection(std::string_view octets) {
    remplace(std::min(curseur_, ancre_), std::max(curseur_, ancre_), octets);
}

// ---- Characters ----

std::size_t BoiteTexte::aligne(std::size_t pos) const {
    pos = std::min(pos, octets_.size());
    const std::size_t n = ligne_de(pos);
    if (pos >= fin(n)) return fin(n);
    if (!texte::utf8 || !continuation(octets_[pos])) return pos;
    const auto* d = reinterpret_cast<const unsigned char*>(octets_.data());
    for (std::size_t s = pos; s > debut(n) && pos - s < 3;) {
        --s;
        if (continuation(octets_[s])) continue;
        char32_t c;
        const int k = sequence_utf8(d + s, fin(n) - s, c);
        return s + static_cast<std::size_t>(k) > pos ? s : pos;
    }
    return pos;
}

std::size_t BoiteTexte::suivant(std::size_t pos) const {
    const std::size_t n = ligne_de(pos);
    if (pos >= fin(n)) return n + 1 < debuts_.size() ? debut(n + 1) : octets_.size();
    if (!texte::utf8) return pos + 1;
    char32_t c;
    const int k = sequence_utf8(reinterpret_cast<const unsigned char*>(octets_.data()) + pos,
                                fin(n) - pos, c);
    return pos + static_cast<std::size_t>(std::max(k, 1));
}

std::size_t BoiteTexte::precedent(std::size_t pos) const {
    if (pos == 0) return 0;
    const std::size_t n = ligne_de(pos);
    if (pos == debut(n)) return fin(n - 1);
    return aligne(pos - 1);
}

void BoiteTexte::place_curseur(std::size_t pos, bool etend) {
    deplace(aligne(pos), etend);
}

// ---- Lines as shown ----

BoiteTexte::LigneAffichee BoiteTexte::affichee(std::size_t n) const {
    std::string_view l = ligne(n);
    if (l.size() > affiche_max) l = l.substr(0, aligne(debut(n) + affiche_max) - debut(n));
    LigneAffichee a;
    a.octet.reserve(l.size() + 1);
    const auto* p = reinterpret_cast<const unsigned char*>(l.data());
    if (texte::utf8) {
        // Never more UTF-16 units than bytes.
        a.texte.resize(static_cast<qsizetype>(l.size()));
        QChar* u = a.texte.data();
        for (std::size_t i = 0; i < l.size();) {
            char32_t c;
            int k = sequence_utf8(p + i, l.size() - i, c);
            if (k == 0) {
                c = 0xFFFD;
                k = 1;
            }
            if (c < 0x20 && c != '\t') c = 0xFFFD;
            if (c >= 0x10000) {
                *u++ = QChar::highSurrogate(c);
                *u++ = QChar::lowSurrogate(c);
                a.octet.push_back(i);
            } else {
                *u++ = QChar(static_cast<char16_t>(c));
            }
            a.octet.push_back(i);
            i += static_cast<std::size_t>(k);
        }
        a.texte.truncate(u - a.texte.data());
    } else {
        // One byte, one character.
        a.texte = QString::fromLocal8Bit(l.data(), static_cast<qsizetype>(l.size()));
        if (a.texte.size() != static_cast<qsizetype>(l.size())) {
            a.texte.clear();
            for (char b : l) {
                const QString c = QString::fromLocal8Bit(&b, 1);
                a.texte += c.isEmpty() ? QChar(0xFFFD) : c.at(0);
            }
        }
        for (std::size_t i = 0; i < l.size(); ++i)
            a.octet.push_back(i);
        for (QChar& c : a.texte)
            if (c.unicode() < 0x20 && c != u'\t') c = QChar(0xFFFD);
    }
    a.octet.push_back(l.size());
    return a;
}

void BoiteTexte::dispose(QTextLayout& l, const QString& s) const {
    l.setText(s);
    l.setFont(font());
    QTextOption o;
    o.setWrapMode(QTextOption::NoWrap);
    l.setTextOption(o);
    l.beginLayout();
    QTextLine tl = l.createLine();
    if (tl.isValid()) {
        tl.setLineWidth(1e7);
        tl.setPosition(QPointF(0, 0));
    }
    l.endLayout();
}

const BoiteTexte::Disposee& BoiteTexte::disposee(std::size_t n) const {
    for (const Disposee& d : disposees_)
        if (d.n == n) return d;
    if (disposees_.size() >= 256) disposees_.clear();
    Disposee d{n, affichee(n), std::make_unique<QTextLayout>()};
    dispose(*d.l, d.ligne.texte);
    disposees_.push_back(std::move(d));
    return disposees_.back();
}

qreal BoiteTexte::x_de(std::size_t pos) const {
    const std::size_t n = ligne_de(pos);
    const Disposee& d = disposee(n);
    return d.l->lineAt(0).cursorToX(static_cast<int>(d.ligne.unite(pos - debut(n))));
}

std::size_t BoiteTexte::position_x(std::size_t n, qreal x) const {
    const Disposee& d = disposee(n);
    const int u = d.l->lineAt(0).xToCursor(x);
    return debut(n) +
           d.ligne
               .octet[static_cast<std::size_t>(std::clamp<qsizetype>(u, 0, d.ligne.texte.size()))];
}

int BoiteTexte::hauteur_ligne() const {
    return std::max(1, QFontMetrics(font()).lineSpacing());
}

int BoiteTexte::lignes_visibles() const {
    return std::max(1, (viewport()->height() - marge) / hauteur_ligne());
}

std::size_t BoiteTexte::position_en(QPoint p) const {
    const long long premiere = verticalScrollBar()->value();
    const long long rang =
        premiere +
        static_cast<long long>(std::floor(static_cast<double>(p.y() - marge) / hauteur_ligne()));
    const auto n = static_cast<std::size_t>(
        std::clamp<long long>(rang, 0, static_cast<long long>(debuts_.size()) - 1));
    return position_x(n, p.x() - marge + horizontalScrollBar()->value());
}

// ---- View ----

void BoiteTexte::met_a_jour_barres() {
    const int h = lignes_visibles();
    QScrollBar* v = verticalScrollBar();
    const auto nb = static_cast<long long>(debuts_.size());
    v->setRange(0, static_cast<int>(std::clamp<long long>(nb - h, 0, INT_MAX)));
    v->setPageStep(h);
    v->setSingleStep(1);
    const int w = viewport()->width();
    QScrollBar* hb = horizontalScrollBar();
    hb->setRange(0, std::max(0, static_cast<int>(std::ceil(largeur_)) + 2 * marge + 1 - w));
    hb->setPageStep(w);
}

void BoiteTexte::rend_curseur_visible() {
    const std::size_t n = ligne_de(curseur_);
    QScrollBar* v = verticalScrollBar();
    const auto premiere = static_cast<std::size_t>(v->value());
    const auto h = static_cast<std::size_t>(lignes_visibles());
    if (n < premiere)
        v->setValue(static_cast<int>(n));
    else if (n >= premiere + h)
        v->setValue(static_cast<int>(n - h + 1));

    const qreal x = x_de(curseur_);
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

void BoiteTexte::deplace(std::size_t pos, bool etend, bool garde_x) {
    curseur_ = pos;
    if (!etend) ancre_ = pos;
    if (!garde_x) x_vise_ = -1;
    rend_curseur_visible();
    relance_clignotement();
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
    met_a_jour_barres();
}

void BoiteTexte::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        disposees_.clear();
        mesure_largeur();
        met_a_jour_barres();
        viewport()->update();
    }
}

void BoiteTexte::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect zone = e->rect();
    p.fillRect(zone, Qt::white);
    const QPalette::ColorGroup groupe = hasFocus() ? QPalette::Active : QPalette::Inactive;
    p.setPen(palette().color(groupe, QPalette::Text));

    const int h = hauteur_ligne();
    const auto premiere = static_cast<std::size_t>(verticalScrollBar()->value());
    const qreal x0 = marge - horizontalScrollBar()->value();
    const std::size_t de = premiere + static_cast<std::size_t>(std::max(0, zone.top() - marge) / h);
    const std::size_t a =
        std::min(debuts_.size(),
                 premiere + static_cast<std::size_t>(std::max(0, zone.bottom() - marge) / h) + 1);
    const std::size_t sel_de = std::min(curseur_, ancre_), sel_a = std::max(curseur_, ancre_);
    const std::size_t ligne_curseur = ligne_de(curseur_);
    bool plus_large = false;

    for (std::size_t n = de; n < a; ++n) {
        const Disposee& d = disposee(n);
        const LigneAffichee& la = d.ligne;
        const bool ici = n == ligne_curseur;
        const int u_curseur = ici ? static_cast<int>(la.unite(curseur_ - debut(n))) : 0;
        // Text being composed is shown at the caret, in a layout of its own.
        QTextLayout avec_preedition;
        QTextLayout* l = d.l.get();
        if (ici && !preedition_.isEmpty()) {
            avec_preedition.setPreeditArea(u_curseur, preedition_);
            dispose(avec_preedition, la.texte);
            l = &avec_preedition;
        }
        QList<QTextLayout::FormatRange> choix;
        if (sel_de < sel_a && sel_de <= fin(n) && sel_a > debut(n)) {
            const std::size_t de_l = std::max(sel_de, debut(n)) - debut(n);
            const std::size_t a_l = std::min(sel_a, fin(n)) - debut(n);
            QTextLayout::FormatRange r;
            r.start = static_cast<int>(la.unite(de_l));
            r.length = static_cast<int>(la.unite(a_l)) - r.start;
            r.format.setBackground(palette().brush(groupe, QPalette::Highlight));
            r.format.setForeground(palette().brush(groupe, QPalette::HighlightedText));
            choix.push_back(r);
        }
        const QPointF origine(x0, marge + static_cast<qreal>(n - premiere) * h);
        l->draw(&p, origine, choix);
        if (ici && hasFocus() && curseur_allume_)
            l->drawCursor(&p, origine, u_curseur + static_cast<int>(preedition_.size()), 1);
        if (l->lineCount() && l->lineAt(0).naturalTextWidth() > largeur_) {
            largeur_ = l->lineAt(0).naturalTextWidth();
            plus_large = true;
        }
    }
    if (plus_large) met_a_jour_barres();
}

// ---- Input ----
