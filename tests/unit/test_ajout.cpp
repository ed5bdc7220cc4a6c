// The cumul grows by appends: what a copy writes, and what a kill or a power
// loss in the middle of an append leaves after the next start.
#include "ajout.h"
#include "journal_ajout.h"
#include "noyau_en_dossier.h"
#include "tableau.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Ajout : public NoyauEnDossier {
protected:
    std::string cumul() const { return d.fichier("pp_cumul.txt"); }
};

// The core of one run of the program on a folder, in SCAN.
using Poste = NoyauSurDossier;

TEST_F(Ajout, UneCopieAjouteSonTexteSansReecrireLeFichier) {
    copie("A");
    const ino_t premier = inode(cumul());
    copie("B");
    copie("C\r\nsuite");
    EXPECT_EQ(d.lit("pp_cumul.txt"), "A\r\nB\r\nC\r\nsuite");
    EXPECT_EQ(inode(cumul()), premier) << "the same file, grown in place";
    EXPECT_EQ(d.lit("pp_cumul.txt.ajout"), "") << "its work done, the record is emptied";
}

// Copies of new dates add their lines to the table file; a copy that
// changes one of the last rows writes the file from that row on. Either way
// it is the table of the whole cumul.
TEST_F(Ajout, LeTableauGranditParLaFinAvecLesDatesNouvelles) {
    const std::string tableau = d.fichier("pp_tableau.txt");
    const auto attendu = [&] {
        return scan::construit_tableau(v.texte(core::Boite::cumul), n.colonnes,
                                       b.separateur_decimal())
            .texte;
    };
    copie("Timestamp\tTurbidity\r\n2021-01-01 10:00\t1.5\r\n2021-01-01 10:01\t1.6");
    const ino_t premier = inode(tableau);
    copie("Timestamp\tTurbidity\r\n2021-01-01 10:02\t1.7\r\n2021-01-01 10:03\t1.8");
    copie("Timestamp\tDOCeq\r\n2021-01-01 10:04\t3");
    EXPECT_EQ(d.lit("pp_tableau.txt"), attendu());
    EXPECT_EQ(v.texte(core::Boite::tableau), attendu());
    EXPECT_EQ(inode(tableau), premier) << "grown in place";

    copie("Timestamp\tDOCeq\r\n2021-01-01 10:01\t2");
    EXPECT_EQ(d.lit("pp_tableau.txt"), attendu());
    EXPECT_EQ(v.texte(core::Boite::tableau), attendu());
    EXPECT_EQ(inode(tableau), premier) << "written from the row that changed";
    EXPECT_TRUE(b.erreurs.empty());
}

// What makes the file no longer the box's beginning writes it whole, once,
// and the appends go on from there.
TEST(AjoutReecrit, ApresUnChangementLeFichierEstReecritEntier) {
    struct Cas {
        const char* nom;
        std::string fichier; // what another program leaves after the first copy
        std::string attendu;
    };
    const std::vector<Cas> cas = {
        {"LF breaks, mended on reading", "x\ny", "x\r\ny\r\nB\r\nC"},
        {"rewritten by another program", "autre", "autre\r\nB\r\nC"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        DossierTemp d;
        Poste p(d.chemin());
        p.copie("A");
        d.ecrit("pp_cumul.txt", c.fichier);
        p.copie("B");
        p.copie("C");
        EXPECT_EQ(d.lit("pp_cumul.txt"), c.attendu);
        EXPECT_TRUE(p.b.erreurs.empty());
    }
}

// A power loss keeps any prefix of the bytes of the last append. Cut there,
// with the snapshot still the text before (its write comes after), the next
// start takes the text again, whole and once.
TEST(AjoutCoupe, ChaqueOctetDuDernierAjoutDonneLesTextesEntiers) {
    const std::string a = "Timestamp\tTurbidity\r\n2021-01-01 10:00\t1.5";
    const std::string bl = "Timestamp\tTurbidity\r\n2021-01-01 10:01\t1.7\r\nfin é";
    const std::string attendu = a + "\r\n" + bl;
    for (std::size_t coupe = a.size(); coupe <= attendu.size(); ++coupe) {
        SCOPED_TRACE("cut at " + std::to_string(coupe));
        DossierTemp d;
        {
            Poste p(d.chemin());
            p.copie(a);
            p.copie(bl);
            ASSERT_EQ(d.lit("pp_cumul.txt"), attendu);
        }
        // The snapshot as it was before the append, written before it.
        d.ecrit("pp_cumul_tmp.txt", a);
        const timespec avant[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, d.fichier("pp_cumul_tmp.txt").c_str(), avant, 0), 0);
        ASSERT_EQ(::truncate(d.fichier("pp_cumul.txt").c_str(), static_cast<off_t>(coupe)), 0);
        journal_pendant(d.fichier("pp_cumul.txt"), a.size(), attendu.size());

        // The next start, the clipboard still holding the last text.
        Poste p(d.chemin());
        p.copie(bl);
        p.copie(bl);
        EXPECT_EQ(d.lit("pp_cumul.txt"), attendu);
        EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), bl);
        EXPECT_EQ(p.n.nb_cumuls, coupe < attendu.size() ? 1 : 0);
        EXPECT_TRUE(p.b.erreurs.empty());
    }
}

