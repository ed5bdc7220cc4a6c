// The Qt desktop adapter with the real clipboard of the offscreen platform.
#include "bureau_qt.h"
#include "dossier_temp.h"
#include "texte.h"
#include "tform1.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

class PressePapier : public ::testing::Test {
protected:
    DossierTemp d;
    TForm1 f{cree_bureau_qt};

    void SetUp() override {
        f.Timer1->stop();
        f.chemin_executable = d.fichier("glanette");
        f.FormCreate();
    }
    // Answers the next modal box with OK, as a user would.
    static void repond_ok() {
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
    }
};

TEST_F(PressePapier, CopierLeCumulPuisLeTableau) {
    QGuiApplication::clipboard()->setText("Timestamp\tVoltage\n2021-01-01\t12.5\n");
    f.Timer1Timer();
    EXPECT_EQ(d.lit("pp_cumul.txt"), "Timestamp\tVoltage\r\n2021-01-01\t12.5\r\n");
    QGuiApplication::clipboard()->setText("2021-01-02\t13\r\n");
    f.Timer1Timer();
    ASSERT_EQ(f.noyau().nb_cumuls, 2);

    // The clipboard gets this platform's line breaks; read back, it is the
    // same text as the snapshot file, so nothing is taken.
    repond_ok();
    f.SpeedButton_cumul->click();
#ifndef _WIN32
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Timestamp\tVoltage\n2021-01-01\t12.5\n\n2021-01-02\t13\n");
#endif
    f.Timer1Timer();
    f.Timer1Timer();
    EXPECT_EQ(f.noyau().nb_cumuls, 2);

    // The table copied is taken once at the next tick.
    f.SpeedButton_tableau->click();
    f.Timer1Timer();
    f.Timer1Timer();
    EXPECT_EQ(f.noyau().nb_cumuls, 3);
    EXPECT_EQ(f.noyau().nb_dates, 2);
}

TEST(PressePapierOctets, CopierUnCumulAuxOctetsNonUtf8NeLeReprendPas) {
    DossierTemp d;
    const std::string cumul = "caf\xe9\r\nligne2";
    d.ecrit("pp_cumul.txt", cumul);
    d.ecrit("pp_cumul_tmp.txt", "ligne2");
    TForm1 f{cree_bureau_qt};
    f.Timer1->stop();
    f.chemin_executable = d.fichier("glanette");
    f.FormCreate();
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    f.SpeedButton_cumul->click();
    for (int k = 0; k < 3; ++k)
        f.Timer1Timer();
    EXPECT_EQ(f.noyau().nb_cumuls, 0);
    EXPECT_EQ(d.lit("pp_cumul.txt"), cumul);
    EXPECT_EQ(d.lit("pp_cumul_tmp.txt"), cumul);

    // The table copied is taken once, with its bytes as they are.
    f.SpeedButton_tableau->click();
    for (int k = 0; k < 3; ++k)
        f.Timer1Timer();
    EXPECT_EQ(f.noyau().nb_cumuls, 1);
}

// What met_presse_papier() puts on the clipboard: the text decoded with its
// CR LF as LF (CR LF on Windows), as replacing them in Qt would give; and
// read back, whatever the bytes came back as, the same text once its breaks
// are made CR LF.
TEST(PressePapierOctets, TexteMisPuisRelu) {
    BureauQt bureau(nullptr, nullptr, cree_presse_papier_qt(nullptr));
    const std::string textes[] = {
        "Timestamp\tVoltage\r\n2021-01-01\t12.5\r\n", // a cumul's breaks
        "",
        "un\nLF seul",
        "fin\r",
        "a\r\r\nb", // a lone CR just before a CR LF
        "été € 漢字 😀\r\n",
        "caf\xe9\r\nligne2", // not UTF-8
        "\xef\xbb\xbf"
        "bom\r\n", // a byte-order mark, which Qt drops
        "\xed\xa0\x80 surrogat\r\n",
    };
    for (const std::string& t : textes) {
        SCOPED_TRACE(::testing::PrintToString(t));
        QString attendu = QString::fromLocal8Bit(t.data(), static_cast<qsizetype>(t.size()));
#ifndef _WIN32
        attendu.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
        bureau.met_presse_papier(t);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), attendu);
        bureau.relire();
        bureau.avant_top();
        const std::shared_ptr<const std::string> lu = bureau.lit_presse_papier();
        ASSERT_TRUE(lu);
        EXPECT_EQ(texte::normalise_sauts(*lu), texte::normalise_sauts(t));
    }
}

