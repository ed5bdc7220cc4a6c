/*
 * Drives the clipboard watcher tick by tick and checks the files, boxes, beeps and error messages
 * it leaves. A tick compares the clipboard with the snapshot file, which holds the last text
 * taken; a different text is appended to the cumul file, then written to the snapshot. That order
 * matters: a stop between the two writes leaves a newer cumul, which the next tick must recognise.
 * Several tests block one of the two writes to check that a text is neither lost nor taken twice.
 */
#include "noyau_en_dossier.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using core::Boite;

namespace {

// The readers go back to the disk at each call, so they show what was really written. A folder
// created under a file's name makes writing that file fail until the folder is removed.
class Veilleur : public NoyauEnDossier {
protected:
    Veilleur() : NoyauEnDossier(core::specif_aucune) {}
    std::string cumul() const { return d.lit("pp_cumul.txt"); }
    std::string anc_pp() const { return d.lit("pp_cumul_tmp.txt"); }
    void cree_dossier(const std::string& nom) const {
        QDir().mkpath(QString::fromStdString(d.fichier(nom)));
    }
    void supprime_dossier(const std::string& nom) const {
        QDir().rmdir(QString::fromStdString(d.fichier(nom)));
    }
};

// The block already ends with CR LF, yet another is added before B, which leaves a blank line
// between them; C follows B after a single CR LF.
TEST_F(Veilleur, BlocPuisMotsDonnentLeCumulAttendu) {
    copie("a\tb\r\nc\td\r\n");
    copie("B");
    copie("C");
    EXPECT_EQ(cumul(), "a\tb\r\nc\td\r\n\r\nB\r\nC");
    EXPECT_EQ(anc_pp(), "C");
    EXPECT_EQ(v[Boite::cumul], cumul());
    EXPECT_EQ(v[Boite::anc_pp], "C");
    EXPECT_EQ(v[Boite::pp], "C");
    EXPECT_EQ(n.nb_cumuls, 3);
    EXPECT_EQ(b.bips, 3);
    EXPECT_EQ(v.affichages, 3);
}

// A CR LF goes before the new text unless the cumul is empty or already ends with two. Taking an
// empty text adds that CR LF alone.
TEST_F(Veilleur, SautDeLigneAjouteSelonLaDerniereLigne) {
    struct Cas {
        std::string avant, nouveau, apres;
    };
    const Cas cas[] = {
        {"", "abc", "abc"},
        {"abc", "def", "abc\r\ndef"},
        {"abc\r\n", "def", "abc\r\n\r\ndef"},
        {"abc\r\n\r\n", "def", "abc\r\n\r\ndef"},
        {"   ", "def", "   \r\ndef"},
        {"abc\r\n", "", "abc\r\n\r\n"},
    };
    for (const auto& c : cas) {
        d.ecrit("pp_cumul.txt", c.avant);
        // This differs from each new text, so the copy is taken. It is written after the cumul, as
        // in a finished tick; a newer cumul could pass for an interrupted one.
        d.ecrit("pp_cumul_tmp.txt", "autre chose");
        copie(c.nouveau);
        EXPECT_EQ(cumul(), c.apres) << "avant: " << c.avant;
    }
}

// The comparison is with the last text taken, not with the whole cumul, so A, B, A counts three
// times.
TEST_F(Veilleur, SeulUnTexteDifferentDuDernierPrisEstPris) {
    const std::pair<std::vector<std::string>, int> cas[] = {
        {{"A", "A", "A"}, 1},
        {{"A", "B", "A"}, 3},
        {{"12.5", "12.6"}, 2},
        {{"1", "2"}, 2},
        // A lone LF is read as CR LF, as the snapshot file is: taken once.
        {{"x\ny", "x\ny", "x\r\ny"}, 1},
    };
    for (const auto& [copies, attendu] : cas) {
        // An empty snapshot makes the first text of the case new again. The cumul keeps growing
        // from case to case; the count alone is checked.
        d.ecrit("pp_cumul_tmp.txt", "");
        n.nb_cumuls = 0;
        for (const auto& t : copies)
            copie(t);
        EXPECT_EQ(n.nb_cumuls, attendu) << copies.front();
    }
}

TEST_F(Veilleur, RedemarrageNeReprendQueLeTexteNouveau) {
    copie("A");
    n.rend_dossiers(); // as the program's end gives its folder back
    {
        // A second core on the same clipboard and boxes, with a count of its own that starts at
        // zero. The first must have given the folder back, or this one would be kept out.
        core::Noyau apres{b, v};
        apres.dossier_choisi = d.chemin();
        apres.derive_chemins_cumul("pp_cumul.txt");
        apres.tick();
        // The clipboard still holds A, and the snapshot on disk says it was taken before the
        // restart.
        EXPECT_EQ(apres.nb_cumuls, 0);
        b.presse_papier = "copié pendant l'arrêt";
        apres.tick();
        suit_les_rappels(b, apres);
        EXPECT_EQ(apres.nb_cumuls, 1);
    }
    EXPECT_EQ(cumul(), "A\r\ncopié pendant l'arrêt");
}

// A clipboard without text is read as an empty text, which differs from "abc": one take, one beep,
// one CR LF added. The second tick finds the empty snapshot and takes nothing more.
TEST_F(Veilleur, PressePapierVideEstUnChangementVersLeTexteVide) {
    d.ecrit("pp_cumul.txt", "abc");
    d.ecrit("pp_cumul_tmp.txt", "abc");
    b.presse_papier.reset(); // a picture: no text form
    n.tick();
    n.tick();
    suit_les_rappels(b, n);
    EXPECT_EQ(n.nb_cumuls, 1);
    EXPECT_EQ(b.bips, 1);
    EXPECT_EQ(cumul(), "abc\r\n");
    EXPECT_EQ(anc_pp(), "");
}

// A clipboard that cannot be read is not an empty one: the tick leaves the box, the snapshot and
// the count as they were.
TEST_F(Veilleur, PressePapierIllisibleSauteLeTop) {
    d.ecrit("pp_cumul_tmp.txt", "abc");
    v[Boite::pp] = "inchangé";
    b.presse_papier_bloque = true;
    n.tick();
    EXPECT_EQ(n.nb_cumuls, 0);
    EXPECT_EQ(v[Boite::pp], "inchangé");
    EXPECT_EQ(anc_pp(), "abc");
}

// With no cumul path the tick does not even show the clipboard, and raises no error.
TEST_F(Veilleur, SansCheminDeCumulLeTopNeFaitRien) {
    n.fichier_cumul.clear();
    v[Boite::pp] = "inchangé";
    copie("A");
    EXPECT_EQ(v[Boite::pp], "inchangé");
    EXPECT_EQ(n.nb_cumuls, 0);
    EXPECT_TRUE(b.erreurs.empty());
}

// The next take rewrites the file from the box, so A comes back with B after it.
TEST_F(Veilleur, CumulSupprimeRepartDuTexteDeLaBoite) {
    copie("A");
    QFile::remove(QString::fromStdString(d.fichier("pp_cumul.txt")));
    copie("B");
    EXPECT_EQ(cumul(), "A\r\nB");
}

// The snapshot's name follows the cumul's, and none exists yet under the new name: the A still on
// the clipboard counts as new and is added after the text in the box.
TEST_F(Veilleur, NouveauNomDeCumulReprendLeTexteCourant) {
    copie("A");
    n.derive_chemins_cumul("autre.txt");
    n.tick();
    EXPECT_EQ(d.lit("autre.txt"), "A\r\nA");
    EXPECT_EQ(d.lit("autre_tmp.txt"), "A");
    EXPECT_EQ(n.nb_cumuls, 2);
}

TEST_F(Veilleur, EcritureDuCumulEnEchecEstRepriseSansPerte) {
    copie("A");
    cree_dossier("bloque.txt");
    n.derive_chemins_cumul("bloque.txt");
    copie("B");
    copie("B");
    copie("B");
    // One box for the lasting failure; the text is taken once, held in the
    // box, and not marked as taken in the snapshot file.
    ASSERT_EQ(b.erreurs.size(), 1u);
    EXPECT_EQ(b.erreurs[0], "Impossible de créer le fichier " + d.fichier("bloque.txt") + ".");
    EXPECT_EQ(d.lit("bloque_tmp.txt"), "<absent>");
    EXPECT_EQ(v.boites[2], "A\r\nB");
    EXPECT_EQ(n.nb_cumuls, 2);
    EXPECT_EQ(b.bips, 2);

    supprime_dossier("bloque.txt");
    // The pending text is written without a new copy. The file gets the whole box, A included, and
    // the count stays at 2 because B was counted when it was taken.
    n.tick();
    EXPECT_EQ(d.lit("bloque.txt"), "A\r\nB");
    EXPECT_EQ(d.lit("bloque_tmp.txt"), "B");
    EXPECT_EQ(n.nb_cumuls, 2);

    // After a success the same failure is shown again.
    cree_dossier("bloque2.txt");
    n.derive_chemins_cumul("bloque2.txt");
    copie("C");
    EXPECT_EQ(b.erreurs.size(), 2u);
}

// The cumul write succeeds and the snapshot write fails, so the file cannot tell that A was taken;
// the running core must remember it, or each tick would append A again.
TEST_F(Veilleur, EcritureDeLInstantaneEnEchecNeDoublePasLeCumul) {
    cree_dossier("pp_cumul_tmp.txt");
    copie("A");
    copie("A");
    copie("A");
    EXPECT_EQ(cumul(), "A");
    EXPECT_EQ(b.erreurs.size(), 1u);
    EXPECT_EQ(n.nb_cumuls, 1);

    supprime_dossier("pp_cumul_tmp.txt");
    // Two ticks, so that one runs after the snapshot could be written and shows that A is not
    // taken again.
    n.tick();
    n.tick();
    EXPECT_EQ(cumul(), "A");
    EXPECT_EQ(anc_pp(), "A");
    EXPECT_EQ(n.nb_cumuls, 1);
    EXPECT_EQ(b.bips, 1);
}

TEST_F(Veilleur, TopsRetenusPendantLaBoiteDErreurDuVeilleur) {
    cree_dossier("pp_cumul.txt");
    int tops_imbriques = 0;
    // Stands for a timer tick that arrives while the error box is open. It must return without
    // reading the new clipboard text, otherwise the box would show "autre" and a second error
    // could open inside the first.
    b.pendant_erreur = [&] {
        ++tops_imbriques;
        b.presse_papier = "autre";
        n.tick();
    };
    copie("A");
    EXPECT_EQ(tops_imbriques, 1);
    EXPECT_EQ(b.erreurs.size(), 1u);
    EXPECT_EQ(v[Boite::pp], "A");
}

// Entries left in both lists must go at the next take, since this mode fills neither.
TEST_F(Veilleur, SpecificiteAucuneVideLesListes) {
    v.cles = {"0x"};
    v.lignes = {"0x"};
    copie("A");
    EXPECT_TRUE(v.cles.empty());
    EXPECT_TRUE(v.lignes.empty());
}

} // namespace

