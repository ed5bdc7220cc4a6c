// The data-control route in a real sway session (see sous_sway.sh): texts
// copied by wl-copy and other owners are read, ours reach wl-paste.
#include "attente.h"
#include "dossier_temp.h"
#include "presse_papier_wayland.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Lets events already on their way arrive.
void laisse_passer() {
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(4);
    }
}

// The compositor's own socket, for the helpers below while a test points
// WAYLAND_DISPLAY at a relay.
QByteArray compositeur;

void vers_le_compositeur(QProcess& p) {
    if (compositeur.isEmpty()) return;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("WAYLAND_DISPLAY", QString::fromLocal8Bit(compositeur));
    p.setProcessEnvironment(env);
}

// wl-copy with the file's bytes; it goes on serving them in the background.
void wl_copy(const std::string& fichier, const QStringList& options = {}) {
    QProcess p;
    vers_le_compositeur(p);
    p.setStandardInputFile(QString::fromStdString(fichier));
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start("wl-copy", options);
    ASSERT_TRUE(p.waitForFinished(60'000));
    ASSERT_EQ(p.exitCode(), 0);
}

// What wl-paste gets, or nothing when it finds no selection.
// The time wl-paste took, file written, goes to *duree.
std::optional<std::string> wl_paste(const QStringList& options = {},
                                    std::chrono::milliseconds* duree = nullptr) {
    DossierTemp d;
    QProcess p;
    vers_le_compositeur(p);
    p.setStandardOutputFile(QString::fromStdString(d.fichier("colle")));
    p.setStandardErrorFile(QProcess::nullDevice());
    const auto debut = std::chrono::steady_clock::now();
    p.start("wl-paste", QStringList{"--no-newline"} + options);
    if (!p.waitForFinished(60'000) || p.exitCode() != 0) return std::nullopt;
    if (duree)
        *duree = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - debut);
    QFile f(QString::fromStdString(d.fichier("colle")));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll().toStdString();
}

// Another client owning the clipboard: the helper that offers given types.
class Proprietaire {
public:
    explicit Proprietaire(const QStringList& types) {
        p_.start(SOURCE_WAYLAND, types);
        attend([&] { return sortie_.find("prêt\n") != std::string::npos || !en_vie(); });
    }
    ~Proprietaire() {
        p_.terminate();
        p_.waitForFinished();
    }
    bool en_vie() {
        sortie_ += p_.readAllStandardOutput().toStdString();
        return p_.state() != QProcess::NotRunning;
    }
    // How many times the clipboard's readers asked for this type.
    int envois(const std::string& type) {
        en_vie();
        int n = 0;
        for (auto i = sortie_.find("envoi " + type + "\n"); i != std::string::npos;
             i = sortie_.find("envoi " + type + "\n", i + 1))
            ++n;
        return n;
    }
    void tue() {
        p_.kill();
        p_.waitForFinished();
    }

private:
    QProcess p_;
    std::string sortie_;
};

class Wayland : public ::testing::Test {
protected:
    DossierTemp d;
    std::unique_ptr<PressePapier> pp;
    std::vector<Lecture> lus;
    int illisibles = 0;
    int changements = 0;
    std::chrono::steady_clock::time_point moment_lu;

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "pas de session Wayland (lancer par sous_sway.sh)";
        pp = cree_presse_papier_wayland(nullptr);
        ASSERT_TRUE(pp) << "le compositeur n'offre pas data-control";
        QObject::connect(pp.get(), &PressePapier::lu, [this] {
            moment_lu = std::chrono::steady_clock::now();
            while (auto l = pp->prend_lecture())
                lus.push_back(std::move(*l));
        });
        QObject::connect(pp.get(), &PressePapier::illisible, [this] { ++illisibles; });
        QObject::connect(pp.get(), &PressePapier::changement, [this] { ++changements; });
    }

    // One read, answered by lu() or by illisible() (then nullopt).
    std::optional<Lecture> lit() {
        const auto n = lus.size();
        const int i = illisibles;
        pp->demande_lecture();
        EXPECT_TRUE(attend([&] { return lus.size() > n || illisibles > i; }));
        if (lus.size() > n) return lus.back();
        return std::nullopt;
    }

    void copie(const std::string& texte, const QStringList& options = {}) {
        const int c = changements;
        d.ecrit("copie", texte);
        wl_copy(d.fichier("copie"), options);
        ASSERT_TRUE(attend([&] { return changements > c; }));
    }
};

TEST_F(Wayland, TroisTextesCopiesSontLusUneFoisChacunDansLOrdre) {
    std::printf("protocole: %s\n", static_cast<PressePapierWayland*>(pp.get())->protocole());
    EXPECT_TRUE(pp->signale_changements());
    // As the program does: each change is read once.
    QObject::connect(pp.get(), &PressePapier::changement, [this] { pp->demande_lecture(); });
    const std::vector<std::string> textes = {"premier", "deuxième\nligne\n", "3\t4\r\n"};
    for (const auto& t : textes) {
        d.ecrit("copie", t);
        wl_copy(d.fichier("copie"));
        ASSERT_TRUE(attend([&] { return !lus.empty() && lus.back().texte == t; }));
    }
    laisse_passer();
    ASSERT_EQ(lus.size(), textes.size());
    for (std::size_t i = 0; i < textes.size(); ++i) {
        EXPECT_EQ(lus[i].texte, textes[i]);
        EXPECT_FALSE(lus[i].secret);
    }
    EXPECT_EQ(illisibles, 0);
}

TEST_F(Wayland, SansTexteLaLectureEstVide) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(d.fichier("image.png"))));
    const int c = changements;
    wl_copy(d.fichier("image.png"), {"--type", "image/png"});
    ASSERT_TRUE(attend([&] { return changements > c; }));
    auto l = lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "");
    EXPECT_FALSE(l->secret);
    EXPECT_EQ(illisibles, 0);
}

