/*
 * Checks the passage from tab-separated measurement text to a sorted table, first on the column
 * set alone, then on whole builds, then on the list type that holds texts. Each table test applies
 * the set, passes it with a cumul and a decimal separator to `construit_tableau`, and compares the
 * rows, the count of dates or the final text. Rows are kept as fields joined by "_" under a date
 * key, and the final text is made from them with tabs. The title is itself a row, at index 0, so
 * dates start at index 1 but are counted without it.
 */
#include "colonnes.h"
#include "tableau.h"
#include "texte.h"

#include "exemple_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace scan;

namespace {

// The title as a row holds it. Its entry has "0" in front, which sorts before the "2" that dates
// start with and so keeps the title first.
const std::string titre =
    "Timestamp_Turbidity_DOCeq_NO3eq_TOCeq_UV254f_UV254t_Temperature_Voltage_Device "
    "Rotation_Device Tilt";
// The same title in the table text: tabs for "_", and the leading "0" of the entry dropped.
const std::string ligne_titre =
    "Timestamp\tTurbidity\tDOCeq\tNO3eq\tTOCeq\tUV254f\tUV254t\tTemperature\tVoltage\tDevice "
    "Rotation\tDevice Tilt\r\n";

Colonnes scan_applique() {
    Colonnes c;
    applique_scan(c);
    return c;
}

using Entrees = std::vector<std::pair<std::string, std::string>>;

// The map as the two lists show it.
Entrees entrees(const Tableau& t) {
    Entrees r;
    // The two lists run in parallel: index i gives a key in one and its row in the other, the key
    // keeping its own text even when the row's first field differs.
    for (std::size_t i = 0; i < t.cles.size(); ++i)
        r.emplace_back(t.cles[i], t.lignes[i]);
    return r;
}

} // namespace

TEST(Colonnes, VidesAvantLeJeuScan) {
    const Colonnes c;
    for (const std::string& h : c.colonnes)
        EXPECT_EQ(h, "");
    EXPECT_EQ(c.titre, "");
    // Every heading is empty here, yet an empty name must still give 0 and not match one of them.
    EXPECT_EQ(num_colonne(c, ""), 0);
    EXPECT_EQ(num_colonne(c, "Timestamp"), 0);
}

TEST(Colonnes, JeuScan) {
    Colonnes c = scan_applique();
    EXPECT_EQ(c.colonnes[1], "Timestamp");
    EXPECT_EQ(c.colonnes[10], "Device Rotation");
    EXPECT_EQ(c.colonnes[11], "Device Tilt");
    EXPECT_EQ(c.titre, titre);
    // Applying the set a second time must leave the same title, not one with the headings added
    // twice.
    applique_scan(c);
    EXPECT_EQ(c.titre, titre);
    EXPECT_EQ(c.colonnes[11], "Device Tilt");
}

// Columns count from 1, and 0 means no such column. The match is exact: another letter case or a
// space at either end gives 0.
TEST(Colonnes, NumColonne) {
    const Colonnes c = scan_applique();
    const std::vector<std::pair<std::string, int>> cas = {
        {"Timestamp", 1},        {"Turbidity", 2},    {"UV254t", 7},
        {"Device Tilt", 11},     {"device tilt", 0},  {" Voltage", 0},
        {"Voltage ", 0},         {"Conductivity", 0}, {"", 0},
        {"Device Rotation", 10}, {"Timestamp_", 0},
    };
    for (const auto& [intitule, k] : cas)
        EXPECT_EQ(num_colonne(c, intitule), k) << intitule;
}

