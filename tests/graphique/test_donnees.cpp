// The table read as time series and decimated: times and numbers as the
// table writes them, gaps where a value is missing, the points drawn equal to
// the table's, and a table that grows read by its end as if read anew.
#include "colonnes.h"
#include "donnees.h"
#include "exemple_scan.h"
#include "tableau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

using graphique::Donnees;
using graphique::lit_horodatage;
using graphique::lit_valeur;
using graphique::Point;

namespace {

// The times here are plain seconds, with no time zone applied. A quarter of an hour is 900 and
// 10:15 is 36900 (10 * 3600 + 15 * 60).
constexpr double jour = 86400;
// 2021-03-04 00:00, in seconds from 1970-01-01 00:00.
constexpr double le_4_mars = 18690 * jour;

bool nan(double v) {
    return std::isnan(v);
}

// Points compared with their values as a float holds them, NaN equal to NaN.
std::vector<std::pair<double, double>> en_paires(const std::vector<Point>& p) {
    std::vector<std::pair<double, double>> r;
    for (const Point& x : p)
        r.emplace_back(x.t, nan(x.v) ? -999999 : x.v);
    return r;
}

// The expected values come in as floats and are widened, because 1.52f widened to double is about
// 1.51999998 and not 1.52. Written as doubles, they would fail the exact comparison with
// en_paires.
std::vector<std::pair<double, double>> attendus(std::vector<std::pair<double, float>> p) {
    std::vector<std::pair<double, double>> r;
    for (auto [t, v] : p)
        r.emplace_back(t, nan(v) ? -999999 : static_cast<double>(v));
    return r;
}

// A missing value in an expected list. A point carrying it breaks the curve at that time.
const float trou = std::nanf("");

} // namespace

// Day counts can be checked by hand: 2000-02-29 is 10957 days to the start of 2000, plus 59. The
// last case gives -1, a valid time before 1970, so a text that cannot be read has to give NaN and
// not a negative number.
TEST(Horodatage, LesFormesDuTableau) {
    const struct {
        const char* texte;
        double attendu;
    } cas[] = {
        {"2021-03-04 10:15:00", le_4_mars + 36900},
        {"  2021-03-04 10:15:00 ", le_4_mars + 36900},
        {"2021/03/04 10:15", le_4_mars + 36900},
        {"2021-03-04T10:15:00.5", le_4_mars + 36900.5},
        // A comma locale writes the table's points as commas.
        {"2021,03,04 10:15:00,25", le_4_mars + 36900.25},
        {"2021-3-4 9:05", le_4_mars + 9 * 3600 + 300},
        {"2021-03-04", le_4_mars},
        {"2000-02-29 00:00:00", 11016 * jour},
        {"1969-12-31 23:59:59", -1},
    };
    for (const auto& c : cas)
        EXPECT_DOUBLE_EQ(lit_horodatage(c.texte), c.attendu) << c.texte;
    // Each text is refused as a whole: a month, day or hour out of range, a year of two digits, an
    // hour without minutes, an empty field or anything left after the time. Title and count lines
    // are refused the same way, which keeps them from becoming rows.
    for (const char* faux :
         {"", "2", "Timestamp", "2 mesures", "2021-13-04 10:00", "2021-03-32", "2021-03-04 24:00",
          "2021-03-04 10:15:00 x", "21-03-04 10:15", "2021-03-04 10", "2021--03-04"})
        EXPECT_TRUE(nan(lit_horodatage(faux))) << faux;
}