// A text type answered with bytes that are no text: no text.
TEST_F(Wayland, OctetsQuiNeSontPasUnTexte) {
    for (const char* valeur : {"@png", "@latin1"}) {
        SCOPED_TRACE(valeur);
        const int c = changements;
        Proprietaire p({"image/png=@png", QString("UTF8_STRING=") + valeur});
        ASSERT_TRUE(attend([&] { return changements > c; }));
        auto l = lit();
        ASSERT_TRUE(l);
        EXPECT_EQ(l->texte, "");
        EXPECT_FALSE(l->secret);
    }
}

// The owner's answer to the password managers' mark decides.
TEST_F(Wayland, MarqueDesGestionnairesDeMotsDePasse) {
    struct Cas {
        const char* indice;
        Lecture attendu;
    };
    for (const Cas& cas : {Cas{"secret", {"", true}}, Cas{"accepted", {"mot", false}}}) {
        SCOPED_TRACE(cas.indice);
        const int c = changements;
        Proprietaire p({QString("x-kde-passwordManagerHint=") + cas.indice,
                        "text/plain;charset=utf-8=mot", "UTF8_STRING=mot"});
        ASSERT_TRUE(attend([&] { return changements > c; }));
        auto l = lit();
        ASSERT_TRUE(l);
        EXPECT_EQ(l->texte, cas.attendu.texte);
        EXPECT_EQ(l->secret, cas.attendu.secret);
    }
}

// The best text type offered is read; an owner offering only old X names
// is read all the same.
TEST_F(Wayland, TypeDeTexteChoisi) {
    const int c = changements;
    Proprietaire p({"STRING=ancien", "text/plain=simple", "UTF8_STRING=utf8"});
    ASSERT_TRUE(attend([&] { return changements > c; }));
    auto l = lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "utf8");
    EXPECT_EQ(p.envois("UTF8_STRING"), 1);
    EXPECT_EQ(p.envois("STRING"), 0);
}

