// The builder that goes on with appended lines, against whole builds of the
// same text, and both against a plain model of the table rules.
#include "colonnes.h"
#include "tableau.h"
#include "texte.h"
#include "util.h"

#include "exemple_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace scan;

namespace {

Colonnes scan_applique() {
    Colonnes c;
    applique_scan(c);
    return c;
}

using Entrees = std::vector<std::pair<std::string, std::string>>;

// What a table shows, copied out of its lists.
struct Vu {
    Entrees entrees;
    int nb_dates = 0;
    std::string texte;
    bool operator==(const Vu&) const = default;
};

Vu vu(const Tableau& t) {
    Vu v{{}, t.nb_dates, t.texte};
    for (std::size_t i = 0; i < t.cles.size(); ++i)
        v.entrees.emplace_back(t.cles[i], t.lignes[i]);
    return v;
}

// The table rules read plainly, one text per row and a whole-row
// `remplace_champ` per value: slow on long rows, and easy to check.
struct SansCasse {
    static unsigned char plie(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
    }
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return plie(x) < plie(y); });
    }
};

Vu modele(const std::string& cumul, const Colonnes& c, char separateur) {
    std::map<std::string, std::string, SansCasse> table;
    table.emplace("0" + c.titre, "0" + c.titre);
    std::string intitules[3];
    int nb_dates = 0;
    texte::Lignes lignes(cumul);
    std::string_view vue;
    while (lignes.suivante(vue)) {
        const std::string ligne(vue.substr(0, texte::octets_debut(vue, longueur_max_ligne)));
        const std::string d = util::champ_n(ligne, 1, '\t');
        if (d == c.colonnes[1]) {
            for (int i = 0; i < 3; ++i)
                intitules[i] = util::champ_n(ligne, i + 2, '\t');
            continue;
        }
        auto it = table.find(d);
        if (it == table.end()) {
            if (d.empty() || d.find("Timestamp") != d.npos || d[0] != '2') continue;
            it = table.emplace(d, d + "__________").first;
            ++nb_dates;
        }
        for (int i = 0; i < 3; ++i)
            util::remplace_champ(util::champ_n(ligne, i + 2, '\t'), it->second, '_',
                                 num_colonne(c, intitules[i]));
    }
    Vu v{{}, nb_dates, {}};
    for (const auto& [cle, rang] : table) {
        v.entrees.emplace_back(cle, rang);
        std::string l = rang;
        if (v.entrees.size() == 1)
            l.erase(0, l.empty() ? 0 : 1);
        else if (!l.starts_with('2'))
            continue;
        util::remplace_car('_', '\t', l);
        if (separateur == ',') util::remplace_car('.', ',', l);
        v.texte += l + "\r\n";
    }
    return v;
}

// xorshift: the same cumuls on every run.
struct Alea {
    std::uint64_t x;
    std::uint32_t operator()(std::uint32_t n) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<std::uint32_t>(x % n);
    }
    template <class T> const T& choix(const std::vector<T>& v) {
        return v[(*this)(static_cast<std::uint32_t>(v.size()))];
    }
};

// A cumul of every kind of line the rules tell apart: blocks over dates
// met again, in and out of order, in another letter case; headings in and
// out of the column set, "Timestamp" among them, too few of them; values
// and dates holding "_" or "."; empty, blank and stray lines; lines past
// 4096 characters; lines ending with a lone CR; the title's own key.
std::string cumul_varie(std::uint64_t graine, int nb_lignes) {
    Alea a{graine * 0x9E3779B97F4A7C15u + 1};
    std::vector<std::string> dates;
    for (int i = 0; i < 12; ++i)
        dates.push_back("2021-03-04T10:" + std::to_string(10 + i * 3));
    const std::vector<std::string> autres_dates = {
        "2021_03_04 x",
        "2021.03.04 10:00",
        "2021_a_b_c_d_e_f_g_h_i_j_k_l",
        "04/03/2021 10:00",
        "2 Timestamp",
        " 2021-01-01 ",
        "2021-03-04t10:13",
        "0timestamp_turbidity_doceq_no3eq_toceq_uv254f_uv254t_temperature_voltage_device "
        "rotation_device tilt"};
    const std::vector<std::string> intitules = {
        "Turbidity",   "DOCeq",   "NO3eq",           "TOCeq",       "UV254f", "UV254t",
        "Temperature", "Voltage", "Device Rotation", "Device Tilt", "pH",     "Timestamp",
        " Voltage",    ""};
    const std::vector<std::string> valeurs = {"1.52",  "3.1",   "12.4", "",   " ",   "a_b", "_",
                                              "x_y_z", "0.5\r", "9",    "__", "1,5", "é"};
    std::string c;
    int prochaine = 0; // dates come mostly in order, sometimes far back
    for (int i = 0; i < nb_lignes; ++i) {
        const std::uint32_t genre = a(100);
        std::string l;
        if (genre < 8) {
            l = a(10) == 0 ? "timestamp" : "Timestamp";
            const std::uint32_t n = a(4) + 1;
            for (std::uint32_t k = 0; k < n; ++k)
                l += (a(6) == 0 ? "\t\t" : "\t") + a.choix(intitules);
        } else if (genre < 12) {
            l = a.choix(std::vector<std::string>{"", " \t ", "Campagne de mesures", "\t\t"});
        } else {
            std::string d;
            if (genre < 20)
                d = a.choix(autres_dates);
            else if (genre < 30)
                d = a.choix(dates);
            else
                d = "2021-03-05 " + std::to_string(1000 + (a(8) == 0 ? a(400) : prochaine++));
            if (a(5) == 0) d[std::min<std::size_t>(d.size() - 1, 11)] ^= 0x20; // another case
            l = d;
            const std::uint32_t n = a(5);
            for (std::uint32_t k = 0; k < n; ++k)
                l += (a(8) == 0 ? "\t\t" : "\t") + a.choix(valeurs);
            if (a(60) == 0) {
                // Past 4096 characters, with a two-byte one across the limit.
                std::string longue(4090 - std::min<std::size_t>(l.size(), 4000), 'v');
                longue += "_éé";
                l += "\t" + longue + std::string(a(50), 'w') + "\tfin";
            }
        }
        if (a(15) == 0) l += "\r";
        c += l;
        if (i + 1 < nb_lignes || a(2) == 0) c += "\r\n";
    }
    return c;
}