// Only the separator passed in counts as the decimal mark. "1,52" read with a point gives NaN, not
// 1 from the part before the comma.
TEST(Valeur, LeSeparateurDuTableau) {
    const struct {
        const char* texte;
        char separateur;
        double attendu;
    } cas[] = {
        {"1.52", '.', 1.52},
        {"1,52", ',', 1.52},
        {"-3", '.', -3},
        {"+3", '.', 3},
        {" 13 ", '.', 13},
        {"0.000", '.', 0},
        {"1e2", '.', 100},
        {"1,5e-1", ',', 0.15},
        {"12.", '.', 12},
        {".5", '.', 0.5},
        {"12345678901234567890", '.', 12345678901234567890.0},
    };
    for (const auto& c : cas)
        EXPECT_DOUBLE_EQ(lit_valeur(c.texte, c.separateur), c.attendu) << c.texte;
    // One stray character makes the whole cell a missing value: "12 mg" and "1 000" do not give 12
    // and 1. "inf" must give NaN too, since an infinite value would spoil the lowest and highest
    // values.
    const struct {
        const char* texte;
        char separateur;
    } faux[] = {{"", '.'},     {"  ", '.'},   {"_", '.'},     {"abc", '.'},
                {"1,52", '.'}, {"1.52", ','}, {"1.2.3", '.'}, {"nan", '.'},
                {"inf", '.'},  {"-", '.'},    {"12 mg", '.'}, {"1 000", '.'}};
    for (const auto& c : faux)
        EXPECT_TRUE(nan(lit_valeur(c.texte, c.separateur))) << c.texte;
}

TEST(Donnees, LesPointsDessinesSontCeuxDuTableau) {
    const double t0 = le_4_mars + 10 * 3600;
    // In the first case column 0 lacks a number at 10:15 and in the first 10:30 row. The run gives
    // a single gap, at its first row, then 1.7 from the second 10:30 row. Column 2 has numbers in
    // both 10:30 rows and keeps both points. A column without any number gives no point at all,
    // not even a gap.
    const struct {
        const char* nom;
        std::string texte;
        char separateur;
        // Column 0's points, then column 2's.
        std::vector<std::pair<double, float>> colonne0, colonne2;
    } cas[] = {
        {"gaps, \"_\", not a number, repeated times",
         "Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n"
         "2021-03-04 10:00:00\t1.52\t3.10\t12.4\r\n"
         "2021-03-04 10:15:00\t\t3.05\t_\r\n"
         "2021-03-04 10:30:00\tabc\t2.9\t12.6\r\n"
         "2021-03-04 10:30\t1.7\t\t12.7\r\n"
         "2021-03-04 10:45:00\t-0.5\t1e2\t 13 \r\n",
         '.',
         {{t0, 1.52f}, {t0 + 900, trou}, {t0 + 1800, 1.7f}, {t0 + 2700, -0.5f}},
         {{t0, 12.4f}, {t0 + 900, trou}, {t0 + 1800, 12.6f}, {t0 + 1800, 12.7f}, {t0 + 2700, 13}}},
        {"comma decimals",
         "Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n"
         "2021-03-04 10:00:00\t1,52\t3,10\t12,4\r\n"
         "2021-03-04 10:15:00\t1.61\t3,05\t12,6\r\n",
         ',',
         {{t0, 1.52f}, {t0 + 900, trou}},
         {{t0, 12.4f}, {t0 + 900, 12.6f}}},
        {"one row, short of cells",
         "Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n2021-03-04 10:00:00\t7\r\n",
         '.',
         {{t0, 7}},
         {}},
        {"no row", "Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n", '.', {}, {}},
        {"times out of the table's order, a row without a time",
         "Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n"
         "2021-03-04 10:15:00\t2\t\t\r\n"
         "2021-03-04 9:00\t1\t\t\r\n"
         "2 mesures\t5\t\t\r\n"
         "2021-03-04 10:30:00\t3\t\t\r\n",
         '.',
         {{t0 - 3600, 1}, {t0 + 900, 2}, {t0 + 1800, 3}},
         {}},
    };
    for (const auto& c : cas) {
        Donnees d;
        d.charge(c.texte, c.separateur);
        // The time column's title is not among the names, so column 0 is the first one after it.
        ASSERT_EQ(d.intitules(), (std::vector<std::string>{"Turbidity", "DOCeq", "NO3eq"}))
            << c.nom;
        // Without rows both ends are NaN, so 0 to 1 is used instead. A table of one row gives a
        // equal to b, and its point must still come out of that span of zero width.
        const double a = nan(d.debut()) ? 0 : d.debut(), b = nan(d.fin()) ? 1 : d.fin();
        EXPECT_EQ(en_paires(d.decime(0, a, b, 800)), attendus(c.colonne0)) << c.nom;
        EXPECT_EQ(en_paires(d.decime(2, a, b, 800)), attendus(c.colonne2)) << c.nom;

        // Opened on its middle column alone, the others read when asked:
        // the same points.
        Donnees partielle;
        // One flag per column, the time column not counted. A column left out has its title but no
        // points and no numbers until lit_colonne is given the text. Column 2 is read before
        // column 0 to show that the order does not matter.
        partielle.charge(c.texte, c.separateur, {false, true, false});
        EXPECT_TRUE(partielle.decime(2, a, b, 800).empty()) << c.nom;
        EXPECT_FALSE(partielle.a_des_nombres(2)) << c.nom;
        partielle.lit_colonne(c.texte, 2);
        partielle.lit_colonne(c.texte, 0);
        EXPECT_EQ(en_paires(partielle.decime(0, a, b, 800)), attendus(c.colonne0)) << c.nom;
        EXPECT_EQ(en_paires(partielle.decime(2, a, b, 800)), attendus(c.colonne2)) << c.nom;
    }
}