TEST(Tableau, ExempleDeCampagne) {
    const std::string& cumul = cumul_campagne;
    // A row is the date and ten "_", so eleven fields, empty ones included. At 10:15, four "_"
    // after 12.6 skip fields 5 to 7 and put 11.8 in field 8, Temperature; 12.9 follows in Voltage,
    // field 10 stays empty and 0.4 is Device Tilt.
    const Entrees attendues = {
        {"0" + titre, "0" + titre},
        {"2021-03-04 10:00:00", "2021-03-04 10:00:00_1.52_3.10_12.4_______"},
        {"2021-03-04 10:15:00", "2021-03-04 10:15:00_1.61_3.05_12.6____11.8_12.9__0.4"},
        {"2021-03-04 10:30:00", "2021-03-04 10:30:00_______11.9_12.8__0.5"},
    };
    const std::string lignes_point =
        "2021-03-04 10:00:00\t1.52\t3.10\t12.4\t\t\t\t\t\t\t\r\n"
        "2021-03-04 10:15:00\t1.61\t3.05\t12.6\t\t\t\t11.8\t12.9\t\t0.4\r\n"
        "2021-03-04 10:30:00\t\t\t\t\t\t\t11.9\t12.8\t\t0.5\r\n";
    const std::string lignes_virgule =
        "2021-03-04 10:00:00\t1,52\t3,10\t12,4\t\t\t\t\t\t\t\r\n"
        "2021-03-04 10:15:00\t1,61\t3,05\t12,6\t\t\t\t11,8\t12,9\t\t0,4\r\n"
        "2021-03-04 10:30:00\t\t\t\t\t\t\t11,9\t12,8\t\t0,5\r\n";
    const Colonnes c = scan_applique();
    for (const auto& [sep, lignes] : {std::pair{'.', lignes_point}, {',', lignes_virgule}}) {
        SCOPED_TRACE(sep);
        const Tableau t = construit_tableau(cumul, c, sep);
        // The rows expected are the same for both separators: a decimal comma is put in the text
        // only, and the rows keep their points.
        EXPECT_EQ(entrees(t), attendues);
        EXPECT_EQ(t.nb_dates, 3);
        EXPECT_EQ(t.texte, ligne_titre + lignes);
    }
}

