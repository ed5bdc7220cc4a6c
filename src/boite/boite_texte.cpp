// The text, its line index, and what the program does to them; characters
// and words as the caret walks them.
#include "boite_texte.h"
#include "boite_interne.h"

#include "adosse.h"
#include "grandes_pages.h"
#include "texte.h"
#include "utf8.h"

#include <QAccessible>
#include <QChar>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

using boite::continuation;
using boite::sequence_utf8;

BoiteTexte::BoiteTexte(QWidget* parent)
    : QAbstractScrollArea(parent), adosse_(std::make_unique<util::Adossement>()) {
    boite::installe_accessibilite();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Base);
    // Drops land on the view, in its coordinates, as the mouse does.
    viewport()->setAcceptDrops(true);
    horizontalScrollBar()->setSingleStep(20);
    mesure_hauteur();
    met_a_jour_barres();
}

// A selection handed out keeps its text once the box is gone.
BoiteTexte::~BoiteTexte() {
    fige_donnees();
}

// ---- The text and its line index ----

std::size_t BoiteTexte::fin(std::size_t n) const {
    if (n + 1 >= debuts().size()) return octets().size();
    std::size_t f = debuts()[n + 1] - 1; // the LF
    if (f > debuts()[n] && octets()[f - 1] == '\r') --f;
    return f;
}

std::string_view BoiteTexte::ligne(std::size_t n) const {
    return std::string_view(octets()).substr(debut(n), fin(n) - debut(n));
}

std::size_t BoiteTexte::ligne_de(std::size_t pos) const {
    return static_cast<std::size_t>(std::upper_bound(debuts().begin(), debuts().end(), pos) -
                                    debuts().begin()) -
           1;
}

texte::IndexLignes& BoiteTexte::index_propre() {
    if (index_.use_count() > 1) index_ = std::make_shared<texte::IndexLignes>(*index_);
    return *index_;
}

// Lines start after every LF found from `depuis` on; the longest line is
// followed as they are found.
void BoiteTexte::indexe(std::size_t depuis, std::size_t plus) {
    texte::indexe(octets(), depuis, index_propre(), plus);
}

// The index of the text just appended at a line start, made elsewhere.
void BoiteTexte::ajoute_index(const texte::IndexLignes& index, std::size_t plus) {
    texte::IndexLignes& l = index_propre();
    const std::size_t premiere = l.debuts.size() - 1, depuis = l.debuts.back();
    util::reserve_en_avance(l.debuts, premiere + index.debuts.size());
    for (auto it = index.debuts.begin() + 1; it != index.debuts.end(); ++it)
        l.debuts.push_back(depuis + *it);
    if (longueur(premiere + index.plus_longue) > plus) l.plus_longue = premiere + index.plus_longue;
}

void BoiteTexte::indexe_tout(std::shared_ptr<texte::IndexLignes> fait) {
    // The old index goes before the new one is made.
    index_.reset();
    index_ = fait ? std::move(fait) : std::make_shared<texte::IndexLignes>(texte::index_de(octets()));
    mesure_largeur();
}

void BoiteTexte::recherche_plus_longue() {
    std::size_t& plus_longue = index_propre().plus_longue;
    plus_longue = 0;
    std::size_t plus = 0;
    for (std::size_t n = 0; n < debuts().size(); ++n) {
        const std::size_t l = longueur(n);
        if (l > plus) {
            plus = l;
            plus_longue = n;
        }
    }
}

// What was measured on the text from `pos` on is measured again when asked:
// the pieces laid out, the long lines' pieces, the character counts.
void BoiteTexte::oublie_depuis(std::size_t pos) {
    disposees_.clear();
    const std::size_t n = ligne_de(std::min(pos, octets().size()));
    std::erase_if(abscisses_, [&](const Abscisses& a) { return a.n > n; });
    // A piece's start is found a little past its nominal byte.
    const std::size_t dans = std::min(pos, octets().size()) - debut(n);
    const std::size_t gardes = dans >= 256 ? (dans - 256) / taille_morceau + 1 : 0;
    for (Abscisses& a : abscisses_)
        if (a.n == n && a.x.size() > gardes) a.x.resize(gardes);
    while (!reperes_unites_.empty() && reperes_unites_.back().first + 4 > pos)
        reperes_unites_.pop_back();
}

