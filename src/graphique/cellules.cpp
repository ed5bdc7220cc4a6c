/*
 * Turns the text of table cells into doubles: dates into seconds since 1970-01-01, with no time
 * zone applied, and values into plain numbers. Both readers trim spaces, try the fixed or plain
 * layout first, then a more lenient parse. NaN is the one sign of failure, so callers test for it
 * rather than for an error code.
 */
#include "cellules.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace graphique {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool chiffre(char c) {
    return c >= '0' && c <= '9';
}

// Days from 1970-01-01 to that civil date (proleptic Gregorian calendar).
std::int64_t jours_depuis_1970(std::int64_t a, unsigned m, unsigned j) {
    // January and February count as the end of the year before, which puts the leap day last.
    a -= m <= 2;
    // Eras are 400 years, 146097 days each; taking off 399 makes the division round down for
    // negative years.
    const std::int64_t ere = (a >= 0 ? a : a - 399) / 400;
    const auto annee_ere = static_cast<unsigned>(a - ere * 400);
    const unsigned jour_annee = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + j - 1;
    const unsigned jour_ere = annee_ere * 365 + annee_ere / 4 - annee_ere / 100 + jour_annee;
    // 1970-01-01 becomes year 1969, era 4, day 135080 of it: 584388 + 135080 - 719468 = 0.
    return ere * 146097 + static_cast<std::int64_t>(jour_ere) - 719468;
}

} // namespace

// The result is a view into the caller's text; tabs are kept.
std::string_view sans_espaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Reads eight characters with no length check: the caller guarantees them. Second 60 is accepted,
// so 23:59:60 gives 86400.
double heure_du_jour(const char* s) {
    if (s[2] != ':' || s[5] != ':') return nan;
    int n[3];
    for (int k = 0; k < 3; ++k) {
        const char a = s[3 * k], b = s[3 * k + 1];
        if (!chiffre(a) || !chiffre(b)) return nan;
        n[k] = (a - '0') * 10 + (b - '0');
    }
    if (n[0] > 23 || n[1] > 59 || n[2] > 60) return nan;
    return n[0] * 3600.0 + n[1] * 60.0 + n[2];
}

// Checks length and separators only; the digits are left to the caller. The size test comes first,
// as it guards the indexes.
bool forme_sonde(std::string_view s) {
    return s.size() == 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' &&
           s[16] == ':';
}

double lit_horodatage(std::string_view s) {
    s = sans_espaces(s);
    // A probe's own layout at once.
    if (forme_sonde(s)) {
        int n[3];
        bool ok = true;
        // i takes 0, 5 and 8, where year, month and day start.
        for (int k = 0, i = 0; k < 3; ++k, i += k == 1 ? 5 : 3) {
            const int longueur = k == 0 ? 4 : 2;
            n[k] = 0;
            for (int j = 0; j < longueur; ++j) {
                ok = ok && chiffre(s[static_cast<std::size_t>(i + j)]);
                n[k] = n[k] * 10 + (s[static_cast<std::size_t>(i + j)] - '0');
            }
        }
        if (!ok || n[1] < 1 || n[1] > 12 || n[2] < 1 || n[2] > 31) return nan;
        // A bad time of day is NaN, and the sum carries it to the caller.
        return static_cast<double>(jours_depuis_1970(n[0], static_cast<unsigned>(n[1]),
                                                     static_cast<unsigned>(n[2]))) *
                   86400.0 +
               heure_du_jour(s.data() + 11);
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
        // Requiring a digit after the separator refuses a trailing one.
        if (i + 1 >= s.size() || chiffre(s[i]) || !chiffre(s[i + 1])) return false;
        ++i;
        return true;
    };
    int a = 0, m = 0, j = 0, h = 0, mn = 0, sec = 0;
    double fraction = 0;
    if (!nombre(4, 4, a) || !separe() || !nombre(1, 2, m) || !separe() || !nombre(1, 2, j))
        return nan;
    // A date alone means midnight.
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
                // "25" adds 0.2 then 0.05.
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
            // May wrap on long input; the result is used only up to 18 digits, which fit 64 bits.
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
        // "-12,5" with ',' gives 125 / 10, then the sign. Decimals never exceed the 18 digits, so
        // the index stays inside the table.
        const double v = static_cast<double>(mantisse) / puissances[decimales];
        return s[0] == '-' ? -v : v;
    }
    // Anything else that is one number: exponents, long mantissas.
    if (s.size() > 64) return nan;
    char tampon[64];
    std::size_t n = 0;
    for (const char c : s) {
        // Otherwise a point would pass for the decimal sign once the separator is replaced.
        if (c == '.' && separateur != '.') return nan;
        tampon[n++] = c == separateur ? '.' : c;
    }
    // from_chars refuses a leading plus.
    const char* debut = tampon[0] == '+' ? tampon + 1 : tampon;
    double v = nan;
    const auto [fin, erreur] = std::from_chars(debut, tampon + n, v);
    // The whole cell must be consumed; from_chars also reads "inf" and "nan", refused here.
    if (erreur != std::errc() || fin != tampon + n || !std::isfinite(v)) return nan;
    return v;
}

} // namespace graphique
