/*
 * Runs the core's commands to erase, copy, process and save, then checks the files, boxes,
 * counters and messages they leave. A test sets up its texts with copie or straight in the boxes,
 * runs a command through n.execute, and often calls n.tick to see whether the clipboard is then
 * taken. That depends on the snapshot file pp_cumul_tmp.txt: a tick normally accumulates the
 * clipboard only when it differs from that file. Answers to dialogs are queued in b before the
 * command, and b records what was asked and reported.
 */
#include "noyau_en_dossier.h"

#include <QDir>

using core::Boite;

namespace {

class Commandes : public NoyauEnDossier {
protected:
    // Takes a pointer to a member so that a test only names the command, which still runs inside
    // n.execute. Commands with arguments, or several calls in one run, pass their own lambda to
    // n.execute instead.
    void execute(void (core::Noyau::*commande)()) {
        n.execute([&] { (n.*commande)(); });
    }
};

TEST_F(Commandes, EffacerToutSelonLaReponse) {
    const std::pair<int, const char*> questions[] = {
        {core::specif_scan, " Voulez-vous effacer, le presse-papier, le cumul et le tableau ?"},
        {core::specif_aucune, " Voulez-vous effacer, le presse-papier et le cumul ?"},
        {core::specif_aucun_choix, ""},
    };
    // The three rounds share one core, so each must end with everything erased for the next to
    // start from an empty cumul.
    for (const auto& [specif, question] : questions) {
        n.applique_specif(specif);
        copie("Timestamp\tVoltage\r\n2021-01-01\t1\r\n");
        const int cumuls = n.nb_cumuls;
        // A refusal must leave the cumul file and the count as they were. With specif_aucun_choix
        // the confirmation is still asked, with an empty text.
        b.reponses_confirmation = {false};
        execute(&core::Noyau::efface_tout);
        EXPECT_EQ(b.questions.back(), question);
        EXPECT_NE(d.lit("pp_cumul.txt"), "");
        EXPECT_EQ(n.nb_cumuls, cumuls);

        b.reponses_confirmation = {true};
        execute(&core::Noyau::efface_tout);
        for (const char* f : {"pp_cumul.txt", "pp_cumul_tmp.txt", "pp_tableau.txt"})
            EXPECT_EQ(d.lit(f), "") << f;
        for (Boite x : {Boite::pp, Boite::anc_pp, Boite::cumul, Boite::tableau})
            EXPECT_EQ(v[x], "");
        EXPECT_TRUE(v.cles.empty());
        EXPECT_EQ(*b.presse_papier, "");
        EXPECT_EQ(n.nb_cumuls, 0);
        EXPECT_EQ(n.nb_dates, 0);

        // Nothing is taken until a text is copied; that one starts the cumul.
        n.tick();
        EXPECT_EQ(n.nb_cumuls, 0);
        // The cumul is exactly X, with no line break before it: the separator is added only
        // between two texts.
        copie("X");
        EXPECT_EQ(d.lit("pp_cumul.txt"), "X");
        b.reponses_confirmation = {true};
        execute(&core::Noyau::efface_tout);
    }
}

// The order of the erasing shows in what a blocked clipboard leaves: the cumul file is already
// empty, while the snapshot, the PP box and the count are untouched. The display is not refreshed
// either.
TEST_F(Commandes, PressePapierBloqueArreteLaCommande) {
    copie("A");
    b.presse_papier_bloque = true;
    b.reponses_confirmation = {true};
    const int affichages = v.affichages;
    execute(&core::Noyau::efface_tout);
    EXPECT_EQ(b.erreurs, std::vector<std::string>{"Ne peut ouvrir le Presse-papiers."});
    EXPECT_EQ(d.lit("pp_cumul.txt"), "");
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "A");
    EXPECT_EQ(v[Boite::pp], "A");
    EXPECT_EQ(n.nb_cumuls, 1);

    // Box 1 is emptied before the clipboard is tried, so it is blank although the command fails
    // and reports a second error.
    execute(&core::Noyau::efface_1_et_pp);
    EXPECT_EQ(v[Boite::anc_pp], "");
    EXPECT_EQ(v.affichages, affichages);
    EXPECT_EQ(b.erreurs.size(), 2u);
}