// After the text grew at its end: a view at the end stays there, and so
// does a caret that was at the end with nothing selected, so that the caret
// and the view agree.
void BoiteTexte::suit_le_bout(bool vue_au_bout, bool curseur_au_bout) {
    met_a_jour_barres();
    if (curseur_au_bout) {
        curseur_ = ancre_ = octets().size();
        x_vise_ = -1;
        fusion_ = false;
        signale_curseur();
    }
    if (vue_au_bout) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void BoiteTexte::set_texte(std::string t) {
    remplace_tout(std::move(t), nullptr);
}

void BoiteTexte::set_texte_partage(std::shared_ptr<const std::string> t,
                                   std::shared_ptr<texte::IndexLignes> index) {
    if (!t) t = std::make_shared<const std::string>();
    remplace_tout({}, std::move(t), std::move(index));
}

void BoiteTexte::set_texte_comme(const BoiteTexte& autre) {
    if (!autre.partage_) return set_texte(autre.propres_);
    remplace_tout({}, autre.partage_, autre.index_);
}

void BoiteTexte::set_texte_agrandi(std::string meme_texte) {
    adosse_->arrete(); // the buffer is replaced: see propres()
    if (meme_texte.size() != octets().size()) return set_texte(std::move(meme_texte));
    oublie_historique();
    propres_ = std::move(meme_texte);
    partage_.reset();
    modifie_ = false;
    adosse_plus_tard();
}

std::shared_ptr<texte::IndexLignes> BoiteTexte::index_avec_place(std::size_t lignes) const {
    const texte::IndexLignes& i = *index_;
    if (i.debuts.capacity() >= i.debuts.size() + lignes) return nullptr;
    auto plus = std::make_shared<texte::IndexLignes>();
    plus->plus_longue = i.plus_longue;
    plus->debuts.clear();
    util::reserve_en_avance(plus->debuts, i.debuts.size() + lignes);
    plus->debuts.assign(i.debuts.begin(), i.debuts.end());
    return plus;
}

void BoiteTexte::prend_index_agrandi(std::shared_ptr<texte::IndexLignes> index) {
    if (index && index->debuts == index_->debuts) index_ = std::move(index);
}

void BoiteTexte::adosse_plus_tard() {
    if (!util::Adossement::disponible() || partage_ || propres_.size() < util::Adossement::seuil)
        return;
    // Once the changes of this turn of the event loop are made.
    if (!adossement_.isActive()) adossement_.start(0, this);
}

void BoiteTexte::relache_plus_tard() const {
    // Once the reads of a whole text (an index, a search, a copy) are over.
    if (adosse_->adosses() > 0 || adosse_->au_fond())
        relachement_.start(2000, const_cast<BoiteTexte*>(this));
}

void BoiteTexte::avant_ecriture(std::size_t pos) {
    adosse_->avant_ecriture(propres_, pos);
}

// Every write of the box's own bytes goes through here, and every
// replacement of its buffer stops the steps too: no step of the backing
// (util::Adossement) may read bytes that change or go.
std::string& BoiteTexte::propres() {
    adosse_->arrete();

    if (partage_) {
        propres_ = *partage_;
        partage_.reset();
    }
    return propres_;
}

// `partage`, when given, is the new text; `propre` otherwise.
void BoiteTexte::remplace_tout(std::string propre, std::shared_ptr<const std::string> partage,
                               std::shared_ptr<texte::IndexLignes> index) {
    adosse_->arrete(); // the buffer is replaced: see propres()
    const std::string& t = partage ? *partage : propre;
    // The new text takes the old one's place; the old bytes go at once,
    // before anything else is built.
    const auto installe = [this, &propre, &partage] {
        propres_ = std::move(propre);
        std::string().swap(propre);
        partage_ = std::move(partage);
    };
    const std::size_t ancienne = octets().size();
    oublie_historique();
    if (t.size() == ancienne && t == octets()) {
        // The same bytes, but maybe shared, or with room reserved ahead for
        // what comes next.
        if (partage || t.capacity() > octets().capacity()) installe();
        modifie_ = false;
        adosse_plus_tard();
        return;
    }
    const bool ouvre = ancienne == 0 && ouvre_en_haut_;
    const bool vue_au_bout =
        !ouvre && verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    const bool curseur_au_bout = !ouvre && curseur_ == ancienne && ancre_ == ancienne;
    if (t.size() > ancienne && std::memcmp(t.data(), octets().data(), ancienne) == 0) {
        oublie_depuis(ancienne);
        const std::size_t avant = plus_longue(), derniere = debuts().size() - 1;
        const std::size_t plus = longueur(plus_longue());
        installe();
        if (index)
            index_ = std::move(index);
        else
            indexe(ancienne, plus);
        if (plus_longue() != avant || avant == derniere) mesure_largeur();
        signale_changement(ancienne, {}, octets().size() - ancienne);
        suit_le_bout(vue_au_bout, curseur_au_bout);
    } else {
        ++generation_;
        fige_donnees();
        const std::size_t ote = octets().size();
        if (ote > 0) signale_changement(0, octets(), 0);
        installe();
        oublie_depuis(0);
        indexe_tout(std::move(index));
        curseur_ = ancre_ = 0;
        x_vise_ = -1;
        met_a_jour_barres();
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        if (!octets().empty()) signale_changement(0, {}, octets().size());
        signale_curseur();
    }
    modifie_ = false;
    viewport()->update();
    adosse_plus_tard();
}

BoiteTexte::AvantAjout BoiteTexte::debut_ajout() {
    const std::size_t ancienne = octets().size();
    AvantAjout a{ancienne,
                 plus_longue(),
                 debuts().size() - 1,
                 longueur(plus_longue()),
                 verticalScrollBar()->value() >= verticalScrollBar()->maximum(),
                 curseur_ == ancienne && ancre_ == ancienne};
    oublie_depuis(ancienne);
    return a;
}

void BoiteTexte::fin_ajout(const AvantAjout& a, std::size_t sans_index,
                           const texte::IndexLignes* index) {
    std::size_t plus = a.plus, depuis = a.ancienne;
    if (index && sans_index > 0) {
        // The line break before the text indexed elsewhere.
        texte::indexe(std::string_view(octets()).substr(0, a.ancienne + sans_index), a.ancienne,
                      index_propre(), plus);
        plus = longueur(plus_longue());
        depuis += sans_index;
    }
    if (index && index->debuts.size() > 1 && debuts().back() == depuis)
        ajoute_index(*index, plus);
    else
        indexe(depuis, plus);
    if (plus_longue() != a.plus_longue || a.plus_longue == a.derniere) mesure_largeur();
    signale_changement(a.ancienne, {}, octets().size() - a.ancienne);
    suit_le_bout(a.vue_au_bout, a.curseur_au_bout);
    viewport()->update();
    adosse_plus_tard();
}

void BoiteTexte::ajoute(std::string_view suite, const texte::IndexLignes* index) {
    if (suite.empty()) return;
    const AvantAjout a = debut_ajout();
    // Room for this and the next appends, in huge pages: a cumul grows for
    // weeks, and each small page first written costs more than the copy.
    std::string& propres = this->propres();
    if (propres.capacity() - a.ancienne < suite.size())
        util::reserve_grand(propres, 2 * (a.ancienne + suite.size()));
    avant_ecriture(a.ancienne);
    // By pieces: a large text taken may be backed by a file already.
    util::Adossement::par_pieces(suite, [&propres](std::string_view p) { propres.append(p); });
    fin_ajout(a, 0, index);
}

void BoiteTexte::ajoute_agrandi(std::string texte, std::size_t sans_index,
                                const texte::IndexLignes* index) {
    if (texte.size() <= octets().size()) return;
    const AvantAjout a = debut_ajout();
    adosse_->arrete(); // the buffer is replaced: see propres()
    propres_ = std::move(texte);
    partage_.reset();
    fin_ajout(a, sans_index, index);
}

void BoiteTexte::remplace_fin(std::size_t depuis, std::string_view fin,
                              const texte::IndexLignes* index) {
    depuis = std::min(depuis, octets().size());
    if (depuis == octets().size()) {
        ajoute(fin, index);
        return;
    }
    const std::size_t taille = octets().size();
    const bool au_bout_curseur = curseur_ == taille && ancre_ == taille;
    const std::size_t curseur = curseur_, ancre = ancre_;
    const int haut = verticalScrollBar()->value(), gauche = horizontalScrollBar()->value();
    const bool au_bout = haut >= verticalScrollBar()->maximum();
    fige_donnees();
    // The bytes replaced matter only to a screen reader told of the change:
    // the large end of a table would copy tens of megabytes for nothing.
    const bool dit = QAccessible::isActive();
    const std::string ote = depuis == 0 ? echange(0, taille, util::copie_grande(fin), dit)
                                        : echange_partie(depuis, taille, fin, dit, index);
    ++generation_;
    modifie_ = false;
    oublie_historique();
    signale_changement(depuis, ote, fin.size());
    curseur_ = au_bout_curseur ? octets().size() : aligne(curseur);
    ancre_ = au_bout_curseur ? octets().size() : aligne(ancre);
    x_vise_ = -1;
    met_a_jour_barres();
    verticalScrollBar()->setValue(au_bout ? verticalScrollBar()->maximum() : haut);
    horizontalScrollBar()->setValue(gauche);
    signale_curseur();
    viewport()->update();
    adosse_plus_tard();
}

// Bytes [a, b) become `nouveau`: the line starts inside the old bytes go,
// those of the new bytes come in, the ones after move by the difference.
// The whole text replaced moves strings instead of copying them.
std::string BoiteTexte::echange(std::size_t a, std::size_t b, std::string nouveau,
                                bool rend_ote) {
    adosse_->arrete(); // the buffer is replaced: see propres()
    oublie_depuis(a);
    if (a == 0 && b == octets().size()) {
        std::string ote = !rend_ote ? std::string() : partage_ ? *partage_ : std::move(propres_);
        propres_ = std::move(nouveau);
        partage_.reset();
        indexe_tout();
        adosse_plus_tard();
        return ote;
    }
    return echange_partie(a, b, nouveau, rend_ote);
}

std::string BoiteTexte::echange_partie(std::size_t a, std::size_t b, std::string_view nouveau,
                                       bool rend_ote, const texte::IndexLignes* index) {
    const std::size_t premiere = ligne_de(a);
    std::vector<std::size_t>& debuts = index_propre().debuts;
    const auto ia = debuts.begin() + static_cast<std::ptrdiff_t>(premiere) + 1;
    const auto ib = std::upper_bound(ia, debuts.end(), b);
    const std::size_t retirees = static_cast<std::size_t>(ib - ia);
    const std::size_t plus = longueur(plus_longue());
    const bool touchee = plus_longue() >= premiere && plus_longue() <= premiere + retirees;

    for (auto it = ib; it != debuts.end(); ++it)
        *it = *it + nouveau.size() - (b - a);
    // The new line starts go in place, counted first: a table's large end
    // has a million of them, and an index grown by steps into small pages
    // costs more than the scan. Every pass over the new bytes goes by
    // pieces: a table made by the builder is backed by a file
    // (util::Adossement), and is never whole in memory for it.
    // Their own index, made on another thread, saves both passes.
    std::size_t nouvelles = index ? index->debuts.size() - 1 : 0;
    if (!index)
        util::Adossement::par_pieces(
            nouveau, [&nouvelles](std::string_view p) { nouvelles += texte::compte(p, '\n'); });
    const auto ici = static_cast<std::size_t>(debuts.erase(ia, ib) - debuts.begin());
    util::reserve_en_avance(debuts, debuts.size() + nouvelles);
    debuts.insert(debuts.begin() + static_cast<std::ptrdiff_t>(ici), nouvelles, 0);
    std::size_t k = ici;
    if (index)
        for (auto it = index->debuts.begin() + 1; it != index->debuts.end(); ++it)
            debuts[k++] = a + *it;
    else
        util::Adossement::par_pieces(nouveau, [&](std::string_view p) {
            const std::size_t decalage = a + static_cast<std::size_t>(p.data() - nouveau.data()) + 1;
            for (std::size_t lf = p.find('\n'); lf != std::string::npos; lf = p.find('\n', lf + 1))
                debuts[k++] = decalage + lf;
        });
    std::string ote = rend_ote ? octets().substr(a, b - a) : std::string();
    std::string& propres = this->propres();
    const std::size_t taille = propres.size() - (b - a) + nouveau.size();
    const auto pieces = [](std::string& dans, std::string_view de) {
        util::Adossement::par_pieces(de, [&dans](std::string_view p) { dans.append(p); });
    };
    // A large end that grows the text (a table's new rows) goes into a new
    // buffer with room for the next ones, as an append does; and so does a
    // large part replaced near the start (a table made again from its first
    // rows): the bytes replaced are not even copied, and the old buffer goes
    // whole, rather than its pages coming back from its file to be
    // overwritten.
    if ((taille > propres.capacity() && nouveau.size() >= taille_morceau) ||
        (b - a >= util::Adossement::seuil && a <= b - a)) {
        std::string neuf;
        util::reserve_grand(neuf, 2 * taille);
        pieces(neuf, std::string_view(propres).substr(0, a));
        pieces(neuf, nouveau);
        pieces(neuf, std::string_view(propres).substr(b));
        propres.swap(neuf);
    } else {
        avant_ecriture(a);
        propres.erase(a, b - a);
        std::size_t pos = a;
        util::Adossement::par_pieces(nouveau, [&](std::string_view p) {
            propres.insert(pos, p);
            pos += p.size();
        });
    }
    std::size_t& plus_longue = index_propre().plus_longue;
    if (!touchee && plus_longue > premiere + retirees) plus_longue = plus_longue + nouvelles - retirees;
    std::size_t meilleure = premiere, nouvelle = 0;
    for (std::size_t n = premiere; n <= premiere + nouvelles; ++n)
        if (longueur(n) > nouvelle) {
            nouvelle = longueur(n);
            meilleure = n;
        }
    if (nouvelle > plus || (touchee && nouvelle == plus)) {
        plus_longue = meilleure;
        mesure_largeur();
    } else if (touchee) {
        recherche_plus_longue();
        mesure_largeur();
    }
    adosse_plus_tard();
    return ote;
}

// ---- Characters ----

std::size_t BoiteTexte::aligne(std::size_t pos) const {
    pos = std::min(pos, octets().size());
    const std::size_t n = ligne_de(pos);
    if (pos >= fin(n)) return fin(n);
    if (!texte::utf8 || !continuation(octets()[pos])) return pos;
    const auto* d = reinterpret_cast<const unsigned char*>(octets().data());
    for (std::size_t s = pos; s > debut(n) && pos - s < 3;) {
        --s;
        if (continuation(octets()[s])) continue;
        char32_t c;
        const int k = sequence_utf8(d + s, fin(n) - s, c);
        return s + static_cast<std::size_t>(k) > pos ? s : pos;
    }
    return pos;
}

std::size_t BoiteTexte::suivant(std::size_t pos) const {
    const std::size_t n = ligne_de(pos);
    if (pos >= fin(n)) return n + 1 < debuts().size() ? debut(n + 1) : octets().size();
    if (!texte::utf8) return pos + 1;
    char32_t c;
    const int k = sequence_utf8(reinterpret_cast<const unsigned char*>(octets().data()) + pos,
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

// The character at pos (a character's start inside a line).
char32_t BoiteTexte::caractere(std::size_t pos) const {
    const auto b = static_cast<unsigned char>(octets()[pos]);
    if (b < 0x80) return b;
    if (!texte::utf8) {
        const QString u = QString::fromLocal8Bit(&octets()[pos], 1);
        return u.isEmpty() ? 0xFFFD : u.at(0).unicode();
    }
    char32_t c;
    const int k = sequence_utf8(reinterpret_cast<const unsigned char*>(octets().data()) + pos,
                                octets().size() - pos, c);
    return k ? c : 0xFFFD;
}

// ---- Words ----
//
// The rule of Qt's own word moves, on the bytes: a word is a run of
// characters that are neither spaces nor ASCII punctuation, or a run of
// ASCII punctuation; a move to the next word also passes the spaces after
// it. A line's end is a stop of its own. Nothing is laid out, so a line of
// megabytes costs only the bytes walked.

namespace {
enum Classe { espace = 0, ponctuation = 1, lettre = 2 };
} // namespace

int BoiteTexte::classe(std::size_t pos) const {
    const char32_t c = caractere(pos);
    if (c < 0x80) {
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f') return espace;
        if (c != 0 && std::strchr(".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\", static_cast<int>(c)))
            return ponctuation;
        return lettre;
    }
    return QChar::isSpace(c) ? espace : lettre;
}

std::size_t BoiteTexte::mot_suivant(std::size_t pos) const {
    const std::size_t n = ligne_de(pos), f = fin(n);
    if (pos >= f) return suivant(pos);
    const int c = classe(pos);
    if (c != espace)
        while (pos < f && classe(pos) == c)
            pos = suivant(pos);
    while (pos < f && classe(pos) == espace)
        pos = suivant(pos);
    return pos;
}

std::size_t BoiteTexte::mot_precedent(std::size_t pos) const {
    const std::size_t n = ligne_de(pos), d = debut(n);
    if (pos <= d) return precedent(pos);
    while (pos > d && classe(precedent(pos)) == espace)
        pos = precedent(pos);
    if (pos > d) {
        const int c = classe(precedent(pos));
        while (pos > d && classe(precedent(pos)) == c)
            pos = precedent(pos);
    }
    return pos;
}

// The run of one class around pos: a double click's word (or spaces, or
// punctuation); the character before pos at a line's end.
std::pair<std::size_t, std::size_t> BoiteTexte::mot_en(std::size_t pos) const {
    const std::size_t n = ligne_de(pos), d = debut(n), f = fin(n);
    if (d == f) return {pos, pos};
    std::size_t de = pos >= f ? precedent(f) : pos;
    const int c = classe(de);
    std::size_t a = de;
    while (de > d && classe(precedent(de)) == c)
        de = precedent(de);
    while (a < f && classe(a) == c)
        a = suivant(a);
    return {de, a};
}
