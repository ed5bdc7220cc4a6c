#include "donnees.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <thread>

namespace graphique {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool chiffre(char c) {
    return c >= '0' && c <= '9';
}

std::string_view sans_espaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Days from 1970-01-01 to that civil date (proleptic Gregorian calendar).
std::int64_t jours_depuis_1970(std::int64_t a, unsigned m, unsigned j) {
    a -= m <= 2;
    const std::int64_t ere = (a >= 0 ? a : a - 399) / 400;
    const auto annee_ere = static_cast<unsigned>(a - ere * 400);
    const unsigned jour_annee = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + j - 1;
    const unsigned jour_ere = annee_ere * 365 + annee_ere / 4 - annee_ere / 100 + jour_annee;
    return ere * 146097 + static_cast<std::int64_t>(jour_ere) - 719468;
}

} // namespace

double lit_horodatage(std::string_view s) {
    s = sans_espaces(s);
    // A probe's own layout, "2021-03-04 10:15:00", at once.
    if (s.size() == 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' &&
        s[16] == ':') {
        int n[6];
        bool ok = true;
        for (int k = 0, i = 0; k < 6; ++k, i += k == 1 ? 5 : 3) {
            const int longueur = k == 0 ? 4 : 2;
            n[k] = 0;
            for (int j = 0; j < longueur; ++j) {
                ok = ok && chiffre(s[static_cast<std::size_t>(i + j)]);
                n[k] = n[k] * 10 + (s[static_cast<std::size_t>(i + j)] - '0');
            }
        }
        if (ok && n[1] >= 1 && n[1] <= 12 && n[2] >= 1 && n[2] <= 31 && n[3] <= 23 && n[4] <= 59 &&
            n[5] <= 60)
            return static_cast<double>(jours_depuis_1970(n[0], static_cast<unsigned>(n[1]),
                                                         static_cast<unsigned>(n[2]))) *
                       86400.0 +
                   n[3] * 3600.0 + n[4] * 60.0 + n[5];
        if (ok) return nan;
    }
    std::size_t i = 0;
    const auto nombre = [&](std::size_t min, std::size_t max, int& n) {
        const std::size_t debut = i;
        n = 0;
        while (i < s.size() && chiffre(s[i]) && i - debut < max)
            n = n * 10 + (s[i++] - '0');
        return i - debut >= min;
    };
    // One character that is not a digit between two numbers.
    const auto separe = [&] {
        if (i + 1 >= s.size() || chiffre(s[i]) || !chiffre(s[i + 1])) return false;
        ++i;
        return true;
    };
    int a = 0, m = 0, j = 0, h = 0, mn = 0, sec = 0;
    double fraction = 0;
    if (!nombre(4, 4, a) || !separe() || !nombre(1, 2, m) || !separe() || !nombre(1, 2, j))
        return nan;
    if (i < s.size()) {
        const std::size_t avant = i;
        while (i < s.size() && (s[i] == ' ' || s[i] == 'T' || s[i] == 't'))
            ++i;
        if (i == avant || !nombre(1, 2, h) || !separe() || !nombre(1, 2, mn)) return nan;
        if (i < s.size()) {
            if (!separe() || !nombre(1, 2, sec)) return nan;
            if (i < s.size()) {
                if (!separe()) return nan;
                double poids = 0.1;
                for (; i < s.size() && chiffre(s[i]); ++i, poids /= 10)
                    fraction += (s[i] - '0') * poids;
                if (i < s.size()) return nan;
            }
        }
    }
    if (m < 1 || m > 12 || j < 1 || j > 31 || h > 23 || mn > 59 || sec > 60) return nan;
    return static_cast<double>(
               jours_depuis_1970(a, static_cast<unsigned>(m), static_cast<unsigned>(j))) *
               86400.0 +
           h * 3600.0 + mn * 60.0 + sec + fraction;
}

double lit_valeur(std::string_view s, char separateur) {
    s = sans_espaces(s);
    if (s.empty()) return nan;
    // The probe's plain decimals first: sign, digits, separator, digits.
    static constexpr double puissances[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                            1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                            1e14, 1e15, 1e16, 1e17, 1e18};
    std::size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    std::uint64_t mantisse = 0;
    int chiffres = 0, decimales = 0;
    bool virgule = false;
    for (; i < s.size(); ++i) {
        if (chiffre(s[i])) {
            mantisse = mantisse * 10 + static_cast<unsigned>(s[i] - '0');
            ++chiffres;
            decimales += virgule;
        } else if (s[i] == separateur && !virgule) {
            virgule = true;
        } else {
            break;
        }
    }
    if (i == s.size() && chiffres > 0 && chiffres <= 18) {
        const double v = static_cast<double>(mantisse) / puissances[decimales];
        return s[0] == '-' ? -v : v;
    }
    // Anything else that is one number: exponents, long mantissas.
    if (s.size() > 64) return nan;
    char tampon[64];
    std::size_t n = 0;
    for (const char c : s) {
        if (c == '.' && separateur != '.') return nan;
        tampon[n++] = c == separateur ? '.' : c;
    }
    const char* debut = tampon[0] == '+' ? tampon + 1 : tampon;
    double v = nan;
    const auto [fin, erreur] = std::from_chars(debut, tampon + n, v);
    if (erreur != std::errc() || fin != tampon + n || !std::isfinite(v)) return nan;
    return v;
}

