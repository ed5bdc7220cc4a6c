#include "donnees.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace graphique {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

} // namespace

std::vector<std::string> Donnees::intitules_de(std::string_view texte) {
    std::vector<std::string> r;
    std::string_view titre = texte.substr(0, texte.find('\n'));
    while (!titre.empty() && (titre.back() == '\n' || titre.back() == '\r'))
        titre.remove_suffix(1);
    if (titre.empty()) return r;
    for (std::size_t debut = 0, k = 0;; ++k) {
        const std::size_t tab = titre.find('\t', debut);
        if (k > 0) r.emplace_back(sans_espaces(titre.substr(debut, tab - debut)));
        if (tab == std::string_view::npos) break;
        debut = tab + 1;
    }
    return r;
}

void Donnees::charge(std::string_view texte, char separateur) {
    charge(texte, separateur, std::vector<bool>(intitules_de(texte).size(), true));
}

void Donnees::charge(std::string_view texte, char separateur, const std::vector<bool>& colonnes) {
    separateur_ = separateur;
    debuts_.clear();
    temps_.clear();
    valeurs_.clear();
    ordre_.clear();
    pyramides_.clear();
    dans_l_ordre_ = true;
    // The title line names the columns.
    intitules_ = intitules_de(texte);
    const std::size_t fin = texte.find('\n');
    fin_titre_ = fin == std::string_view::npos ? texte.size() : fin + 1;
    valeurs_.resize(intitules_.size());
    pyramides_.resize(intitules_.size());
    lues_.assign(intitules_.size(), false);
    // No title, no rows.
    if (texte.substr(0, fin_titre_).find_first_not_of("\r\n") == std::string_view::npos) return;
    std::vector<std::size_t> voulues;
    for (std::size_t c = 0; c < lues_.size(); ++c)
        if (c < colonnes.size() && colonnes[c]) voulues.push_back(c), lues_[c] = true;
    lit_lignes(texte, fin_titre_, voulues, {&debuts_, &temps_, &valeurs_});
    range(0);
}

void Donnees::suite(std::string_view texte, std::size_t depuis) {
    if (depuis < fin_titre_ || depuis > texte.size() || intitules_de(texte) != intitules_) {
        // A copy: charge starts by forgetting which columns were read.
        charge(texte, separateur_, std::vector<bool>(lues_));
        return;
    }
    // From the start of the line that holds `depuis`.
    while (depuis > fin_titre_ && texte[depuis - 1] != '\n')
        --depuis;
    const auto garde = static_cast<std::size_t>(
        std::lower_bound(debuts_.begin(), debuts_.end(), depuis) - debuts_.begin());
    debuts_.resize(garde);
    temps_.resize(garde);
    for (auto& v : valeurs_)
        if (!v.empty()) v.resize(garde);
    lit_lignes(texte, depuis, colonnes_lues(), {&debuts_, &temps_, &valeurs_});
    range(garde);
}

void Donnees::lit_colonne(std::string_view texte, std::size_t colonne) {
    if (colonne >= lues_.size() || lues_[colonne]) return;
    std::vector<bool> lues = lues_;
    lues[colonne] = true;
    // The rows must be those read: their first bytes are checked on the way.
    Suite<std::uint64_t> debuts;
    std::vector<Suite<float>> valeurs(valeurs_.size());
    lit_lignes(texte, fin_titre_, {colonne}, {&debuts, nullptr, &valeurs});
    if (debuts != debuts_ || intitules_de(texte) != intitules_) {
        charge(texte, separateur_, lues);
        return;
    }
    valeurs_[colonne] = std::move(valeurs[colonne]);
    lues_[colonne] = true;
    pyramides_[colonne].refait(0, nb_ranges(),
                               [this, colonne](std::size_t k) { return v_range(colonne, k); });
}

std::vector<std::size_t> Donnees::colonnes_lues() const {
    std::vector<std::size_t> r;
    for (std::size_t c = 0; c < lues_.size(); ++c)
        if (lues_[c]) r.push_back(c);
    return r;
}

namespace {

// Calls f(first byte, end) for each row of the bytes [depuis, jusqua): each
// line that holds something besides its CR.
template <class F>
void pour_chaque_ligne(std::string_view texte, std::size_t depuis, std::size_t jusqua, F f) {
    const char* p = texte.data() + depuis;
    const char* const fin = texte.data() + jusqua;
    while (p < fin) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', fin - p));
        const char* fin_ligne = nl ? nl : fin;
        const char* suivante = nl ? nl + 1 : fin;
        if (fin_ligne > p && fin_ligne[-1] == '\r') --fin_ligne;
        if (fin_ligne != p) f(p, fin_ligne);
        p = suivante;
    }
}