TEST_F(Commandes, EffacerLePPEtLaBoite1) {
    copie("A");
    // Only the box and the clipboard are emptied; the snapshot file keeps A, and the next tick
    // compares with the file, not with the box.
    execute(&core::Noyau::efface_1_et_pp);
    EXPECT_EQ(v[Boite::anc_pp], "");
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "A");
    // The next tick sees the empty clipboard against "A": one accumulation.
    n.tick();
    EXPECT_EQ(n.nb_cumuls, 2);
    EXPECT_EQ(d.lit("pp_cumul.txt"), "A\r\n");
    // The empty text taken before left A and a line break; this copy adds its own separator and
    // then A, hence the two breaks in a row.
    copie("A");
    EXPECT_EQ(d.lit("pp_cumul.txt"), "A\r\n\r\nA");

    // With an empty snapshot file nothing is taken.
    d.ecrit("pp_cumul_tmp.txt", "");
    execute(&core::Noyau::efface_1_et_pp);
    n.tick();
    EXPECT_EQ(n.nb_cumuls, 3);
}

TEST_F(Commandes, CopierLeCumulNeLeReprendPas) {
    copie("A");
    copie("B");
    n.execute([&] { n.met_cumul_au_presse_papier(); });
    EXPECT_EQ(*b.presse_papier, "A\r\nB");
    // Ticks run while the notice is open: they must find no change.
    std::string instantane_pendant_notice;
    b.pendant_notice = [&] {
        instantane_pendant_notice = d.lit("pp_cumul_tmp.txt");
        n.tick();
    };
    // The snapshot must be written before the notice opens. If it came after, the tick run from
    // pendant_notice would find the cumul on the clipboard, different from the last snapshot, and
    // add it to itself.
    n.execute([&] { n.termine_copie_cumul(); });
    EXPECT_EQ(instantane_pendant_notice, "A\r\nB");
    EXPECT_EQ(b.notices,
              std::vector<std::string>{"Le cumul a été copié dans le preese-papier ..."});
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), "A\r\nB");
    n.tick();
    n.tick();
    EXPECT_EQ(n.nb_cumuls, 2);
    EXPECT_EQ(v[Boite::anc_pp], "A\r\nB");
}

TEST_F(Commandes, CopierLeCumulSansInstantanePossibleGardeLeTexteAPart) {
    copie("A");
    copie("B");
    QDir().mkpath(QString::fromStdString(d.fichier("pp_cumul_tmp.txt.d")));
    n.derive_chemins_cumul("pp_cumul.txt");
    // A folder at the snapshot's path makes the write fail, which gives one error and no notice of
    // success.
    n.fichier_anc_pp = d.fichier("pp_cumul_tmp.txt.d"); // a folder: cannot be written
    n.execute([&] {
        n.met_cumul_au_presse_papier();
        n.termine_copie_cumul();
    });
    EXPECT_EQ(b.erreurs.size(), 1u);
    EXPECT_TRUE(b.notices.empty());
    // The text owed to the snapshot is kept apart from the boxes: the ticks
    // that follow do not take the cumul on the clipboard into itself.
    n.tick();
    n.tick();
    EXPECT_EQ(n.nb_cumuls, 2);
    EXPECT_EQ(v[Boite::cumul], "A\r\nB");
}

// Unlike the cumul, the copied table is not recorded in the snapshot, so the next tick takes it as
// a new text and the one after finds no change. The first text already ends with a line break, so
// the separator leaves a blank line before the table.
TEST_F(Commandes, CopierLeTableauEstRepriseAuTopSuivant) {
    copie("Timestamp\tVoltage\r\n2021-01-01\t1\r\n");
    execute(&core::Noyau::copie_tableau);
    EXPECT_EQ(*b.presse_papier, v[Boite::tableau]);
    n.tick();
    EXPECT_EQ(n.nb_cumuls, 2);
    EXPECT_EQ(d.lit("pp_cumul.txt"), "Timestamp\tVoltage\r\n2021-01-01\t1\r\n\r\n" + v[Boite::pp]);
    n.tick();
    EXPECT_EQ(n.nb_cumuls, 2);
}

TEST_F(Commandes, TraiterSelonLaSpecificite) {
    // The text is put straight in the box, so the count of cumuls stays at 0 while the one dated
    // line under its heading gives one date and two keys.
    v[Boite::cumul] = "Timestamp\tVoltage\r\n2021-01-01\t1\r\n";
    execute(&core::Noyau::traite_specificite);
    EXPECT_EQ(n.nb_dates, 1);
    EXPECT_EQ(v.cles.size(), 2u);
    EXPECT_EQ(n.nb_cumuls, 0);
    n.applique_specif(core::specif_aucune);
    // Without a specificity the keys are dropped, but no refresh of the display is counted.
    const int affichages = v.affichages;
    execute(&core::Noyau::traite_specificite);
    EXPECT_TRUE(v.cles.empty());
    EXPECT_EQ(v.affichages, affichages);
}