// Where a copy's text may begin: after a CR LF, or at a CR LF that ends a
// line (the program puts one before a copy when the last line is not empty).
std::vector<std::size_t> debuts_possibles(const std::string& c) {
    std::vector<std::size_t> r;
    for (std::size_t p = c.find("\r\n"); p != c.npos; p = c.find("\r\n", p + 1)) {
        r.push_back(p);
        r.push_back(p + 2);
    }
    return r;
}

// Reads `c` in pieces cut at `coupes` (sorted), checking the table after each
// piece against a whole build of the text read so far. Keeps some of the
// tables along the way, as a window keeps the last one while the next lines
// are read, and checks at the end that they still show what they showed.
void verifie_coupes(const std::string& c, const Colonnes& col, std::vector<std::size_t> coupes,
                    char separateur) {
    coupes.push_back(c.size());
    Constructeur k(col);
    std::vector<std::pair<Tableau, Vu>> gardes;
    std::string tampon;  // the text of a table let go, whose room the next may take
    std::string dernier; // the whole text of the last table made
    std::size_t lu = 0;
    for (std::size_t i = 0; i < coupes.size(); ++i) {
        const std::size_t fin = coupes[i];
        SCOPED_TRACE("coupe " + std::to_string(lu) + " -> " + std::to_string(fin));
        ASSERT_TRUE(k.lit(std::string_view(c).substr(lu, fin - lu)));
        lu = fin;
        ASSERT_EQ(k.octets_lus(), lu);
        const bool tableau_ici = i + 1 == coupes.size() || i % 3 != 1; // not after every piece
        if (!tableau_ici) continue;
        // Every other table gives only its text's end, which must complete
        // the last text made into the whole one.
        const bool suite = i % 2 == 0;
        Tableau t =
            suite ? k.suite_du_tableau(separateur) : k.tableau(separateur, std::move(tampon));
        if (suite) {
            ASSERT_LE(t.texte_depuis, dernier.size());
            dernier.resize(t.texte_depuis);
            dernier += t.texte;
            t.texte = dernier;
        } else {
            dernier = t.texte;
        }
        const Vu v = vu(t);
        ASSERT_EQ(v, vu(construit_tableau(c.substr(0, fin), col, separateur)));
        if (i % 4 == 0)
            gardes.emplace_back(std::move(t), v);
        else
            tampon = std::move(t.texte);
    }
    for (const auto& [t, v] : gardes)
        ASSERT_EQ(vu(t), v);
}

} // namespace

// The plain model agrees with the builder on varied cumuls, so that the
// comparisons below compare with the rules and not only with another build.
TEST(Constructeur, ModeleEtConstructionEntiere) {
    const Colonnes c = scan_applique();
    for (std::uint64_t graine = 1; graine <= 40; ++graine) {
        SCOPED_TRACE(graine);
        const std::string cumul = cumul_varie(graine, 400);
        for (const char sep : {'.', ','})
            ASSERT_EQ(vu(construit_tableau(cumul, c, sep)), modele(cumul, c, sep));
    }
    const std::string campagne = cumul_campagne;
    EXPECT_EQ(vu(construit_tableau(campagne, c, ',')), modele(campagne, c, ','));
    // Before the set is applied every heading is empty, and so is the title.
    EXPECT_EQ(vu(construit_tableau(cumul_varie(3, 300), Colonnes{}, '.')),
              modele(cumul_varie(3, 300), Colonnes{}, '.'));
}