// A text put on the clipboard is held only while it may come back: once
// another program's text replaced it, a large table or cumul is let go.
TEST(PressePapierOctets, NotreTexteLacheQuandUnAutreLeRemplace) {
    BureauQt bureau(nullptr, nullptr, cree_presse_papier_qt(nullptr));
    // Not UTF-8: known when read back by its bytes, whether or not the
    // platform tells who owns the clipboard (offscreen does not).
    const std::string texte = std::string(1 << 20, 'a') + "caf\xe9\r\n";
    bureau.met_presse_papier(texte);
    bureau.relire();
    bureau.avant_top();
    std::weak_ptr<const std::string> notre = bureau.lit_presse_papier();
    // Under Wine the clipboard does not say that we own it, and these bytes
    // come back as they went: our text is read as any other's.
    if (notre.expired()) GTEST_SKIP() << "our own text is not told apart on this platform";
    EXPECT_EQ(*notre.lock(), texte);

    QGuiApplication::clipboard()->setText(QStringLiteral("à eux"));
    bureau.relire();
    bureau.avant_top();
    const std::shared_ptr<const std::string> lu = bureau.lit_presse_papier();
    ASSERT_TRUE(lu);
    EXPECT_EQ(*lu, "à eux");
    EXPECT_TRUE(notre.expired());
}

// A route whose clipboard and transfers the test sets: the X11 route's
// server sending a large text is what makes envoie_encore() true for real.
class RouteScriptee final : public ::PressePapier {
public:
    std::string texte;
    bool nous = false;
    bool envoi = false;
    int refus = 0; // reads that give up first, as an owner too slow
    int demandes = 0;

    bool signale_changements() const override { return true; }
    void demande_lecture() override {
        ++demandes;
        if (refus > 0) {
            --refus;
            emit illisible();
        } else {
            livre(Lecture{texte});
        }
    }
    bool met_texte(std::string t) override {
        texte = std::move(t);
        nous = true;
        return true;
    }
    bool vide() override { return met_texte({}); }
    bool possede() const override { return nous; }
    bool envoie_encore() const override { return envoi; }
    void copie_dehors(std::string t) {
        texte = std::move(t);
        nous = false;
    }
};

// Our own text (a "PP") waits for the programs still taking it, a few ticks
// at most; a text another program copies meanwhile brings the tick at once.
TEST(PressePapierOctets, NotreTexteAttendQuOnAitFiniDeLePrendre) {
    auto possedee = std::make_unique<RouteScriptee>();
    RouteScriptee& route = *possedee;
    BureauQt bureau(nullptr, nullptr, std::move(possedee));
    // The route tells a change; the read follows at the event loop's turn.
    const auto change = [&](const std::function<void()>& copie) {
        copie();
        emit route.changement();
        // Past the settle that gathers the changes of a burst.
        QEventLoop boucle;
        QTimer::singleShot(60, &boucle, &QEventLoop::quit);
        boucle.exec();
    };
    const auto pp = [&] { bureau.met_presse_papier("tableau\r\n"); };

    route.envoi = true;
    change(pp);
    ASSERT_EQ(bureau.lectures_en_attente(), 1u);
    for (int tick = 0; tick < 10; ++tick)
        EXPECT_FALSE(bureau.avant_top()) << tick;
    EXPECT_TRUE(bureau.avant_top()); // not for ever
    ASSERT_TRUE(bureau.lit_presse_papier());

    change(pp);
    EXPECT_FALSE(bureau.avant_top());
    route.envoi = false; // the transfer ended
    EXPECT_TRUE(bureau.avant_top());
    EXPECT_EQ(*bureau.lit_presse_papier(), "tableau\r\n");

    route.envoi = true;
    change(pp);
    change([&] { route.copie_dehors("à eux"); });
    ASSERT_EQ(bureau.lectures_en_attente(), 2u);
    EXPECT_TRUE(bureau.avant_top());
    EXPECT_EQ(*bureau.lit_presse_papier(), "tableau\r\n");
    EXPECT_EQ(*bureau.lit_presse_papier(), "à eux");
}

// A read that gave up (an owner too slow under load) is asked again at the
// next ticks, a few times, without holding them up: the text is not lost
// until the next copy, and an owner that never answers stops nothing.
TEST(PressePapierOctets, UneLectureAbandonneeEstRedemandee) {
    auto possedee = std::make_unique<RouteScriptee>();
    RouteScriptee& route = *possedee;
    BureauQt bureau(nullptr, nullptr, std::move(possedee));
    route.copie_dehors("premier");
    ASSERT_TRUE(bureau.avant_top());
    EXPECT_EQ(*bureau.lit_presse_papier(), "premier");

    const auto copie_lente = [&](const std::string& t, int refus) {
        route.copie_dehors(t);
        route.refus = refus;
        emit route.changement();
        QEventLoop boucle;
        QTimer::singleShot(60, &boucle, &QEventLoop::quit);
        boucle.exec();
    };
    copie_lente("lent", 1);
    EXPECT_EQ(bureau.lectures_en_attente(), 0u);
    EXPECT_TRUE(bureau.avant_top()); // the tick runs, the read is asked again
    ASSERT_EQ(bureau.lectures_en_attente(), 1u);
    EXPECT_EQ(*bureau.lit_presse_papier(), "lent");

    copie_lente("muet", 100);
    const int avant = route.demandes;
    for (int tick = 0; tick < 10; ++tick)
        EXPECT_TRUE(bureau.avant_top()) << tick;
    EXPECT_EQ(route.demandes - avant, 3);
    EXPECT_EQ(bureau.lectures_en_attente(), 0u);
}

} // namespace