class EnregistrerSous : public Commandes {};

// The prefix and true give a proposed name with date and time, its hours written with hyphens. The
// table's file is named after the chosen one, with _tab.txt in place of the extension.
TEST_F(EnregistrerSous, CopiesEtNoticeEnScan) {
    v[Boite::cumul] = "cumul\r\n";
    v[Boite::tableau] = "tableau\r\n";
    const std::string p = d.fichier("SCAN 2021-06-01 14-05-09.txt");
    b.reponses_enregistrement = {p};
    n.execute([&] { n.enregistre_sous("SCAN ", true); });
    ASSERT_EQ(b.dialogues.size(), 1u);
    const auto& r = b.dialogues[0];
    EXPECT_EQ(r.extension, "txt");
    EXPECT_EQ(r.filtre, "txt");
    EXPECT_EQ(r.titre, " Voulez-vous enregistrer le cumul et le tableau ?");
    EXPECT_EQ(r.nom_propose, "SCAN 2021-06-01 14-05-09");
    EXPECT_EQ(r.dossier, d.chemin());
    const std::string t = d.fichier("SCAN 2021-06-01 14-05-09_tab.txt");
    EXPECT_EQ(d.lit("SCAN 2021-06-01 14-05-09.txt"), "cumul\r\n");
    EXPECT_EQ(d.lit("SCAN 2021-06-01 14-05-09_tab.txt"), "tableau\r\n");
    EXPECT_EQ(b.notices,
              std::vector<std::string>{" enregistrement effectué dans \n\n" + p + "\n\n" + t});
}

// The table box is filled on purpose, to show that it is not written outside SCAN. The cumul box
// is empty, yet bilan.csv reads as empty rather than absent: the file is created all the same.
TEST_F(EnregistrerSous, AucuneEtSansChoixNEcriventQueLeCumul) {
    v[Boite::tableau] = "tableau\r\n";
    const std::pair<int, std::optional<std::string>> cas[] = {
        {core::specif_aucune, " Voulez-vous enregistrer le cumul ?"},
        {core::specif_aucun_choix, std::nullopt},
    };
    for (const auto& [specif, titre] : cas) {
        n.applique_specif(specif);
        b.notices.clear();
        b.reponses_enregistrement = {d.fichier("bilan.csv")};
        n.execute([&] { n.enregistre_sous("", false); });
        EXPECT_EQ(b.dialogues.back().titre, titre);
        EXPECT_EQ(b.dialogues.back().nom_propose, "");
        EXPECT_EQ(d.lit("bilan.csv"), "");
        EXPECT_EQ(d.lit("bilan_tab.txt"), "<absent>");
        EXPECT_EQ(b.notices, std::vector<std::string>{" enregistrement effectué dans \n\n" +
                                                      d.fichier("bilan.csv")});
    }
}

TEST_F(EnregistrerSous, AnnulationEtEchecs) {
    n.execute([&] { n.enregistre_sous("SCAN", true); }); // cancelled: no answer queued
    EXPECT_TRUE(b.notices.empty());
    EXPECT_TRUE(b.erreurs.empty());

    // The folder manque does not exist, so the cumul's copy is the one that fails and the error
    // names it.
    const std::string absent = d.fichier("manque/copie.txt");
    b.reponses_enregistrement = {absent};
    n.execute([&] { n.enregistre_sous("SCAN", true); });
    EXPECT_EQ(b.erreurs.back(), "Impossible de créer le fichier " + absent + ".");
    EXPECT_EQ(d.lit("manque/copie_tab.txt"), "<absent>");

    // A folder named copie_tab.txt makes only the second write fail. The cumul's copy, made first,
    // stays on disk, and no notice claims a complete save.
    QDir().mkpath(QString::fromStdString(d.fichier("copie_tab.txt")));
    b.reponses_enregistrement = {d.fichier("copie.txt")};
    n.execute([&] { n.enregistre_sous("SCAN", true); });
    EXPECT_EQ(b.erreurs.back(),
              "Impossible de créer le fichier " + d.fichier("copie_tab.txt") + ".");
    EXPECT_EQ(d.lit("copie.txt"), "");
    EXPECT_TRUE(b.notices.empty());
}

} // namespace