namespace {

const std::string en_tete = "Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n";

// Ten tabs after a date make a row with no value, since the table has eleven columns.
std::string tabs(int n) {
    return std::string(n, '\t');
}

struct Cas {
    const char* nom;
    std::string cumul;
    int nb_dates;
    // Keys and rows in their final order, which need not be the order of the lines in `cumul`.
    Entrees dates;      // after the title entry
    std::string lignes; // the table text after the title line
    char separateur = '.';
};

// "é" in the users' texts' encoding: two bytes in UTF-8, one in a code page.
const std::string longue_valeur = std::string(4080, 'x') + (texte::utf8 ? "\xC3\xA9" : "\xE9");

// A run of tabs is one separator: in "champ 3 vide", 12.4 lands under DOCeq, not NO3eq. Values
// missing at a line's end clear their columns, and when two headings name one column the last
// value wins. A "_" inside a date or value splits it into more fields of the row. A row whose
// first field no longer starts with "2" stays in the lists and the count but is left out of the
// text. The long line has 15 characters before its value, so 4080 "x" and "é" end exactly at
// character 4096 and "yyy" is cut.
const std::vector<Cas> cas_tableau = {
    {"cumul vide", "", 0, {}, ""},
    {"aucune ligne utile", "Campagne\r\n\r\n \t \r\n" + en_tete + "timestamp\t1\r\n", 0, {}, ""},
    {"données avant le premier en-tête",
     "2021-01-01 00:00\t1\t2\t3\r\n" + en_tete + "2021-01-01 00:15\t4\t5\t6\r\n",
     2,
     {{"2021-01-01 00:00", "2021-01-01 00:00__________"},
      {"2021-01-01 00:15", "2021-01-01 00:15_4_5_6_______"}},
     "2021-01-01 00:00" + tabs(10) + "\r\n2021-01-01 00:15\t4\t5\t6" + tabs(7) + "\r\n"},
    {"en-têtes hors du jeu",
     "Timestamp\tpH\tConductivity\tO2\r\n2021-01-01\t7\t300\t9\r\n",
     1,
     {{"2021-01-01", "2021-01-01__________"}},
     "2021-01-01" + tabs(10) + "\r\n"},
    {"même date dans deux blocs, valeur vide qui efface",
     en_tete +
         "2021-01-01\t1\t2\t3\r\nTimestamp\tNO3eq\tTemperature\tTurbidity\r\n2021-01-01\t4\t5\r\n",
     1,
     {{"2021-01-01", "2021-01-01__2_4____5___"}},
     "2021-01-01\t\t2\t4\t\t\t\t5\t\t\t\r\n"},
    {"deux en-têtes pour une colonne",
     "Timestamp\tVoltage\tVoltage\tDOCeq\r\n2021-01-01\t1\t2\t3\r\n",
     1,
     {{"2021-01-01", "2021-01-01__3______2__"}},
     "2021-01-01\t\t3" + tabs(6) + "2\t\t\r\n"},
    {"champ 3 vide",
     en_tete + "2021-01-01\t1.52\t\t12.4\r\n",
     1,
     {{"2021-01-01", "2021-01-01_1.52_12.4________"}},
     "2021-01-01\t1.52\t12.4" + tabs(8) + "\r\n"},
    {"timestamp en minuscules",
     en_tete + "timestamp\tTemperature\tVoltage\tDevice Tilt\r\n2021-01-01\t1\t2\t3\r\n",
     1,
     {{"2021-01-01", "2021-01-01_1_2_3_______"}},
     "2021-01-01\t1\t2\t3" + tabs(7) + "\r\n"},
    {"2 Timestamp", en_tete + "2 Timestamp\t1\t2\t3\r\n", 0, {}, ""},
    {"date jour d'abord", en_tete + "04/03/2021 10:00\t1\t2\t3\r\n", 0, {}, ""},
    {"casse d'une date connue",
     en_tete + "2021-03-04T10:00\t1\t2\t3\r\nTimestamp\tVoltage\r\n2021-03-04t10:00\t9\r\n",
     1,
     {{"2021-03-04T10:00", "2021-03-04T10:00_1_2_3_____9__"}},
     "2021-03-04T10:00\t1\t2\t3" + tabs(5) + "9\t\t\r\n"},
    {"virgule décimale dans une date",
     en_tete + "2021.03.04 10:00\t1.5\r\n",
     1,
     {{"2021.03.04 10:00", "2021.03.04 10:00_1.5_________"}},
     "2021,03,04 10:00\t1,5" + tabs(9) + "\r\n",
     ','},
    {"_ dans une date",
     en_tete + "2021_03_04\t1\t2\t3\r\n",
     1,
     {{"2021_03_04", "2021_1_2_3_________"}},
     "2021\t1\t2\t3" + tabs(9) + "\r\n"},
    {"_ dans une valeur",
     "Timestamp\tDevice Tilt\r\n2021-01-01\ta_b\r\n",
     1,
     {{"2021-01-01", "2021-01-01__________a_b"}},
     "2021-01-01" + tabs(10) + "a\tb\r\n"},
    {"Timestamp en champ 2: la valeur remplace la date",
     "Timestamp\tTimestamp\tDOCeq\r\n2021-01-01\t2021-01-02\t5\r\n2021-01-03\tX\t6\r\n",
     2,
     {{"2021-01-01", "2021-01-02__5________"}, {"2021-01-03", "X__6________"}},
     "2021-01-02\t\t5" + tabs(8) + "\r\n"},
    {"Timestamp en champ 2: la clé reste",
     "Timestamp\tTimestamp\tDOCeq\r\n2021-01-03\tX\t6\r\n2021-01-03\t2021-01-05\r\n",
     1,
     {{"2021-01-03", "2021-01-05__________"}},
     "2021-01-05" + tabs(10) + "\r\n"},
    {"lignes de plus de 4096 caractères",
     en_tete + "2021-01-01\t1\t2\t" + longue_valeur + "yyy\r\n" + std::string(4096, ' ') +
         "2021-01-02\t1\r\n",
     1,
     {{"2021-01-01", "2021-01-01_1_2_" + longue_valeur + "_______"}},
     "2021-01-01\t1\t2\t" + longue_valeur + tabs(7) + "\r\n"},
    {"ordre alphabétique sans la casse",
     en_tete + "2021-03-04 10:30\t1\r\n2021-03-04 10:00\t2\r\n2021B\t3\r\n2021a\t4\r\n"
               "2021-03-04 10:15\t5\r\n",
     5,
     {{"2021-03-04 10:00", "2021-03-04 10:00_2_________"},
      {"2021-03-04 10:15", "2021-03-04 10:15_5_________"},
      {"2021-03-04 10:30", "2021-03-04 10:30_1_________"},
      {"2021a", "2021a_4_________"},
      {"2021B", "2021B_3_________"}},
     "2021-03-04 10:00\t2" + tabs(9) + "\r\n2021-03-04 10:15\t5" + tabs(9) +
         "\r\n2021-03-04 10:30\t1" + tabs(9) + "\r\n2021a\t4" + tabs(9) + "\r\n2021B\t3" + tabs(9) +
         "\r\n"},
};

} // namespace