// With no title line there is no column 0 either: asking for it must give an empty list, and the
// nearest row is npos.
TEST(Donnees, UneTableVideNeDessineRien) {
    Donnees d;
    d.charge("", '.');
    EXPECT_TRUE(d.intitules().empty());
    EXPECT_TRUE(d.decime(0, 0, 1, 100).empty());
    EXPECT_TRUE(nan(d.debut()));
    EXPECT_EQ(d.ligne_proche(0), Donnees::npos);
}

TEST(Donnees, LaTableDuConstructeurAvecLaVirgule) {
    // The worked example's cumul, built into a table by the real builder with
    // a comma as the decimal separator.
    scan::Colonnes c;
    // The columns must be filled in before the builder uses them. The separator given to the
    // builder must also be the one given to charge, or the decimals would read as missing.
    scan::applique_scan(c);
    const scan::Tableau t = scan::construit_tableau(cumul_campagne, c, ',');
    Donnees d;
    d.charge(t.texte, ',');
    ASSERT_EQ(d.intitules().size(), 10u);
    EXPECT_EQ(d.intitules()[6], "Temperature");
    const double t0 = le_4_mars + 10 * 3600;
    EXPECT_EQ(en_paires(d.decime(0, d.debut(), d.fin(), 500)),
              attendus({{t0, 1.52f}, {t0 + 900, 1.61f}, {t0 + 1800, trou}}));
    // The first row has no temperature. A gap before a column's first number is not drawn, while
    // the one after the last number of column 0 is.
    EXPECT_EQ(en_paires(d.decime(6, d.debut(), d.fin(), 500)),
              attendus({{t0 + 900, 11.8f}, {t0 + 1800, 11.9f}}));
    EXPECT_FALSE(d.a_des_nombres(8)) << "Device Rotation holds nothing";
    // 1000 s is 100 s after the second row and 800 s before the third, so the nearest is index 1.
    EXPECT_EQ(d.ligne_proche(t0 + 1000), 1u);
}