TEST_F(Wayland, NotreTexteAtteintLesAutresProgrammes) {
    const std::string texte = "héllo\nmonde\n";
    const int c = changements;
    ASSERT_TRUE(pp->met_texte(texte));
    EXPECT_TRUE(pp->possede());
    ASSERT_TRUE(attend([&] { return changements > c; }));
    for (const char* type :
         {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"})
        EXPECT_EQ(wl_paste({"--type", type}), texte) << type;
    // Read back from the text itself: no pipe to this very thread.
    auto l = lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, texte);
    EXPECT_TRUE(pp->possede());

    // Another owner takes the clipboard.
    copie("autre");
    EXPECT_TRUE(attend([&] { return !pp->possede(); }));
    l = lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "autre");

    // Emptied: nothing for wl-paste, an empty text for us.
    const int c2 = changements;
    ASSERT_TRUE(pp->vide());
    EXPECT_FALSE(pp->possede());
    ASSERT_TRUE(attend([&] { return changements > c2; }));
    EXPECT_EQ(wl_paste(), std::nullopt);
    l = lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "");
}

// An owner that goes away takes its offer with it: the clipboard really is
// empty then, and reads so; not before.
TEST_F(Wayland, ProprietaireDisparu) {
    const int c = changements;
    auto p = std::make_unique<Proprietaire>(QStringList{"UTF8_STRING=là"});
    ASSERT_TRUE(attend([&] { return changements > c; }));
    auto l = lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "là");
    const int c2 = changements;
    p->tue();
    ASSERT_TRUE(attend([&] { return changements > c2; }));
    EXPECT_EQ(wl_paste(), std::nullopt);
    l = lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "");
}

// An owner that never answers: the read gives up, and so do the next ones
// at once without asking it again, until the clipboard changes.
TEST_F(Wayland, ProprietaireMuet) {
    const int c = changements;
    Proprietaire p({"UTF8_STRING=@muet"});
    ASSERT_TRUE(attend([&] { return changements > c; }));
    EXPECT_EQ(lit(), std::nullopt);
    EXPECT_EQ(lit(), std::nullopt);
    EXPECT_EQ(p.envois("UTF8_STRING"), 1);
    EXPECT_EQ(illisibles, 2);

    // A route closed in the middle of a read does not wait for it.
    auto autre = cree_presse_papier_wayland(nullptr);
    ASSERT_TRUE(autre);
    autre->demande_lecture();
    autre.reset();

    copie("enfin");
    auto l = lit();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte, "enfin");
}