std::size_t nb_rangees(std::string_view texte, std::size_t depuis, std::size_t jusqua) {
    std::size_t n = 0;
    pour_chaque_ligne(texte, depuis, jusqua, [&n](const char*, const char*) { ++n; });
    return n;
}

} // namespace

void Donnees::lit_lignes(std::string_view texte, std::size_t depuis,
                         const std::vector<std::size_t>& colonnes, const Lecture& vers) const {
    // A large run is read in two halves at once. The rows of each are
    // counted first, so that both write their rows in place: each value is
    // written once, and never moved.
    const std::size_t milieu =
        texte.size() - depuis < (std::size_t{8} << 20) || std::thread::hardware_concurrency() < 2
            ? std::string_view::npos
            : texte.find('\n', depuis + (texte.size() - depuis) / 2);
    const std::size_t coupe = milieu == std::string_view::npos ? texte.size() : milieu + 1;
    std::size_t n2 = 0;
    std::thread seconde;
    if (coupe < texte.size())
        seconde = std::thread([&] { n2 = nb_rangees(texte, coupe, texte.size()); });
    const std::size_t n1 = nb_rangees(texte, depuis, coupe);
    if (seconde.joinable()) seconde.join();
    // Room for some more: the rows that copies add later then come without
    // the columns being moved (the room is not touched until written).
    const std::size_t n0 = vers.debuts->size(), n = n0 + n1 + n2;
    const auto place = [n](auto& v) {
        if (v.capacity() < n) v.reserve(n + n / 8);
        v.resize(n);
    };
    place(*vers.debuts);
    if (vers.temps) place(*vers.temps);
    for (const std::size_t c : colonnes)
        place((*vers.valeurs)[c]);
    const auto ecriture = [&](std::size_t rang) {
        Ecriture e{
            vers.debuts->data() + rang, vers.temps ? vers.temps->data() + rang : nullptr, {}};
        for (const std::size_t c : colonnes)
            e.valeurs.push_back((*vers.valeurs)[c].data() + rang);
        return e;
    };
    if (n2 > 0) {
        seconde = std::thread([&, e = ecriture(n0 + n1)]() mutable {
            lit_lignes(texte, coupe, texte.size(), colonnes, e);
        });
    }
    Ecriture e = ecriture(n0);
    lit_lignes(texte, depuis, coupe, colonnes, e);
    if (seconde.joinable()) seconde.join();
}

void Donnees::lit_lignes(std::string_view texte, std::size_t depuis, std::size_t jusqua,
                         const std::vector<std::size_t>& colonnes, Ecriture& vers) const {
    char jour[11];
    double minuit = nan;
    pour_chaque_ligne(texte, depuis, jusqua, [&](const char* p, const char* fin_ligne) {
        *vers.debuts++ = static_cast<std::uint64_t>(p - texte.data());
        // Cell 1 the time, then one cell a column; missing cells are gaps,
        // cells past the last column asked for are not looked at.
        // Cells are short: a plain loop finds their ends sooner than memchr.
        const auto fin_cellule = [fin_ligne](const char* c) {
            while (c < fin_ligne && *c != '\t')
                ++c;
            return c;
        };
        const char* c = p;
        const char* tab = fin_cellule(c);
        if (vers.temps) {
            // The rows of one day share their date: read once, while the
            // next rows begin with the same eleven bytes.
            const std::string_view cellule(c, static_cast<std::size_t>(tab - c));
            double t;
            if (!std::isnan(minuit) && forme_sonde(cellule) && std::memcmp(c, jour, 11) == 0) {
                t = minuit + heure_du_jour(c + 11);
            } else {
                t = lit_horodatage(cellule);
                minuit = nan;
                if (forme_sonde(cellule) && !std::isnan(t)) {
                    std::memcpy(jour, c, 11);
                    minuit = t - heure_du_jour(c + 11);
                }
            }
            *vers.temps++ = t;
        }
        std::size_t k = 0;
        for (std::size_t i = 0; i < colonnes.size(); ++i) {
            const std::size_t voulue = colonnes[i];
            for (; k < voulue && tab < fin_ligne; ++k)
                tab = fin_cellule(tab + 1);
            double v = nan;
            if (k == voulue && tab < fin_ligne) {
                c = tab + 1;
                tab = fin_cellule(c);
                ++k;
                if (tab > c) v = lit_valeur({c, static_cast<std::size_t>(tab - c)}, separateur_);
            }
            *vers.valeurs[i]++ = static_cast<float>(v);
        }
    });
}