void Donnees::charge(std::string_view texte, char separateur) {
    separateur_ = separateur;
    intitules_.clear();
    debuts_.clear();
    temps_.clear();
    valeurs_.clear();
    ordre_.clear();
    pyramides_.clear();
    dans_l_ordre_ = true;
    // The title line names the columns.
    std::size_t fin = texte.find('\n');
    fin_titre_ = fin == std::string_view::npos ? texte.size() : fin + 1;
    std::string_view titre = texte.substr(0, fin_titre_);
    while (!titre.empty() && (titre.back() == '\n' || titre.back() == '\r'))
        titre.remove_suffix(1);
    if (titre.empty()) return;
    for (std::size_t debut = 0, k = 0;; ++k) {
        const std::size_t tab = titre.find('\t', debut);
        if (k > 0) intitules_.emplace_back(sans_espaces(titre.substr(debut, tab - debut)));
        if (tab == std::string_view::npos) break;
        debut = tab + 1;
    }
    valeurs_.resize(intitules_.size());
    pyramides_.resize(intitules_.size());
    // A probe's row takes 40 bytes or more: room for all at once, never
    // moved while the rows come.
    const std::size_t prevu = texte.size() / 40;
    debuts_.reserve(prevu);
    temps_.reserve(prevu);
    for (auto& v : valeurs_)
        v.reserve(prevu);
    // A large table is read in two halves at once, the second into columns
    // of its own that follow the first's.
    const std::size_t milieu = texte.size() - fin_titre_ < (std::size_t{8} << 20) ||
                                       std::thread::hardware_concurrency() < 2
                                   ? std::string_view::npos
                                   : texte.find('\n', fin_titre_ + (texte.size() - fin_titre_) / 2);
    if (milieu == std::string_view::npos) {
        lit_lignes(texte, fin_titre_);
    } else {
        std::vector<std::uint64_t> debuts;
        std::vector<double> temps;
        std::vector<std::vector<float>> valeurs(valeurs_.size());
        std::thread seconde(
            [&] { lit_lignes(texte, milieu + 1, texte.size(), debuts, temps, valeurs); });
        lit_lignes(texte, fin_titre_, milieu + 1, debuts_, temps_, valeurs_);
        seconde.join();
        debuts_.insert(debuts_.end(), debuts.begin(), debuts.end());
        temps_.insert(temps_.end(), temps.begin(), temps.end());
        for (std::size_t k = 0; k < valeurs_.size(); ++k)
            valeurs_[k].insert(valeurs_[k].end(), valeurs[k].begin(), valeurs[k].end());
    }
    range(0);
}

void Donnees::suite(std::string_view texte, std::size_t depuis) {
    if (depuis < fin_titre_ || intitules_.empty() || depuis > texte.size()) {
        charge(texte, separateur_);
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
        v.resize(garde);
    lit_lignes(texte, depuis);
    range(garde);
}

void Donnees::lit_lignes(std::string_view texte, std::size_t depuis) {
    lit_lignes(texte, depuis, texte.size(), debuts_, temps_, valeurs_);
}

void Donnees::lit_lignes(std::string_view texte, std::size_t depuis, std::size_t jusqua,
                         std::vector<std::uint64_t>& debuts, std::vector<double>& temps,
                         std::vector<std::vector<float>>& valeurs) const {
    const std::size_t nc = valeurs.size();
    const char* p = texte.data() + depuis;
    const char* const fin = texte.data() + jusqua;
    while (p < fin) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', fin - p));
        const char* fin_ligne = nl ? nl : fin;
        const char* suivante = nl ? nl + 1 : fin;
        if (fin_ligne > p && fin_ligne[-1] == '\r') --fin_ligne;
        if (fin_ligne == p) {
            p = suivante;
            continue;
        }
        debuts.push_back(static_cast<std::uint64_t>(p - texte.data()));
        // Cell 1 the time, then one cell a column; missing cells are gaps,
        // cells past the last heading are not read.
        // Cells are short: a plain loop finds their ends sooner than memchr.
        const auto fin_cellule = [fin_ligne](const char* c) {
            while (c < fin_ligne && *c != '\t')
                ++c;
            return c;
        };
        const char* c = p;
        const char* tab = fin_cellule(c);
        temps.push_back(lit_horodatage({c, static_cast<std::size_t>(tab - c)}));
        for (std::size_t k = 0; k < nc; ++k) {
            double v = nan;
            if (tab < fin_ligne) {
                c = tab + 1;
                tab = fin_cellule(c);
                if (tab > c) v = lit_valeur({c, static_cast<std::size_t>(tab - c)}, separateur_);
            }
            valeurs[k].push_back(static_cast<float>(v));
        }
        p = suivante;
    }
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
    for (std::size_t c = 0; c < pyramides_.size(); ++c) {
        if (ordonne)
            pyramides_[c].refait(refait, nb_ranges(),
                                 static_cast<const float*>(valeurs_[c].data()));
        else
            pyramides_[c].refait(refait, nb_ranges(),
                                 [this, c](std::size_t k) { return v_range(c, k); });
    }
}

bool Donnees::a_des_nombres(std::size_t colonne) const {
    return colonne < pyramides_.size() &&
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
    if (n == 0 || c >= valeurs_.size() || largeur < 1 || !(t0 <= t1)) return r;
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
