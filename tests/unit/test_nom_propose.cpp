/*
 * Pins down, on fixed inputs, the file name proposed from a prefix and a date, and the path of the
 * table's copy derived from the cumul's.
 */
#include "nom_propose.h"

#include <gtest/gtest.h>

using namespace core;

TEST(NomPropose, DateHeureEtPrefixe) {
    const DateHeure t{2021, 6, 1, 14, 5, 9};
    EXPECT_EQ(date_heure(t), "2021-06-01 14-05-09");
    // Year 987 gives "0987": the year is padded to four digits, like the other fields to two.
    EXPECT_EQ(date_heure({987, 12, 31, 0, 0, 0}), "0987-12-31 00-00-00");
    // A blank prefix leaves the date alone, without a leading space. Before a date, trailing
    // spaces shrink to one while leading ones stay.
    const std::tuple<const char*, bool, const char*> cas[] = {
        {"SCAN", true, "SCAN 2021-06-01 14-05-09"},
        {"", true, "2021-06-01 14-05-09"},
        {"   ", true, "2021-06-01 14-05-09"},
        {"SCAN", false, "SCAN"},
        {"", false, ""},
        {"  essai 1.2  ", true, "  essai 1.2 2021-06-01 14-05-09"},
    };
    for (const auto& [prefixe, date, attendu] : cas)
        EXPECT_EQ(nom_propose(prefixe, date, t), attendu) << '"' << prefixe << '"';
}

TEST(NomPropose, CopieDuTableauABCoteDeLaCopieDuCumul) {
    // Only a dot after the last separator starts an extension: "campagne.2021\bilan" has none and
    // just gains ".txt", while "bilan.csv" becomes "bilan_tab.txt".
    const std::tuple<const char*, const char*, char> cas[] = {
        {R"(D:\Mesures\SCAN 2021-06-01 14-05-09.txt)",
         R"(D:\Mesures\SCAN 2021-06-01 14-05-09_tab.txt)", '\\'},
        {R"(D:\Mesures\campagne.2021\SCAN.txt)", R"(D:\Mesures\campagne.2021\SCAN_tab.txt)", '\\'},
        {R"(D:\m\essai 1.2 2021-06-01 14-05-09.txt)",
         R"(D:\m\essai 1.2 2021-06-01 14-05-09_tab.txt)", '\\'},
        {R"(D:\m\bilan.csv)", R"(D:\m\bilan_tab.txt)", '\\'},
        {R"(D:\campagne.2021\bilan)", R"(D:\campagne.2021\bilan.txt)", '\\'},
        {"/mesures/campagne.2021/SCAN.txt", "/mesures/campagne.2021/SCAN_tab.txt", '/'},
        {"/mesures/campagne.2021/bilan", "/mesures/campagne.2021/bilan.txt", '/'},
    };
    for (const auto& [cumul, tableau, sep] : cas)
        EXPECT_EQ(chemin_copie_tableau(cumul, sep), tableau);
}