void Donnees::range(std::size_t depuis) {
    const std::size_t n = temps_.size();
    // The table's order is the time order while every row has a time and
    // none comes before the one above it: the usual case, kept without a
    // copy. Otherwise the rows with a time are ordered apart.
    const bool avant = dans_l_ordre_;
    bool ordonne = true;
    for (std::size_t k = avant ? depuis : 0; ordonne && k < n; ++k)
        ordonne = !std::isnan(temps_[k]) && (k == 0 || temps_[k - 1] <= temps_[k]);
    ordre_.clear();
    if (!ordonne) {
        for (std::size_t k = 0; k < n; ++k)
            if (!std::isnan(temps_[k])) ordre_.push_back(static_cast<std::uint32_t>(k));
        std::stable_sort(ordre_.begin(), ordre_.end(), [this](std::uint32_t x, std::uint32_t y) {
            return temps_[x] < temps_[y];
        });
    }
    dans_l_ordre_ = ordonne;
    const std::size_t refait = ordonne && avant ? depuis : 0;
    for (const std::size_t c : colonnes_lues()) {
        if (ordonne)
            pyramides_[c].refait(refait, nb_ranges(),
                                 static_cast<const float*>(valeurs_[c].data()));
        else
            pyramides_[c].refait(refait, nb_ranges(),
                                 [this, c](std::size_t k) { return v_range(c, k); });
    }
}

bool Donnees::a_des_nombres(std::size_t colonne) const {
    return lue(colonne) &&
           !pyramides_[colonne]
                .etendue(0, nb_ranges(),
                         [this, colonne](std::size_t k) { return v_range(colonne, k); })
                .vide();
}

double Donnees::debut() const {
    return nb_ranges() ? t_range(0) : nan;
}

double Donnees::fin() const {
    return nb_ranges() ? t_range(nb_ranges() - 1) : nan;
}

std::size_t Donnees::premier_a_partir(double t) const {
    std::size_t bas = 0, haut = nb_ranges();
    while (bas < haut) {
        const std::size_t milieu = bas + (haut - bas) / 2;
        if (t_range(milieu) < t)
            bas = milieu + 1;
        else
            haut = milieu;
    }
    return bas;
}

std::size_t Donnees::ligne_proche(double t) const {
    const std::size_t n = nb_ranges();
    if (n == 0 || std::isnan(t)) return npos;
    std::size_t k = premier_a_partir(t);
    if (k == n || (k > 0 && t - t_range(k - 1) <= t_range(k) - t)) --k;
    return rang(k);
}

std::vector<Point> Donnees::decime(std::size_t c, double t0, double t1, int largeur) const {
    std::vector<Point> r;
    const std::size_t n = nb_ranges();
    if (n == 0 || !lue(c) || largeur < 1 || !(t0 <= t1)) return r;
    const auto v = [this, c](std::size_t k) { return v_range(c, k); };
    // A gap is one NaN point, never at the start nor twice in a row.
    const auto pousse = [&r](double t, double y) {
        if (!std::isnan(y) || (!r.empty() && !std::isnan(r.back().v))) r.push_back({t, y});
    };
    const std::size_t a = premier_a_partir(t0);
    const std::size_t b = premier_a_partir(std::nextafter(t1, HUGE_VAL));
    if (a > 0) pousse(t_range(a - 1), v(a - 1));
    if (b - a <= 2 * static_cast<std::size_t>(largeur)) {
        for (std::size_t k = a; k < b; ++k)
            pousse(t_range(k), v(k));
    } else {
        r.reserve(3 * static_cast<std::size_t>(largeur) + 4);
        std::size_t ka = a;
        for (int j = 0; j < largeur; ++j) {
            const std::size_t kb =
                j + 1 == largeur ? b : premier_a_partir(t0 + (t1 - t0) * (j + 1) / largeur);
            if (kb <= ka) continue;
            const Etendue e = pyramides_[c].etendue(ka, kb, v);
            if (e.vide()) {
                pousse(t_range(ka), nan);
            } else {
                std::size_t premier = ka, dernier = kb - 1;
                while (std::isnan(v(premier)))
                    ++premier;
                while (std::isnan(v(dernier)))
                    --dernier;
                if (dernier == premier) {
                    pousse(t_range(premier), v(premier));
                } else {
                    // The lowest and highest values, the nearer to where the
                    // line comes from first: a column's pixels drawn once.
                    const double milieu = (t_range(premier) + t_range(dernier)) / 2;
                    const double avant = r.empty() ? v(premier) : r.back().v;
                    const bool bas_d_abord =
                        std::isnan(avant) || std::abs(avant - e.bas) <= std::abs(avant - e.haut);
                    pousse(milieu, bas_d_abord ? e.bas : e.haut);
                    pousse(milieu, bas_d_abord ? e.haut : e.bas);
                }
            }
            ka = kb;
        }
    }
    if (b < n) pousse(t_range(b), v(b));
    return r;
}

} // namespace graphique