// A file's end replaced: cut at any byte of the new end (a kill, a power
// loss), the next start leaves it whole or cut back to the bytes kept.
TEST(AjoutCoupe, UneFinRemplaceeCoupeeRevientAuDebutGarde) {
    const std::string debut = "titre\r\nligne 1\r\n";
    const std::string fin = "ligne 2 changée\r\nligne 3\r\n";
    for (std::size_t coupe = debut.size(); coupe <= debut.size() + fin.size(); ++coupe) {
        SCOPED_TRACE("cut at " + std::to_string(coupe));
        DossierTemp d;
        const std::string f = d.fichier("t.txt");
        d.ecrit("t.txt", debut + "ligne 2\r\n");
        ASSERT_TRUE(core::remplace_la_fin(f, static_cast<std::int64_t>(debut.size()), fin,
                                          static_cast<std::int64_t>(debut.size()) + 9));
        EXPECT_EQ(d.lit("t.txt"), debut + fin);
        ASSERT_EQ(::truncate(f.c_str(), static_cast<off_t>(coupe)), 0);
        journal_pendant(f, debut.size(), debut.size() + fin.size());
        core::repare_ajout(f);
        const std::string reste = d.lit("t.txt");
        EXPECT_TRUE(reste == debut || reste == debut + fin) << reste;
    }
}

// The record is only ever a help: missing, damaged, or about another file, it
// leaves the file as it is.
TEST(AjoutCoupe, UnJournalInutilisableNeTouchePasAuFichier) {
    DossierTemp d;
    const std::string f = d.fichier("c.txt");
    d.ecrit("c.txt", "ancien");
    ASSERT_TRUE(core::remplace_la_fin(f, 6, "\r\nnouveau", 6));
    EXPECT_EQ(d.lit("c.txt.ajout"), "");
    journal_pendant(f, 6, 15);
    const std::string journal = d.lit("c.txt.ajout");
    ASSERT_EQ(::truncate(f.c_str(), 9), 0);

    const std::vector<std::pair<const char*, std::string>> cas = {
        {"missing", "<absent>"},
        {"empty", ""},
        {"cut short", journal.substr(0, journal.size() - 1)},
        {"garbage", "glanette-ajout 1 x y z\n"},
        {"another file", "glanette-ajout 1 1 6 15\n"},
    };
    for (const auto& [nom, contenu] : cas) {
        SCOPED_TRACE(nom);
        ::unlink((f + ".ajout").c_str());
        if (contenu != "<absent>") d.ecrit("c.txt.ajout", contenu);
        EXPECT_FALSE(core::repare_ajout(f));
        EXPECT_EQ(d.lit("c.txt"), "ancien\r\nn");
    }
    // Its own record cuts it back.
    d.ecrit("c.txt.ajout", journal);
    EXPECT_TRUE(core::repare_ajout(f));
    EXPECT_EQ(d.lit("c.txt"), "ancien");
    // A file of another size than the append's was written by someone else.
    d.ecrit("c.txt", "ancien\r\nnouveau et plus");
    EXPECT_FALSE(core::repare_ajout(f));
}

TEST(AjoutCoupe, UnFichierQuiNEstPlusDeLaTailleAttendueNEstPasAllonge) {
    DossierTemp d;
    d.ecrit("c.txt", "abc");
    EXPECT_THROW(static_cast<void>(core::remplace_la_fin(d.fichier("c.txt"), 2, "x", 2)),
                 core::Erreur);
    EXPECT_EQ(d.lit("c.txt"), "abc");
}

} // namespace