TEST(Tableau, CasParticuliers) {
    const Colonnes c = scan_applique();
    for (const Cas& k : cas_tableau) {
        SCOPED_TRACE(k.nom);
        const Tableau t = construit_tableau(k.cumul, c, k.separateur);
        // Even an empty cumul gives the title entry, so it is added here and not repeated in each
        // case.
        Entrees attendues = {{"0" + titre, "0" + titre}};
        attendues.insert(attendues.end(), k.dates.begin(), k.dates.end());
        EXPECT_EQ(entrees(t), attendues);
        EXPECT_EQ(t.nb_dates, k.nb_dates);
        EXPECT_EQ(t.texte, ligne_titre + k.lignes);
    }
}

// The title entry is in the map like the dates: a line whose field 1 equals
// its key, letter case aside, is a known key and fills the title row.
TEST(Tableau, LigneSurLaCleDuTitre) {
    std::string cle = "0" + titre;
    // Turns the capitals of "DOCeq" and "Device" into small letters, so the key matches only if
    // case is ignored.
    std::transform(cle.begin(), cle.end(), cle.begin(), [](char c) { return c == 'D' ? 'd' : c; });
    const Tableau t =
        construit_tableau(en_tete + cle + "\tX\r\n2021-01-01\t1\r\n", scan_applique(), '.');
    // The title's line was taken as a known key and adds nothing to the count; only 2021-01-01
    // does.
    EXPECT_EQ(t.nb_dates, 1);
    ASSERT_EQ(t.lignes.size(), 2u);
    // The key keeps its first spelling, not the one of the line that matched it.
    EXPECT_EQ(t.cles[0], "0" + titre);
    // The line's missing fields 3 and 4 are empty values: they clear two headings.
    EXPECT_EQ(t.lignes[0],
              "0Timestamp_X___TOCeq_UV254f_UV254t_Temperature_Voltage_Device Rotation_Device Tilt");
    EXPECT_TRUE(t.texte.starts_with("Timestamp\tX\t\t\tTOCeq\t"));
}