namespace {

// Makes the cumul file newer than the snapshot file, as a kill between the
// two writes of a tick leaves them.
void vieillit(const std::string& chemin, int secondes) {
    // ReadWrite keeps the contents, and setFileTime needs an open file.
    QFile f(QString::fromStdString(chemin));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondes),
                              QFileDevice::FileModificationTime));
}

// A cumul newer than the snapshot that ends with the clipboard text, either after a CR LF or as
// the whole file, means the take was already written: only the snapshot is completed. In "AB" the
// B follows no CR LF, so it is taken. With a newer snapshot the same ending proves nothing, and B
// is added a second time.
TEST_F(Veilleur, TopInterrompuEntreLesDeuxEcrituresEstAcheveSansDoublon) {
    struct Cas {
        const char* nom;
        std::string cumul, anc_pp, presse_papier;
        bool cumul_plus_recent;
        std::string cumul_apres;
        int pris;
    };
    const Cas cas[] = {
        {"coupé après le cumul", "A\r\nB", "A", "B", true, "A\r\nB", 0},
        {"coupé, bloc terminé par CR LF", "A\r\nx\r\n", "A", "x\r\n", true, "A\r\nx\r\n", 0},
        {"coupé sur le premier texte", "B", "", "B", true, "B", 0},
        {"A B A reste trois prises", "A\r\nB", "B", "A", false, "A\r\nB\r\nA", 1},
        {"instantané plus récent", "A\r\nB", "A", "B", false, "A\r\nB\r\nB", 1},
        {"fin semblable sans saut", "AB", "A", "B", true, "AB\r\nB", 1},
    };
    for (const auto& c : cas) {
        d.ecrit("pp_cumul.txt", c.cumul);
        d.ecrit("pp_cumul_tmp.txt", c.anc_pp);
        // Ageing one file by five seconds makes the other clearly the newer, however close the two
        // writes above were.
        vieillit(d.fichier(c.cumul_plus_recent ? "pp_cumul_tmp.txt" : "pp_cumul.txt"), 5);
        n.nb_cumuls = 0;
        copie(c.presse_papier);
        EXPECT_EQ(cumul(), c.cumul_apres) << c.nom;
        // Whether the text was added or only recognised, the snapshot ends up holding it.
        EXPECT_EQ(anc_pp(), c.presse_papier) << c.nom;
        EXPECT_EQ(n.nb_cumuls, c.pris) << c.nom;
    }
}

// Unlike a snapshot that could not be written, one that was written and then vanished makes the
// text new again, even though the cumul already ends with it.
TEST_F(Veilleur, InstantaneSupprimeAlaMainFaitReprendreLeTexte) {
    copie("A");
    QFile::remove(QString::fromStdString(d.fichier("pp_cumul_tmp.txt")));
    n.tick();
    EXPECT_EQ(cumul(), "A\r\nA");
    EXPECT_EQ(n.nb_cumuls, 2);
}

} // namespace