namespace {

// A probe's table of n rows, one a minute: column 0 a wave with runs of
// missing values, column 1 always there.
std::string table_sonde(std::size_t n, std::size_t premier = 0) {
    // Only a table starting at row 0 gets the title, so a later run of rows can be appended to an
    // earlier table as it is.
    std::string t = premier == 0 ? "Timestamp\tTurbidity\tDOCeq\r\n" : "";
    char ligne[96];
    for (std::size_t i = premier; i < premier + n; ++i) {
        const std::size_t minutes = i % 60, heures = i / 60 % 24, jours = i / 1440;
        // Blocks of 100 rows: 100 to 199 lack a value, then 400 to 499, and so on.
        const bool manque = i / 100 % 3 == 1;
        char valeur[32] = "";
        if (!manque)
            std::snprintf(valeur, sizeof valeur, "%.3f",
                          10 + 5 * std::sin(static_cast<double>(i) * 0.01));
        // Months are cut to 28 days so that every date exists. Row 40319 is 2021-01-28 23:59 and
        // row 40320 is 2021-02-01 00:00, a jump of three days with no rows. Past 336 days (483840
        // rows) the month would go over 12.
        std::snprintf(ligne, sizeof ligne, "2021-%02zu-%02zu %02zu:%02zu:00\t%s\t%zu\r\n",
                      1 + jours / 28, 1 + jours % 28, heures, minutes, valeur, i % 97);
        t += ligne;
    }
    return t;
}

} // namespace

TEST(Decimation, LeMinEtLeMaxDeChaqueColonneDePixels) {
    Donnees d;
    d.charge(table_sonde(200000), '.');
    // The whole table, then a part of it, then five hours in 50 pixel columns: 360 s, or six rows,
    // in each. This last window starts inside a run of missing values and ends inside another.
    for (const auto& [a, b, largeur] :
         {std::tuple{d.debut(), d.fin(), 700}, std::tuple{d.debut() + 5e5, d.debut() + 9e5, 300},
          std::tuple{d.debut() + 1e6, d.debut() + 1e6 + 3600 * 5, 50}}) {
        // The pixel column of a time: from its own left edge to the next's.
        const auto bord = [&](int j) { return a + (b - a) * j / largeur; };
        // The division can round a time to the wrong side of an edge, so the loops move j until
        // bord(j) <= t < bord(j + 1). The clamp keeps t equal to b in the last column, and a time
        // outside the window gives -1.
        const auto pixel = [&](double t) {
            if (t < a || t > b) return -1;
            int j = std::clamp(static_cast<int>((t - a) / (b - a) * largeur), 0, largeur - 1);
            while (j + 1 < largeur && t >= bord(j + 1))
                ++j;
            while (j > 0 && t < bord(j))
                --j;
            return j;
        };
        for (std::size_t c = 0; c < 2; ++c) {
            // What the table holds in each pixel column, row by row.
            struct Colonne {
                // The infinite starting values mark what is empty: bas above haut means no value,
                // premier above dernier means no row.
                double bas = HUGE_VAL, haut = -HUGE_VAL, premier = HUGE_VAL, dernier = -HUGE_VAL;
            };
            std::vector<Colonne> table(largeur), dessin(largeur);
            for (std::size_t k = 0; k < d.nb_lignes(); ++k) {
                const int j = pixel(d.temps(k));
                if (j < 0) continue;
                Colonne& x = table[j];
                // Updated before the NaN test, so that a column whose rows all lack a value is
                // still known to have rows.
                x.premier = std::min(x.premier, d.temps(k));
                x.dernier = std::max(x.dernier, d.temps(k));
                if (nan(d.valeur(c, k))) continue;
                x.bas = std::min(x.bas, d.valeur(c, k));
                x.haut = std::max(x.haut, d.valeur(c, k));
            }
            const std::vector<Point> p = d.decime(c, a, b, largeur);
            EXPECT_LE(p.size(), 3u * largeur + 2);
            for (const Point& x : p) {
                const int j = pixel(x.t);
                // Points outside the window and gaps may be in the list, but they count for no
                // pixel column.
                if (j < 0 || nan(x.v)) continue;
                dessin[j].bas = std::min(dessin[j].bas, x.v);
                dessin[j].haut = std::max(dessin[j].haut, x.v);
            }
            // The points drawn in each pixel column span the table's lowest
            // to highest value there.
            for (int j = 0; j < largeur; ++j) {
                // Exact equality, with no tolerance. Where the table has no value both sides stay
                // infinite, so a point drawn there fails as well.
                EXPECT_EQ(dessin[j].bas, table[j].bas) << c << " " << j;
                EXPECT_EQ(dessin[j].haut, table[j].haut) << c << " " << j;
            }
            // No line crosses a pixel column whose rows all lack a value.
            for (std::size_t k = 0; k + 1 < p.size(); ++k) {
                if (nan(p[k].v) || nan(p[k + 1].v)) continue;
                for (int j = 0; j < largeur; ++j) {
                    // Only a column with rows and no value forbids a line. One with no rows, as in
                    // the jump at the end of January, may be crossed.
                    if (table[j].premier <= table[j].dernier && table[j].bas > table[j].haut) {
                        EXPECT_FALSE(p[k].t < table[j].premier && p[k + 1].t > table[j].dernier)
                            << c << " " << j;
                    }
                }
            }
        }
    }
}

