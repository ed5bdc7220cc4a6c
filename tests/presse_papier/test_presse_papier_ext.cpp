// The data-control route on a compositor that offers ext_data_control_v1
// alone: a stand-in of our own (compositeur_ext), started in a runtime folder
// of the test's, since no compositor of Debian 12 offers it yet.
#include "attente.h"
#include "dossier_temp.h"
#include "presse_papier_wayland.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A program of the test that says "prêt" once it serves; ended with the test.
class Aide {
public:
    // The output is gathered because the word may come in several pieces. A program that fails to
    // start or ends early also stops the wait, so callers must check pret() afterwards.
    Aide(const QString& programme, const QStringList& arguments) {
        p_.start(programme, arguments);
        attend([&] {
            sortie_ += p_.readAllStandardOutput().toStdString();
            return sortie_.find("prêt\n") != std::string::npos ||
                   p_.state() == QProcess::NotRunning;
        });
    }
    ~Aide() { arrete(); }
    // Sends SIGTERM and waits for the end, so what follows runs with the program gone. A test may
    // call it early; the destructor's second call then finds nothing running.
    void arrete() {
        p_.terminate();
        p_.waitForFinished();
    }
    // Tells that the word was once read, not that the program still runs: it stays true after
    // arrete().
    bool pret() const { return sortie_.find("prêt\n") != std::string::npos; }

private:
    QProcess p_;
    std::string sortie_;
};

// One route and what it told.
struct Route {
    // May be null, in which case nothing is connected; tests assert it before calling lit().
    std::unique_ptr<PressePapier> pp = cree_presse_papier_wayland(nullptr);
    std::vector<Lecture> lus;
    int changements = 0;

    // The connections capture this, so a Route must stay where it was built.
    Route() {
        if (!pp) return;
        QObject::connect(pp.get(), &PressePapier::changement, [this] { ++changements; });
        QObject::connect(pp.get(), &PressePapier::lu, [this] {
            // Takes readings until none is left, so that several waiting behind one signal all
            // reach lus.
            while (auto l = pp->prend_lecture())
                lus.push_back(std::move(*l));
        });
    }
    std::optional<Lecture> lit() {
        // The count is taken before the request, so that an older reading is not returned as the
        // answer. No new one in time gives nullopt, which differs from a reading with empty text.
        const auto n = lus.size();
        pp->demande_lecture();
        if (!attend([&] { return lus.size() > n; })) return std::nullopt;
        return lus.back();
    }
};

class Ext : public ::testing::Test {
protected:
    DossierTemp d;
    std::unique_ptr<Aide> compositeur;
    // Read when the fixture is built, before SetUp() changes the variables, so that TearDown() can
    // put them back.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray affichage = qgetenv("WAYLAND_DISPLAY");

    void TearDown() override {
        // GoogleTest calls this even when SetUp() failed, so the pointer may be null here.
        compositeur.reset();
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("WAYLAND_DISPLAY", affichage);
    }

    void SetUp() override {
        const std::string dossier = d.fichier("run");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dossier)));
        QFile::setPermissions(QString::fromStdString(dossier), QFileDevice::ReadOwner |
                                                                   QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
        // Set before the compositor starts: it inherits them, as do the sources started later, and
        // the routes of this process connect by them.
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dossier));
        qputenv("WAYLAND_DISPLAY", "ext-seul");
        compositeur = std::make_unique<Aide>(COMPOSITEUR_EXT, QStringList{"ext-seul"});
        ASSERT_TRUE(compositeur->pret());
    }
};

TEST_F(Ext, TexteDUnAutreProgramme) {
    Route r;
    ASSERT_TRUE(r.pp);
    EXPECT_STREQ(static_cast<PressePapierWayland*>(r.pp.get())->protocole(),
                 "ext_data_control_manager_v1");
    // Nothing on the clipboard yet.
    auto l = r.lit();
    ASSERT_TRUE(l);
    // An empty clipboard still answers, with an empty text, and does not leave the reader waiting.
    EXPECT_EQ(l->texte, "");

    struct Cas {
        QStringList types;
        Lecture attendu;
    };
    // Each argument is split at its last "=", so the first offers the type
    // "text/plain;charset=utf-8" with the value "par ext\n". The second adds a password manager's
    // hint to a plain word: the reading is marked secret and the word withheld. The third gives a
    // picture's bytes under a text type; they begin with 0x89, which cannot start UTF-8, so the
    // text is empty but not secret.
    const Cas cas[] = {
        {{"text/plain;charset=utf-8=par ext\n", "image/png=@png"}, {"par ext\n", false}},
        {{"UTF8_STRING=mot", "x-kde-passwordManagerHint=secret"}, {"", true}},
        {{"image/png=@png", "UTF8_STRING=@png"}, {"", false}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.types.join(' ').toStdString());
        // Counted before the source starts, since the change may come while its constructor is
        // still waiting.
        const int avant = r.changements;
        Aide source(SOURCE_WAYLAND, c.types);
        ASSERT_TRUE(source.pret());
        ASSERT_TRUE(attend([&] { return r.changements > avant; }));
        l = r.lit();
        ASSERT_TRUE(l);
        EXPECT_EQ(l->texte, c.attendu.texte);
        EXPECT_EQ(l->secret, c.attendu.secret);

        // The owner gone, the clipboard is empty.
        const int encore = r.changements;
        // The program's end closes its connection; the compositor then destroys the source and
        // announces a null selection, which is the change awaited here.
        source.arrete();
        ASSERT_TRUE(attend([&] { return r.changements > encore; }));
        l = r.lit();
        ASSERT_TRUE(l);
        EXPECT_EQ(l->texte, "");
    }
}

// Two routes, two programs: what one puts on the clipboard the other reads
// through the compositor; the first knows when its text is replaced.
TEST_F(Ext, DUneRouteALAutre) {
    Route a, b;
    ASSERT_TRUE(a.pp && b.pp);
    const int vus = b.changements;
    ASSERT_TRUE(a.pp->met_texte("de A\nà B\n"));
    EXPECT_TRUE(a.pp->possede());
    ASSERT_TRUE(attend([&] { return b.changements > vus; }));
    auto l = b.lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "de A\nà B\n");
    // The compositor offers a source to its owner's device too, so this checks that neither that
    // echo nor another's read makes the route think its text was replaced.
    EXPECT_TRUE(a.pp->possede());

    ASSERT_TRUE(b.pp->met_texte("de B"));
    // Waited for, not read at once: the loss is known only when the compositor's cancelled event
    // reaches the first route.
    EXPECT_TRUE(attend([&] { return !a.pp->possede(); }));
    l = a.lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "de B");

    const int vus_a = a.changements;
    // Emptying is seen from the other route, so the change must have gone through the compositor
    // and not only through the state of the route that asked.
    ASSERT_TRUE(b.pp->vide());
    ASSERT_TRUE(attend([&] { return a.changements > vus_a; }));
    l = a.lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "");
}

} // namespace
