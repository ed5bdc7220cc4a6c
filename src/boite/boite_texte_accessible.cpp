// The box for screen readers: an accessible interface with the text
// interface (text, caret, selection, ranges by character, word and line,
// characters' rectangles) and the editable one, made by a factory that
// QAccessible asks for every BoiteTexte.
//
// Offsets are in UTF-16 units of the text as shown, each line break one
// "\n". They are counted from marks kept every 64 KB of bytes, so a query
// costs at most 64 KB of bytes walked once the marks are there; the marks
// are made the first time a reader asks, and only from the first change on
// after an edit. Nothing of this runs while no assistive technology listens.
#include "boite_interne.h"
#include "boite_texte.h"
#include "texte.h"
#include "utf8.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <algorithm>
#include <climits>

using boite::sequence_utf8;

namespace {

constexpr std::size_t ecart_reperes = 64u << 10;

// Bytes as the accessible text shows them: a CR LF is one "\n", bytes that
// are no character one U+FFFD each, as painted.
QString en_texte(std::string_view o) {
    QString s;
    s.reserve(static_cast<qsizetype>(o.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(o.data());
    for (std::size_t i = 0; i < o.size();) {
        if (p[i] == '\r' && i + 1 < o.size() && p[i + 1] == '\n') {
            ++i;
            continue;
        }
        char32_t c = p[i];
        int k = 1;
        if (c >= 0x80) {
            if (texte::utf8) {
                k = sequence_utf8(p + i, o.size() - i, c);
                if (k == 0) {
                    c = 0xFFFD;
                    k = 1;
                }
            } else {
                const QString u = QString::fromLocal8Bit(o.data() + i, 1);
                c = u.isEmpty() ? 0xFFFD : u.at(0).unicode();
            }
        }
        c = c == '\n' ? c : boite::montre(c);
        if (c >= 0x10000) {
            s += QChar::highSurrogate(c);
            s += QChar::lowSurrogate(c);
        } else {
            s += QChar(static_cast<char16_t>(c));
        }
        i += static_cast<std::size_t>(k);
    }
    return s;
}

int en_int(std::size_t n) {
    return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

} // namespace

// ---- Offsets ----

// The character after p and the units it takes (none for the CR of a break).
std::size_t BoiteTexte::pas_unite(std::size_t p, std::size_t& unites) const {
    const auto b = static_cast<unsigned char>(octets()[p]);
    if (b < 0x80 || !texte::utf8) {
        unites = b == '\r' && p + 1 < octets().size() && octets()[p + 1] == '\n' ? 0 : 1;
        return p + 1;
    }
    char32_t c;
    const int k = sequence_utf8(reinterpret_cast<const unsigned char*>(octets().data()) + p,
                                octets().size() - p, c);
    unites = k > 0 && c >= 0x10000 ? 2 : 1;
    return p + static_cast<std::size_t>(std::max(k, 1));
}

// Marks until one lies past the byte asked (or past the unit asked), or
// the text ends.
void BoiteTexte::etend_reperes(std::size_t octet, std::size_t unite) const {
    if (reperes_unites_.empty()) reperes_unites_.emplace_back(0, 0);
    while (reperes_unites_.back().first < octets().size() &&
           (reperes_unites_.back().first <= octet || reperes_unites_.back().second <= unite)) {
        auto [p, u] = reperes_unites_.back();
        const std::size_t but = std::min(octets().size(), p + ecart_reperes);
        while (p < but) {
            std::size_t w;
            p = pas_unite(p, w);
            u += w;
        }
        reperes_unites_.emplace_back(p, u);
    }
}

std::size_t BoiteTexte::unites_avant(std::size_t pos) const {
    pos = std::min(pos, octets().size());
    etend_reperes(pos, 0);
    auto it = std::upper_bound(reperes_unites_.begin(), reperes_unites_.end(), pos,
                               [](std::size_t v, const auto& r) { return v < r.first; });
    auto [p, u] = *std::prev(it);
    while (p < pos) {
        std::size_t w;
        p = pas_unite(p, w);
        u += w;
    }
    return u;
}

// The byte where the character holding unit `unite` starts; the text's end
// past the last one.
std::size_t BoiteTexte::position_unite(std::size_t unite) const {
    etend_reperes(0, unite);
    auto it = std::upper_bound(reperes_unites_.begin(), reperes_unites_.end(), unite,
                               [](std::size_t v, const auto& r) { return v < r.second; });
    auto [p, u] = *std::prev(it);
    while (p < octets().size()) {
        std::size_t w;
        const std::size_t q = pas_unite(p, w);
        if (u + w > unite) break;
        u += w;
        p = q;
    }
    return aligne(p);
}

QString BoiteTexte::texte_affiche(std::size_t a, std::size_t b) const {
    return en_texte(std::string_view(octets()).substr(a, b - a));
}

// ---- Events ----

void BoiteTexte::signale_curseur() {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent c(this, en_int(unites_avant(curseur_)));
    QAccessible::updateAccessibility(&c);
    QAccessibleTextSelectionEvent s(this, en_int(unites_avant(std::min(curseur_, ancre_))),
                                    en_int(unites_avant(std::max(curseur_, ancre_))));
    QAccessible::updateAccessibility(&s);
}

void BoiteTexte::signale_changement(std::size_t pos, std::string_view ote, std::size_t insere) {
    if (!QAccessible::isActive()) return;
    const int ici = en_int(unites_avant(pos));
    if (!ote.empty()) {
        QAccessibleTextRemoveEvent r(this, ici, en_texte(ote));
        QAccessible::updateAccessibility(&r);
    }
    if (insere > 0 && pos + insere <= octets().size()) {
        QAccessibleTextInsertEvent i(this, ici, texte_affiche(pos, pos + insere));
        QAccessible::updateAccessibility(&i);
    }
}

// ---- The interface ----

namespace boite {

class AccessibleBoite : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit AccessibleBoite(BoiteTexte* b) : QAccessibleWidget(b, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // The name set with setAccessibleName, else the box's objectName. The
    // value is the text while it is under a megabyte: a reader walks a
    // larger one through the text interface, by ranges.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString n = QAccessibleWidget::text(t);
            return n.isEmpty() ? b()->objectName() : n;
        }
        if (t == QAccessible::Value)
            return b()->octets().size() <= (1u << 20) ? b()->texte_affiche(0, b()->octets().size())
                                                     : QString();
        return QAccessibleWidget::text(t);
    }

    // -- selection and caret
    void selection(int i, int* de, int* a) const override {
        *de = *a = 0;
        if (i != 0 || !b()->a_selection()) return;
        *de = en_int(b()->unites_avant(std::min(b()->curseur_, b()->ancre_)));
        *a = en_int(b()->unites_avant(std::max(b()->curseur_, b()->ancre_)));
    }
    int selectionCount() const override { return b()->a_selection() ? 1 : 0; }
    void addSelection(int de, int a) override { setSelection(0, de, a); }
    void removeSelection(int i) override {
        if (i == 0) b()->deplace(b()->curseur_, false);
    }
    void setSelection(int i, int de, int a) override {
        if (i != 0) return;
        b()->ancre_ = position(de);
        b()->deplace(position(a), true);
    }
    int cursorPosition() const override { return en_int(b()->unites_avant(b()->curseur_)); }
    void setCursorPosition(int p) override { b()->deplace(position(p), false); }

    // -- text and ranges
    QString text(int de, int a) const override {
        const std::size_t x = position(de), y = position(a);
        return x < y ? b()->texte_affiche(x, y) : QString();
    }
    int characterCount() const override { return en_int(b()->unites_avant(b()->octets().size())); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType limite, int* de,
                         int* a) const override {
        return texte_de(plage(en_position(offset), limite), de, a);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType limite, int* de,
                             int* a) const override {
        const auto ici = plage(en_position(offset), limite);
        if (ici.first == 0 || limite == QAccessible::NoBoundary) return texte_de({0, 0}, de, a);
        return texte_de(plage(b()->precedent(ici.first), limite), de, a);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType limite, int* de,
                            int* a) const override {
        const auto ici = plage(en_position(offset), limite);
        const std::size_t fin = b()->octets().size();
        if (ici.second >= fin || limite == QAccessible::NoBoundary)
            return texte_de({fin, fin}, de, a);
        return texte_de(plage(ici.second, limite), de, a);
    }

    QRect characterRect(int offset) const override {
        const std::size_t p = position(offset);
        QRect r = b()->rectangle_de(p);
        const std::size_t q = b()->suivant(p);
        if (q > p && b()->ligne_de(q) == b()->ligne_de(p))
            r.setWidth(std::max(1, static_cast<int>(b()->x_de(q) - b()->x_de(p))));
        return QRect(b()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint ici = b()->viewport()->mapFromGlobal(point);
        if (!b()->viewport()->rect().contains(ici)) return -1;
        return en_int(b()->unites_avant(b()->position_en(ici, true)));
    }
    void scrollToSubstring(int de, int a) override {
        b()->rend_visible(position(a));
        b()->rend_visible(position(de));
        b()->viewport()->update();
    }
    // No formats: one run, the line.
    QString attributes(int offset, int* de, int* a) const override {
        texte_de(plage(en_position(offset), QAccessible::LineBoundary), de, a);
        return {};
    }

    // -- editing, as the user's
    void deleteText(int de, int a) override { replaceText(de, a, {}); }
    void insertText(int offset, const QString& t) override { replaceText(offset, offset, t); }
    void replaceText(int de, int a, const QString& t) override {
        const std::size_t x = position(de), y = std::max(x, position(a));
        b()->edite(x, y, octets_saisis(t), Geste::autre);
    }

private:
    BoiteTexte* b() const { return static_cast<BoiteTexte*>(widget()); }

    std::size_t position(int offset) const {
        return b()->position_unite(static_cast<std::size_t>(std::max(0, offset)));
    }
    // -2 is the caret, as Qt's own text widgets take it.
    std::size_t en_position(int offset) const {
        return offset == -2 ? b()->curseur_ : position(offset);
    }

    // Bytes of the range of the given kind that holds the character at p.
    std::pair<std::size_t, std::size_t> plage(std::size_t p,
                                              QAccessible::TextBoundaryType limite) const {
        const BoiteTexte* x = b();
        const std::size_t fin = x->octets().size();
        const std::size_t n = x->ligne_de(p);
        switch (limite) {
        case QAccessible::CharBoundary:
            return {p, p < fin ? x->suivant(p) : fin};
        case QAccessible::WordBoundary:
            return p < x->fin(n) ? x->mot_en(p) : std::pair{p, p < fin ? x->suivant(p) : fin};
        case QAccessible::NoBoundary:
            return {0, fin};
        default: // sentence, paragraph, line: the line with its break
            return {x->debut(n), n + 1 < x->debuts().size() ? x->debut(n + 1) : fin};
        }
    }
    QString texte_de(std::pair<std::size_t, std::size_t> r, int* de, int* a) const {
        *de = en_int(b()->unites_avant(r.first));
        *a = en_int(b()->unites_avant(r.second));
        return b()->texte_affiche(r.first, r.second);
    }
};

QAccessibleInterface* fabrique(const QString& classe, QObject* o) {
    if (classe == QLatin1String("BoiteTexte") && o && o->isWidgetType())
        return new AccessibleBoite(static_cast<BoiteTexte*>(o));
    return nullptr;
}

void installe_accessibilite() {
    static const bool fait = [] {
        QAccessible::installFactory(fabrique);
        return true;
    }();
    (void)fait;
}

} // namespace boite