// The route's own connection cut for real, through a relay between it and
// the compositor, which lives on: the loss is said once, reads give up while
// no connection can be had (no X here to stand in), and once the relay lets
// connections through again the route is back, reads what was copied
// meanwhile and every copy after that.
TEST_F(Wayland, ConnexionCoupeePuisRetablie) {
    const QString nom = QString("relais-%1").arg(QCoreApplication::applicationPid());
    QProcess relais;
    std::string dit;
    auto relais_dit = [&](const char* mot) {
        return attend([&] {
            dit += relais.readAllStandardOutput().toStdString();
            return dit.find(mot) != std::string::npos;
        });
    };
    relais.start(RELAIS_WAYLAND, {nom});
    ASSERT_TRUE(relais_dit("prêt\n"));
    compositeur = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", nom.toLocal8Bit());
    struct Remet {
        ~Remet() {
            qputenv("WAYLAND_DISPLAY", compositeur);
            compositeur.clear();
        }
    } remet;

    std::unique_ptr<PressePapier> r = cree_presse_papier_wayland(nullptr);
    ASSERT_TRUE(r);
    auto* route = static_cast<PressePapierWayland*>(r.get());
    std::vector<std::string> textes;
    int avertissements = 0, echecs = 0;
    QObject::connect(r.get(), &PressePapier::changement, [&] { r->demande_lecture(); });
    QObject::connect(r.get(), &PressePapier::lu, [&] {
        while (auto l = r->prend_lecture())
            textes.push_back(l->texte);
    });
    QObject::connect(r.get(), &PressePapier::illisible, [&] { ++echecs; });
    QObject::connect(r.get(), &PressePapier::avertissement, [&](const std::string& m) {
        ++avertissements;
        EXPECT_FALSE(m.empty());
    });
    auto lu = [&](const std::string& t) {
        return attend([&] { return !textes.empty() && textes.back() == t; });
    };

    copie("avant");
    ASSERT_TRUE(lu("avant"));

    QElapsedTimer depuis;
    depuis.start();
    ::kill(pid_t(relais.processId()), SIGUSR1);
    ASSERT_TRUE(relais_dit("coupé\n"));
    ASSERT_TRUE(attend([&] { return avertissements == 1; }));
    std::printf("perte dite en %lld ms\n", (long long)depuis.elapsed());
    EXPECT_STREQ(route->protocole(), "");
    EXPECT_FALSE(r->met_texte("refusé"));
    const int e = echecs;
    r->demande_lecture();
    EXPECT_TRUE(attend([&] { return echecs > e; }));
    copie("pendant");
    // Several tries to connect again fail meanwhile, and say nothing more.
    QElapsedTimer t;
    t.start();
    attend([&] { return t.elapsed() > 2500; });
    EXPECT_EQ(avertissements, 1);

    depuis.restart();
    ::kill(pid_t(relais.processId()), SIGUSR2);
    ASSERT_TRUE(relais_dit("ouvert\n"));
    ASSERT_TRUE(attend([&] { return *route->protocole() != 0; }));
    EXPECT_TRUE(lu("pendant"));
    std::printf("de retour, la copie faite pendant la coupure lue, en %lld ms\n",
                (long long)depuis.elapsed());
    for (const std::string texte : {"un", "deux", "trois"}) {
        copie(texte);
        EXPECT_TRUE(lu(texte)) << texte;
    }
    laisse_passer();
    const std::vector<std::string> attendus = {"avant", "pendant", "un", "deux", "trois"};
    std::vector<std::string> sans_doubles;
    for (const auto& x : textes)
        if (sans_doubles.empty() || sans_doubles.back() != x) sans_doubles.push_back(x);
    EXPECT_EQ(sans_doubles, attendus);
    EXPECT_EQ(avertissements, 1);

    // Our texts reach the others again.
    ASSERT_TRUE(r->met_texte("de retour"));
    EXPECT_TRUE(attend([] { return wl_paste() == std::optional<std::string>("de retour"); }));
    relais.terminate();
    relais.waitForFinished();
}

// Big texts both ways; the times are shown, not judged.
TEST_F(Wayland, GrandsTextes) {
    std::string grand(100 << 20, 'x');
    for (std::size_t i = 0; i < grand.size(); i += 4096)
        grand[i] = char('a' + (i / 4096) % 26);
    copie(grand);
    // The floor: wl-paste taking the same text from wl-copy, into a file.
    std::chrono::milliseconds duree{};
    EXPECT_TRUE(wl_paste({}, &duree) == grand);
    std::printf("wl-paste de 100 Mo depuis wl-copy, dans un fichier: %lld ms\n",
                (long long)duree.count());
    auto debut = std::chrono::steady_clock::now();
    pp->demande_lecture();
    ASSERT_TRUE(attend([&] { return !lus.empty() || illisibles; }));
    auto ms = [&](std::chrono::steady_clock::time_point fin) {
        return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(fin - debut)
            .count();
    };
    std::printf("lecture de 100 Mo depuis wl-copy: %lld ms\n", ms(moment_lu));
    ASSERT_EQ(lus.size(), 1u);
    EXPECT_TRUE(lus[0].texte == grand);

    grand[7] = 'y';
    const int c = changements;
    ASSERT_TRUE(pp->met_texte(grand));
    ASSERT_TRUE(attend([&] { return changements > c; }));
    auto colle = wl_paste({}, &duree);
    std::printf("wl-paste de 100 Mo posés par nous, dans un fichier: %lld ms\n",
                (long long)duree.count());
    ASSERT_TRUE(colle);
    EXPECT_TRUE(*colle == grand);
}

} // namespace
