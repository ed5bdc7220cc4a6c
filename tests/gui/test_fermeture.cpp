// The window does not close on texts the cumul file still lacks without
// asking: one question names how many and which file, and offers to try
// again, to save the cumul elsewhere, or to close anyway.
#include "bureau_qt.h"
#include "dossier_temp.h"
#include "noyau_en_dossier.h"
#include "tform1.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#ifdef __linux__
#include "petit_disque.h"
#endif

using core::Boite;

namespace {

const std::vector<std::string> reponses = {"Réessayer", "Enregistrer sous...", "Fermer quand même"};

// A window on a folder, its desktop scripted, its ticks run by the test.
struct Fenetre {
    std::unique_ptr<TForm1> f;
    BureauScript* b = nullptr;
    explicit Fenetre(const std::string& executable) {
        f = std::make_unique<TForm1>(cree_bureau_qt);
        f->Timer1->stop();
        auto script = std::make_unique<BureauScript>();
        b = script.get();
        f->remplace_bureau(std::move(script));
        f->chemin_executable = executable;
        f->FormCreate();
    }
    void copie(const std::string& t) {
        b->presse_papier = t;
        f->Timer1Timer();
        suit_les_rappels(*b, f->noyau());
    }
};

std::string question(std::size_t n, const std::string& fichier) {
    return std::to_string(n) + " textes pris ne sont pas encore écrits dans le fichier " + fichier +
           " : fermer la fenêtre maintenant les perdrait.";
}

TEST(Fermeture, SansTexteDuLaFenetreSeFermeSansQuestion) {
    DossierTemp d;
    Fenetre w(d.fichier("glanette"));
    w.copie("A");
    EXPECT_EQ(w.f->noyau().textes_dus(), 0u);
    EXPECT_TRUE(w.f->close());
    EXPECT_TRUE(w.b->questions.empty());
    EXPECT_EQ(d.lit("pp_cumul.txt"), "A");
}

// The cumul file cannot be written (its name is taken by a folder): two
// texts are owed when the window is closed.
TEST(Fermeture, LesTroisReponses) {
    struct Cas {
        const char* nom;
        std::deque<std::optional<std::size_t>> choix;
        std::deque<std::optional<std::string>> enregistrements;
        bool libere_a_la_question; // the cumul can be written once asked
        bool fermee;
        std::size_t questions, erreurs;
        std::string cumul; // the cumul file afterwards
        std::string copie; // the saved copy, when one was saved
    };
    const Cas cas[] = {
        {"sans réponse: la fenêtre reste", {std::nullopt}, {}, false, false, 1, 1, "<dossier>", ""},
        {"réessayer en vain, puis fermer quand même",
         {0, 2},
         {},
         false,
         true,
         2,
         2,
         "<dossier>",
         ""},
        {"réessayer quand le fichier peut être écrit", {0}, {}, true, true, 1, 1, "A\r\nB", ""},
        {"enregistrer ailleurs", {1}, {"ailleurs.txt"}, false, true, 1, 1, "<dossier>", "A\r\nB"},
        {"enregistrement annulé, puis fermer quand même",
         {1, 2},
         {std::nullopt},
         false,
         true,
         2,
         1,
         "<dossier>",
         ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        DossierTemp d;
        const std::string cumul = d.fichier("pp_cumul.txt");
        QDir().mkpath(QString::fromStdString(cumul));
        Fenetre w(d.fichier("glanette"));
        w.copie("A");
        w.copie("B");
        ASSERT_EQ(w.f->noyau().textes_dus(), 2u);
        ASSERT_EQ(w.b->erreurs.size(), 1u);

        w.b->reponses_choix = c.choix;
        for (const auto& e : c.enregistrements)
            w.b->reponses_enregistrement.push_back(e ? std::optional(d.fichier(*e)) : e);
        if (c.libere_a_la_question)
            w.b->pendant_choix = [&] { QDir().rmdir(QString::fromStdString(cumul)); };
        EXPECT_EQ(w.f->close(), c.fermee);
        ASSERT_EQ(w.b->questions.size(), c.questions);
        for (std::size_t k = 0; k < c.questions; ++k) {
            EXPECT_EQ(w.b->questions[k], question(2, cumul));
            EXPECT_EQ(w.b->choix_offerts[k], reponses);
        }
        EXPECT_EQ(w.b->erreurs.size(), c.erreurs);
        if (c.cumul == "<dossier>") {
            EXPECT_TRUE(QDir(QString::fromStdString(cumul)).exists());
        } else {
            EXPECT_EQ(d.lit("pp_cumul.txt"), c.cumul);
        }
        if (!c.copie.empty()) {
            EXPECT_EQ(d.lit("ailleurs.txt"), c.copie);
        }
        // Settings are written only by a close that goes through.
        EXPECT_EQ(d.lit("glanette.ini") != "<absent>", c.fermee);
    }
}

// The question as Qt shows it: the first answer is the default, and only
// an answer closes it (Escape and the title bar's close do not).
TEST(Fermeture, LaQuestionNeSeFermeQuAvecUneReponse) {
    TForm1 f{cree_bureau_qt};
    f.Timer1->stop();
    QString titre, defaut;
    bool ouverte_apres_echap = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        titre = box->windowTitle();
        defaut = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        ouverte_apres_echap = box->isVisible();
        for (QAbstractButton* bouton : box->buttons())
            if (bouton->text() == QStringLiteral("Fermer quand même")) bouton->click();
    });
    EXPECT_EQ(f.bureau().choix("2 textes ...", reponses), std::optional<std::size_t>(2));
    EXPECT_EQ(titre, "Glanette");
    EXPECT_EQ(defaut, "Réessayer");
    EXPECT_TRUE(ouverte_apres_echap);
}

#ifdef __linux__
// The real case: A copied, the disk filled up, B copied (its error box), C
// copied, the window closed, room made, the program started again. Nothing
// goes unless the user says so.
TEST(Fermeture, DisquePleinPuisRedemarrage) {
    struct Cas {
        const char* nom;
        std::deque<std::optional<std::size_t>> choix;
        std::string cumul_apres; // after the restart and its first tick
    };
    const Cas cas[] = {
        {"réessayer, le disque plein, puis une fois la place faite", {0, 0}, "A\r\nB\r\nC"},
        // C is still on the clipboard at the restart, and taken then.
        {"fermer quand même", {2}, "A\r\nC"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        PetitDisque disque;
        if (!disque.monte()) GTEST_SKIP() << disque.raison();
        DossierTemp programme;
        programme.ecrit("glanette.ini",
                        "dossier_choisi = " + disque.chemin() + "\r\nRadioGroup_specif = 1\r\n");
        const std::string cumul = disque.chemin() + DossierTemp::separateur + "pp_cumul.txt";
        {
            Fenetre w(programme.fichier("glanette"));
            w.copie("A");
            disque.remplit();
            w.copie("B");
            ASSERT_EQ(w.b->erreurs.size(), 1u);
            w.copie("C");
            ASSERT_EQ(w.f->noyau().textes_dus(), 2u);
            w.b->reponses_choix = c.choix;
            w.b->pendant_choix = [&] {
                if (w.b->questions.size() == 2) disque.libere();
            };
            EXPECT_TRUE(w.f->close());
            EXPECT_EQ(w.b->questions.front(), question(2, cumul));
        }
        disque.libere();
        Fenetre apres(programme.fichier("glanette"));
        apres.copie("C");
        EXPECT_EQ(apres.f->texte(Boite::cumul), c.cumul_apres);
        QFile f(QString::fromStdString(cumul));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), c.cumul_apres);
    }
}
#endif

} // namespace