// Enough dates, coming out of order, that the key index grows many times and
// the final order has to merge late dates among the others.
TEST(Tableau, BeaucoupDeDatesDansLeDesordre) {
    constexpr int n = 5000;
    const auto date = [](int k) {
        char d[16];
        // Five digits with leading zeros make alphabetical order the same as numeric order, which
        // the final loop relies on.
        std::snprintf(d, sizeof d, "2021-%05d", k);
        return std::string(d);
    };
    std::string cumul = en_tete;
    for (int i = 0; i < n; ++i) {
        // 7919 and 5000 share no factor, so each k below n comes exactly once, out of order: 0,
        // 2919, 838 and so on.
        const int k = i * 7919 % n;
        cumul += date(k) + "\t" + std::to_string(k) + "\r\n";
    }
    cumul += "Timestamp\tVoltage\r\n";
    // The second block meets the same dates from last to first. It must find each one again and
    // fill Voltage without adding a date or losing Turbidity, as its line names no other column.
    for (int k = n - 1; k >= 0; --k)
        cumul += date(k) + "\t" + std::to_string(k) + "\r\n";
    const Tableau t = construit_tableau(cumul, scan_applique(), '.');
    ASSERT_EQ(t.nb_dates, n);
    ASSERT_EQ(t.cles.size(), n + 1u);
    for (int k = 0; k < n; ++k) {
        const std::string v = std::to_string(k);
        ASSERT_EQ(t.cles[k + 1], date(k));
        // Seven "_" lead from Turbidity, field 2, to Voltage, field 9; the last two stand for the
        // empty device columns.
        ASSERT_EQ(t.lignes[k + 1], date(k) + "_" + v + "_______" + v + "__");
    }
}

// Each block is copied twice, under two sets of headings: every row grows
// when its second block comes, and the rows of the next block take the
// places the grown rows left.
TEST(Tableau, BlocsCopiesDeuxFois) {
    std::string cumul;
    // Adding 10000 keeps every number at five digits, so row k + 1 is date k.
    const auto date = [](int k) { return "2021-01-01 " + std::to_string(10000 + k); };
    for (int bloc = 0; bloc < 30; ++bloc)
        for (const char* en_tete_bloc : {"Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n",
                                         "Timestamp\tTemperature\tVoltage\tDevice Tilt\r\n"}) {
            cumul += en_tete_bloc;
            for (int k = bloc * 100; k < bloc * 100 + 100; ++k) {
                // The values differ for all 3000 dates and vary in length, so a row written over
                // another's place would show: k = 300 gives 11100 % 10007 = 1093.
                const std::string v = std::to_string(k * 37 % 10007);
                cumul += date(k) + "\t" + v + "\t" + v + "\t" + v + "\r\n";
            }
        }
    const Tableau t = construit_tableau(cumul, scan_applique(), '.');
    ASSERT_EQ(t.nb_dates, 3000);
    for (int k = 0; k < 3000; ++k) {
        const std::string v = std::to_string(k * 37 % 10007);
        ASSERT_EQ(t.lignes[k + 1],
                  date(k) + "_" + v + "_" + v + "_" + v + "____" + v + "_" + v + "__" + v);
    }
}

// The store grows many times over while the texts go in; the list still
// finds them, and a copy keeps them after the original is gone.
TEST(Liste, LesCopiesPartagentLesTextes) {
    std::vector<std::string> textes;
    // Lengths run from 0 to 996, so empty texts are among them.
    for (int i = 0; i < 3000; ++i)
        textes.push_back(std::string(i % 997, static_cast<char>('a' + i % 26)));
    // One text too long for the packed places.
    textes.push_back(std::string((std::size_t{1} << 24) + 5, 'z'));
    // Optional, so that the first list can be destroyed at a chosen point while its copy lives on.
    std::optional<Liste> a;
    {
        // This pointer goes at the end of the block; from then on only the list can keep the store
        // alive.
        const auto magasin = std::make_shared<Magasin>(16);
        a.emplace(magasin);
        for (const std::string& t : textes)
            a->ajoute(magasin->copie(t), t.size());
    }
    const Liste copie = *a;
    // The copy is now the only list left, so the comparison below reads texts that it alone must
    // keep alive.
    a.reset();
    // With both ends given for each side, a missing or extra text fails as well as a changed one.
    EXPECT_TRUE(std::equal(copie.begin(), copie.end(), textes.begin(), textes.end()));
}