TEST(Decimation, UneTableQuiChangeParSaFinCommeRelueEntiere) {
    const std::string debut = table_sonde(5000);
    const std::string grande = table_sonde(300000);
    // Below this size the last case would no longer reach the reading in two halves.
    ASSERT_GT(grande.size(), std::size_t{8} << 20);
    // depuis is the offset up to which texte is identical to debut. In the second case the last
    // 500 bytes are rows 4980 to 4999, 25 bytes each with their value missing. Rows 4990 to 4999
    // are put back, so the table ends up ten rows shorter.
    const struct {
        const char* nom;
        std::string texte;
        std::size_t depuis;
    } cas[] = {
        {"rows added", debut + table_sonde(3000, 5000), debut.size()},
        {"the end written again", debut.substr(0, debut.size() - 500) + table_sonde(10, 4990),
         debut.size() - 500},
        {"a row in the middle",
         debut.substr(0, 100000) + "2020-06-01 00:00:00\t1\t2\r\n" + debut.substr(100000), 100000},
        {"the title again", "Timestamp\tDOCeq\r\n2021-01-01 00:00:00\t4\r\n", 0},
        // Over 8 MB a table is read in two halves at once; read again from
        // its first row, it is read in one.
        {"a table read in two halves", grande, grande.find('\n') + 1},
    };
    for (const auto& c : cas) {
        Donnees suivie;
        suivie.charge(debut, '.');
        suivie.suite(c.texte, c.depuis);
        // Opened on column 1 alone, followed, then column 0 read; or told
        // nothing of the change before column 0 is read.
        Donnees partielle;
        partielle.charge(debut, '.', {false, true});
        partielle.suite(c.texte, c.depuis);
        partielle.lit_colonne(c.texte, 0);
        // Asking for column 0 alone must bring the whole object up to the new text, as its titles,
        // row count and column 1 are compared too.
        Donnees pas_prevenue;
        pas_prevenue.charge(debut, '.', {false, true});
        pas_prevenue.lit_colonne(c.texte, 0);
        Donnees relue;
        relue.charge(c.texte, '.');
        for (const Donnees* d : {&suivie, &partielle, &pas_prevenue}) {
            // Titles and row counts are checked first and stop the test, since the columns are
            // then walked by the new table's titles, which can be fewer than before.
            ASSERT_EQ(d->intitules(), relue.intitules()) << c.nom;
            ASSERT_EQ(d->nb_lignes(), relue.nb_lignes()) << c.nom;
            // 100 pixel columns force many rows into each one. 10000 are more than the rows of the
            // small tables.
            for (std::size_t col = 0; col < relue.intitules().size(); ++col)
                for (const int largeur : {100, 10000})
                    EXPECT_EQ(en_paires(d->decime(col, relue.debut(), relue.fin(), largeur)),
                              en_paires(relue.decime(col, relue.debut(), relue.fin(), largeur)))
                        << c.nom << " " << col << " " << largeur;
        }
    }
}