TEST(Constructeur, SuitesCoupeesAuHasard) {
    const Colonnes c = scan_applique();
    for (std::uint64_t graine = 1; graine <= 30; ++graine) {
        SCOPED_TRACE(graine);
        const std::string cumul = cumul_varie(graine, 300);
        const std::vector<std::size_t> debuts = debuts_possibles(cumul);
        Alea a{graine + 77};
        std::vector<std::size_t> coupes;
        const std::uint32_t nb = 1 + a(graine % 3 == 0 ? 60 : 8);
        for (std::uint32_t i = 0; i < nb && !debuts.empty(); ++i)
            coupes.push_back(a.choix(debuts));
        if (graine % 5 == 0) coupes.push_back(0); // an empty first piece
        std::sort(coupes.begin(), coupes.end());
        verifie_coupes(cumul, c, coupes, graine % 2 ? '.' : ',');
    }
}

// The campaign example read line by line, and as a copy at a time.
TEST(Constructeur, ExempleLigneParLigne) {
    const Colonnes c = scan_applique();
    verifie_coupes(cumul_campagne, c, debuts_possibles(cumul_campagne), ',');
    std::vector<std::size_t> apres_saut;
    for (std::size_t p = cumul_campagne.find("\r\n"); p != std::string::npos;
         p = cumul_campagne.find("\r\n", p + 1))
        apres_saut.push_back(p + 2);
    verifie_coupes(cumul_campagne, c, apres_saut, '.');
}

// A piece that does not begin at a line start is refused and nothing of it
// is read: the line it continues was already taken as it stood.
TEST(Constructeur, SuiteAuMilieuDUneLigne) {
    const Colonnes c = scan_applique();
    const std::string en_tete = "Timestamp\tTurbidity\r\n";
    const std::pair<std::string, std::string> cas[] = {
        {en_tete + "2021-01-01\t1", "2\r\n2021-01-02\t3"},
        {en_tete + "2021-01-01\t1\r", "\n2021-01-02\t3"}, // between CR and LF
    };
    for (const auto& [debut, suite] : cas) {
        SCOPED_TRACE(debut);
        Constructeur k(c);
        ASSERT_TRUE(k.lit(debut));
        EXPECT_FALSE(k.lit(suite));
        EXPECT_EQ(k.octets_lus(), debut.size());
        EXPECT_EQ(vu(k.tableau('.')), vu(construit_tableau(debut, c, '.')));
        // The program's own next copy: a CR LF, then the copied text.
        const std::string copie = "\r\n2021-01-02\t3";
        ASSERT_TRUE(k.lit(copie));
        EXPECT_EQ(vu(k.tableau('.')), vu(construit_tableau(debut + copie, c, '.')));
    }
}

// Cases the fixtures of the whole build know, each read in two pieces at
// every line start.
TEST(Constructeur, CasEnDeuxMorceaux) {
    const Colonnes c = scan_applique();
    const std::string cumul = cumul_varie(99, 120);
    const std::vector<std::size_t> debuts = debuts_possibles(cumul);
    for (const std::size_t p : debuts) {
        SCOPED_TRACE(p);
        verifie_coupes(cumul, c, {p}, '.');
    }
}

namespace {

// One date met on every line, each value holding "_": every line pushes
// fields further along the row, which grows by a few bytes a line.
std::string meme_date_valeurs_a_tiret(int nb_lignes, const std::string& en_tete) {
    std::string c = en_tete;
    for (int i = 0; i < nb_lignes; ++i)
        c += "2021-01-01 00:00:00\ta_" + std::to_string(i % 10) + "\tb_c\t_\r\n";
    return c;
}

} // namespace

// A row that grows with every line costs each line only what it changes: the
// bytes written to rows grow as the lines, not as their square.
TEST(Constructeur, LigneQuiAllongeUneLongueRangee) {
    const Colonnes c = scan_applique();
    for (const std::string en_tete : {"Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n",
                                      "Timestamp\tDevice Tilt\tVoltage\tTimestamp\r\n",
                                      "Timestamp\tDevice Rotation\tDevice Tilt\tpH\r\n"}) {
        SCOPED_TRACE(en_tete);
        const std::string petit = meme_date_valeurs_a_tiret(300, en_tete);
        EXPECT_EQ(vu(construit_tableau(petit, c, '.')), modele(petit, c, '.'));
        std::uint64_t ecrits[2];
        for (const int i : {0, 1}) {
            Constructeur k(c);
            ASSERT_TRUE(k.lit(meme_date_valeurs_a_tiret(i == 0 ? 2000 : 8000, en_tete)));
            ecrits[i] = k.octets_ecrits();
        }
        // Four times the lines: four times the bytes (sixteen if each line
        // wrote the whole row again).
        EXPECT_LT(ecrits[1], 5 * ecrits[0]);
        // Read in pieces, with a table after each, the result is the same.
        const std::vector<std::size_t> debuts = debuts_possibles(petit);
        std::vector<std::size_t> coupes;
        for (std::size_t i = 0; i < debuts.size(); i += 37)
            coupes.push_back(debuts[i]);
        verifie_coupes(petit, c, coupes, ',');
    }
}

// The long row is written out whole for every table, a little longer each
// time, while the window still shows the previous table. Its earlier copies
// come back for use once their tables are gone: the store holds a couple of
// copies at each size the row went through, a few rows' worth in all, not one
// copy for each of the hundred tables (some fifty rows' worth).
TEST(Constructeur, LongueRangeeRepubliee) {
    const Colonnes c = scan_applique();
    const std::string cumul = meme_date_valeurs_a_tiret(4000, "Timestamp\tTurbidity\tDOCeq\r\n");
    const std::vector<std::size_t> debuts = debuts_possibles(cumul);
    Constructeur k(c);
    Tableau montre;
    std::size_t lu = 0;
    for (std::size_t i = 1; i < debuts.size(); i += 41) { // after or before a CR LF
        const std::size_t fin = debuts[i];
        ASSERT_TRUE(k.lit(std::string_view(cumul).substr(lu, fin - lu)));
        lu = fin;
        montre = k.tableau('.', std::move(montre.texte));
    }
    ASSERT_TRUE(k.lit(std::string_view(cumul).substr(lu)));
    montre = k.tableau('.');
    EXPECT_EQ(vu(montre), vu(construit_tableau(cumul, c, '.')));
    const std::size_t rangee = montre.lignes[1].size();
    EXPECT_GT(rangee, 10000u);
    EXPECT_LT(k.octets_magasin(), 12 * rangee);
}

// A copy of later dates writes their lines only; one that changes an old row
// writes from that row's line on; another decimal separator, everything.
TEST(Constructeur, LaSuiteDuTexteCommenceALaPremiereLigneChangee) {
    const Colonnes c = scan_applique();
    Constructeur k(c);
    const std::string bloc1 = "Timestamp\tTurbidity\r\n2021-01-01 10:00\t1.5\r\n"
                              "2021-01-01 10:01\t1.6\r\n2021-01-01 10:02\t1.7\r\n";
    ASSERT_TRUE(k.lit(bloc1));
    const std::string texte1 = k.tableau('.').texte;
    const std::string bloc2 = "Timestamp\tTurbidity\r\n2021-01-01 10:03\t1.8\r\n";
    ASSERT_TRUE(k.lit(bloc2));
    const Tableau t2 = k.suite_du_tableau('.');
    EXPECT_EQ(t2.texte_depuis, texte1.size());
    EXPECT_EQ(t2.texte, "2021-01-01 10:03\t1.8\t\t\t\t\t\t\t\t\t\r\n");
    const std::string texte2 = texte1 + t2.texte;

    // The second date gets a value: its line and the ones after it.
    ASSERT_TRUE(k.lit("Timestamp\tDOCeq\r\n2021-01-01 10:01\t9\r\n"));
    const Tableau t3 = k.suite_du_tableau('.');
    EXPECT_EQ(t3.texte_depuis, texte2.find("2021-01-01 10:01"));
    EXPECT_EQ(
        texte2.substr(0, t3.texte_depuis) + t3.texte,
        construit_tableau(bloc1 + bloc2 + "Timestamp\tDOCeq\r\n2021-01-01 10:01\t9\r\n", c, '.')
            .texte);

    // A date before the others comes in at its place.
    ASSERT_TRUE(k.lit("Timestamp\tTurbidity\r\n2021-01-01 09:59\t1\r\n"));
    const std::size_t titre = texte1.find("\r\n") + 2;
    EXPECT_EQ(k.suite_du_tableau('.').texte_depuis, titre);

    // Nothing new: nothing to write.
    EXPECT_TRUE(k.suite_du_tableau('.').texte.empty());
    // Values the rows hold already (a block copied again, the table taken
    // back into the cumul) change nothing: no line to write, no row moved.
    const std::size_t magasin = k.octets_magasin();
    ASSERT_TRUE(k.lit(bloc1));
    ASSERT_TRUE(k.lit("Timestamp\tDOCeq\tTurbidity\r\n2021-01-01 10:01\t9\t1.6\r\n"));
    const Tableau t4 = k.suite_du_tableau('.');
    EXPECT_TRUE(t4.texte.empty());
    EXPECT_EQ(k.octets_magasin(), magasin);
    // Another decimal separator rewrites every line.
    EXPECT_EQ(k.suite_du_tableau(',').texte_depuis, 0u);
}
