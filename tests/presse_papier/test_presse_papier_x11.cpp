// The X11 reader against real owners under an Xvfb of its own: xclip, Qt's
// own clipboard, and the test owner `proprietaire` (mute, bursts, secret,
// picture); and our own texts served to real readers: xclip, and a reader
// that stops half-way.
#include "presse_papier_x11.h"
#include "serveur_x.h"
#include "texte.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct Reponse {
    bool arrivee = false;
    bool lisible = false;
    Lecture lecture;
};

// One read, waited for while the event loop runs.
Reponse lit(PressePapier& pp) {
    Reponse r;
    QEventLoop boucle;
    QObject::connect(&pp, &PressePapier::lu, &boucle, [&] {
        r = {true, true, pp.prend_lecture().value_or(Lecture{})};
        boucle.quit();
    });
    QObject::connect(&pp, &PressePapier::illisible, &boucle, [&] {
        r = {true, false, {}};
        boucle.quit();
    });
    QTimer::singleShot(20000, &boucle, &QEventLoop::quit);
    pp.demande_lecture();
    boucle.exec();
    return r;
}

bool attend(QSignalSpy& spy, qsizetype n) {
    QDeadlineTimer fin(20000);
    while (spy.count() < n && !fin.hasExpired())
        spy.wait(static_cast<int>(fin.remainingTime()));
    return spy.count() >= n;
}

// A process of the test, killed when it goes out of scope.
struct Arrete {
    void operator()(QProcess* p) const {
        p->kill();
        p->waitForFinished();
        delete p;
    }
};
using Processus = std::unique_ptr<QProcess, Arrete>;

Processus lance(const QString& programme, const QStringList& arguments) {
    Processus p(new QProcess);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(programme, arguments);
    p->waitForStarted();
    return p;
}

// A 20 MB text with both line breaks and multi-byte characters, sent in
// pieces by any owner.
std::string grand_texte() {
    std::string t;
    t.reserve(20 << 20);
    for (int i = 0; t.size() < (20u << 20); ++i)
        t +=
            "2021-01-01 12:00:" + std::to_string(i) + "\t12,5\tmesure é€" + (i % 3 ? "\r\n" : "\n");
    return t;
}

class PressePapierX11Test : public ::testing::Test {
protected:
    std::unique_ptr<PressePapier> pp = cree_presse_papier_x11(nullptr);
    std::unique_ptr<QSignalSpy> changements;

    void SetUp() override {
        ASSERT_TRUE(pp);
        changements = std::make_unique<QSignalSpy>(pp.get(), &PressePapier::changement);
    }

    // Puts the bytes on the clipboard through xclip, and waits until the
    // reader has seen it take the clipboard.
    void copie(const std::string& octets, const QString& cible = "UTF8_STRING") {
        const qsizetype avant = changements->count();
        QProcess xclip;
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.setStandardErrorFile(QProcess::nullDevice());
        xclip.start("xclip", {"-selection", "clipboard", "-t", cible, "-i"});
        xclip.write(octets.data(), static_cast<qint64>(octets.size()));
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(60000));
        ASSERT_TRUE(attend(*changements, avant + 1));
    }

    // Starts the test owner and waits until the reader has seen it take the
    // clipboard; it runs until the end of the test.
    QProcess& proprietaire(const QStringList& arguments) {
        const qsizetype avant = changements->count();
        lances.push_back(lance(PROPRIETAIRE, arguments));
        EXPECT_TRUE(attend(*changements, avant + 1));
        return *lances.back();
    }

    void TearDown() override {
        // xclip takes the clipboard from the test's owners before they end,
        // so that their end tells the next test's reader nothing.
        if (!lances.empty()) copie("");
        lances.clear();
    }

private:
    std::vector<Processus> lances;
};

TEST_F(PressePapierX11Test, TextesTelsQuDonnes) {
    EXPECT_TRUE(pp->signale_changements());
    struct Cas {
        std::string donne;
        QString cible;
        std::string attendu;
    };
    const Cas cas[] = {
        {"un\ndeux\n", "UTF8_STRING", "un\ndeux\n"},
        {"a\r\nb\r\nfin", "UTF8_STRING", "a\r\nb\r\nfin"},
        {"été € 漢字\n", "UTF8_STRING", "été € 漢字\n"},
        {"utf-8 en type MIME é", "text/plain;charset=utf-8", "utf-8 en type MIME é"},
        {"caf\xe9\n", "STRING", "café\n"}, // Latin-1 as the X type says
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attendu);
        copie(c.donne, c.cible);
        const Reponse r = lit(*pp);
        ASSERT_TRUE(r.lisible);
        EXPECT_EQ(r.lecture.texte, c.attendu);
        EXPECT_FALSE(r.lecture.secret);
    }
}

// Bytes that are no text under a text target are no text: a clipboard
// without text, not a text of garbage.
TEST_F(PressePapierX11Test, OctetsQuiNeSontPasUnTexte) {
    struct Cas {
        std::string donne;
        QString cible;
    };
    const Cas cas[] = {
        {"caf\xe9\n", "UTF8_STRING"},                   // Latin-1 said to be UTF-8
        {std::string("a\0b", 3), "UTF8_STRING"},        // a NUL
        {"\xc3\x28 coupé", "text/plain;charset=utf-8"}, // a cut sequence
        {std::string("un\0deux", 6), "STRING"},         // a NUL in Latin-1
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.cible.toStdString() + " " + ::testing::PrintToString(c.donne));
        copie(c.donne, c.cible);
        const Reponse r = lit(*pp);
        ASSERT_TRUE(r.lisible);
        EXPECT_EQ(r.lecture.texte, "");
        EXPECT_FALSE(r.lecture.secret);
    }
    // A picture that its owner also offers as UTF8_STRING, answered with the
    // picture's bytes.
    proprietaire({"image_en_texte"});
    const Reponse r = lit(*pp);
    ASSERT_TRUE(r.lisible);
    EXPECT_EQ(r.lecture.texte, "");
    EXPECT_FALSE(r.lecture.secret);
}

TEST_F(PressePapierX11Test, GrandTexteEnMorceaux) {
    const std::string texte = grand_texte();
    copie(texte);
    const Reponse r = lit(*pp);
    ASSERT_TRUE(r.lisible);
    EXPECT_EQ(r.lecture.texte.size(), texte.size());
    EXPECT_TRUE(r.lecture.texte == texte);
}

TEST_F(PressePapierX11Test, SansTexteOuSecret) {
    {
        // Left by hand: nobody holds the clipboard then.
        const qsizetype avant = changements->count();
        Processus image = lance(PROPRIETAIRE, {"image"});
        ASSERT_TRUE(attend(*changements, avant + 1));
        const Reponse r = lit(*pp);
        ASSERT_TRUE(r.lisible);
        EXPECT_EQ(r.lecture.texte, "");
        EXPECT_FALSE(r.lecture.secret);

        image.reset();
        ASSERT_TRUE(attend(*changements, avant + 2));
        const Reponse vide = lit(*pp);
        ASSERT_TRUE(vide.lisible);
        EXPECT_EQ(vide.lecture.texte, "");
        EXPECT_FALSE(vide.lecture.secret);
    }
    proprietaire({"secret", "mot de passe"});
    const Reponse r = lit(*pp);
    ASSERT_TRUE(r.lisible);
    EXPECT_TRUE(r.lecture.secret);
    EXPECT_EQ(r.lecture.texte, "");
}

TEST_F(PressePapierX11Test, ChaqueCopieDUneRafaleSignalee) {
    // Each change read as it is signalled, as the window does.
    std::vector<std::string> lus;
    {
        QObject ecoute; // the route's one reader until the burst is over
        QObject::connect(pp.get(), &PressePapier::changement, &ecoute,
                         [&] { pp->demande_lecture(); });
        QObject::connect(pp.get(), &PressePapier::lu, &ecoute, [&] {
            while (auto l = pp->prend_lecture())
                lus.push_back(std::move(l->texte));
        });
        const qsizetype avant = changements->count();
        proprietaire({"rafale", "5", "200", "copie"});
        ASSERT_TRUE(attend(*changements, avant + 5));
        QEventLoop boucle;
        QTimer::singleShot(400, &boucle, &QEventLoop::quit);
        boucle.exec();
        EXPECT_EQ(changements->count(), avant + 5);
    }

    // In order, and the last one is what stays.
    ASSERT_FALSE(lus.empty());
    EXPECT_TRUE(std::is_sorted(lus.begin(), lus.end())) << ::testing::PrintToString(lus);
    EXPECT_EQ(lus.back(), "copie5");
    const Reponse r = lit(*pp);
    ASSERT_TRUE(r.lisible);
    EXPECT_EQ(r.lecture.texte, "copie5");
}

TEST_F(PressePapierX11Test, ProprietaireMuetNeFigePasLaFenetre) {
    proprietaire({"muet"});

    // The window's event loop keeps running while the read waits.
    QElapsedTimer depuis;
    qint64 plus_long = 0;
    QTimer battement;
    QObject::connect(&battement, &QTimer::timeout,
                     [&] { plus_long = std::max(plus_long, depuis.restart()); });
    depuis.start();
    battement.start(50);
    const Reponse r = lit(*pp);
    battement.stop();
    ASSERT_TRUE(r.arrivee);
    EXPECT_FALSE(r.lisible);
    EXPECT_LT(plus_long, 1500);

    // The same owner is not asked again; another reader stopped in the
    // middle of its wait ends at once.
    EXPECT_FALSE(lit(*pp).lisible);
    {
        auto autre = cree_presse_papier_x11(nullptr);
        autre->demande_lecture();
        QEventLoop boucle;
        QTimer::singleShot(100, &boucle, &QEventLoop::quit);
        boucle.exec();
    }

    // A new owner is read again.
    copie("après\n");
    const Reponse apres = lit(*pp);
    ASSERT_TRUE(apres.lisible);
    EXPECT_EQ(apres.lecture.texte, "après\n");
}

// Qt takes the clipboard with the time of the last event its thread has
// seen, and the server refuses a time older than the current owner's: just
// after another program took the clipboard, a take can be refused until Qt's
// thread has seen that (a window clicked always has); met_texte() says so.
// `crlf`: the text is given shared, its CR LF pairs to be served as LF.
bool met_des_que_possible(PressePapier& pp, const std::string& texte, bool crlf = false) {
    QDeadlineTimer fin(10000);
    const auto partage = std::make_shared<const std::string>(texte);
    while (crlf ? !pp.met_texte_crlf(partage) : !pp.met_texte(texte)) {
        if (fin.hasExpired()) return false;
        QEventLoop boucle;
        QTimer::singleShot(20, &boucle, &QEventLoop::quit);
        boucle.exec();
    }
    return true;
}

TEST_F(PressePapierX11Test, NotreTexteServiParQt) {
    const qsizetype avant = changements->count();
    ASSERT_TRUE(met_des_que_possible(*pp, "à nous\n"));
    EXPECT_TRUE(pp->possede());
    ASSERT_TRUE(attend(*changements, avant + 1));
    const Reponse r = lit(*pp);
    ASSERT_TRUE(r.lisible);
    EXPECT_EQ(r.lecture.texte, "à nous\n");

    copie("à eux\n");
    EXPECT_FALSE(pp->possede());

    const qsizetype avant_encore = changements->count();
    ASSERT_TRUE(met_des_que_possible(*pp, "encore\n"));
    ASSERT_TRUE(attend(*changements, avant_encore + 1));
    const qsizetype avant_vide = changements->count();
    ASSERT_TRUE(pp->vide());
    ASSERT_TRUE(attend(*changements, avant_vide + 1));
    EXPECT_FALSE(pp->possede());
    const Reponse vide = lit(*pp);
    ASSERT_TRUE(vide.lisible);
    EXPECT_EQ(vide.lecture.texte, "");
}

// A widget of the program copying through Qt's clipboard (a box's Ctrl+C, a
// line edit's copy) leaves Qt's connection the owner, but the text is no
// longer the one the route put there: it is read like any other.
TEST_F(PressePapierX11Test, UnTexteCopieParUnWidgetNEstPasLeNotre) {
    const qsizetype avant_mise = changements->count();
    ASSERT_TRUE(met_des_que_possible(*pp, "à nous\n"));
    EXPECT_TRUE(pp->possede());
    ASSERT_TRUE(attend(*changements, avant_mise + 1));
    const std::string copies[] = {"copié d'une boîte\nligne 2", "SCAN", "à nous\n"};
    for (const std::string& t : copies) {
        SCOPED_TRACE(t);
        const qsizetype avant = changements->count();
        // Qt claims the clipboard with the last server time it has seen; on
        // a loaded machine that time may still be older than the route's
        // claim, and the server then refuses it ("Cannot set X11 selection
        // owner"). A user's copy comes with a fresh event: tried again after
        // Qt has read its events, as the next key press would be.
        QGuiApplication::clipboard()->setText(QString::fromStdString(t));
        for (int essai = 0; essai < 20 && pp->possede(); ++essai) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            QGuiApplication::clipboard()->setText(QString::fromStdString(t));
        }
        EXPECT_FALSE(pp->possede());
        ASSERT_TRUE(attend(*changements, avant + 1));
        EXPECT_FALSE(pp->possede());
        const Reponse r = lit(*pp);
        ASSERT_TRUE(r.lisible);
        EXPECT_EQ(r.lecture.texte, t);
    }

    // The route's own text again, then a copy in the primary selection only
    // (a selection made with the mouse), which leaves the clipboard alone.
    const qsizetype avant_encore = changements->count();
    ASSERT_TRUE(met_des_que_possible(*pp, "encore à nous\n"));
    EXPECT_TRUE(pp->possede());
    ASSERT_TRUE(attend(*changements, avant_encore + 1));
    QGuiApplication::clipboard()->setText(QStringLiteral("sélection"), QClipboard::Selection);
    EXPECT_TRUE(pp->possede());
    copie("à eux\n");
    EXPECT_FALSE(pp->possede());
}

// Copies made while the window's thread is busy (a large text taken, a
// file written) are each read, in order, by a route that reads each change
// itself: xclip serves a text only until the next copy takes its place.
TEST_F(PressePapierX11Test, RafalePendantQueLaFenetreEstOccupee) {
    std::unique_ptr<PressePapier> route = cree_presse_papier_x11(nullptr);
    ASSERT_TRUE(route);
    static_cast<PressePapierX11*>(route.get())->lit_de_lui_meme();
    EXPECT_TRUE(route->lit_chaque_changement());
    std::vector<Lecture> lues;
    QObject::connect(route.get(), &PressePapier::lu, [&] {
        while (auto l = route->prend_lecture())
            lues.push_back(std::move(*l));
    });
    std::vector<std::string> attendus;
    for (int i = 0; i < 5; ++i)
        attendus.push_back("copie " + std::to_string(i));
    std::thread copies([&] {
        for (const std::string& t : attendus) {
            const std::string commande =
                "printf '" + t + "' | xclip -selection clipboard -i >/dev/null 2>&1";
            EXPECT_EQ(std::system(commande.c_str()), 0);
            // xclip's server takes the clipboard after xclip returns: the next
            // copy waits until it serves this one, however loaded the machine.
            const std::string verifie =
                "for i in $(seq 500); do [ \"$(xclip -o -selection clipboard 2>/dev/null)\" = '" +
                t + "' ] && exit 0; sleep 0.01; done; exit 1";
            EXPECT_EQ(std::system(verifie.c_str()), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // This thread runs no event loop meanwhile, as a busy window would not.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    copies.join();
    QDeadlineTimer fin(20000);
    while (lues.size() < attendus.size() && !fin.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::vector<std::string> textes;
    for (const Lecture& l : lues)
        textes.push_back(l.texte);
    EXPECT_EQ(textes, attendus);

    // Our own text is known as ours without being read back.
    lues.clear();
    ASSERT_TRUE(met_des_que_possible(*route, "à nous\n"));
    while (lues.empty() && !fin.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(lues.size(), 1u);
    EXPECT_TRUE(lues[0].nous);
    EXPECT_EQ(lues[0].texte, "");
}

// What `xclip -o` reads of the clipboard for a target.
std::string xclip_lit(const QString& cible) {
    QProcess xclip;
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", cible});
    if (!xclip.waitForFinished(60000)) return "(xclip ne rend rien)";
    const QByteArray b = xclip.readAllStandardOutput();
    return {b.constData(), static_cast<std::size_t>(b.size())};
}

TEST_F(PressePapierX11Test, NotreTexteServiAuxLecteurs) {
    struct Cas {
        std::string texte;
        QString cible;
        std::string attendu;
        bool crlf = false;
    };
    const std::string grand = grand_texte();
    // Pieces go by an even number of bytes: after one byte, every piece
    // ends between the CR and the LF of a pair.
    std::string paires = "x";
    for (int i = 0; i < (10 << 20); ++i)
        paires += "\r\n";
    paires += "\ry";
    const Cas cas[] = {
        {"à nous\n", "UTF8_STRING", "à nous\n"},
        {"à nous\n", "text/plain;charset=utf-8", "à nous\n"},
        {"à nous\n", "STRING", "\xE0 nous\n"},
        {"", "UTF8_STRING", ""},
        {grand, "UTF8_STRING", grand},
        // Served with LF breaks, converted as they go.
        {"à\r\nnous\r\n", "UTF8_STRING", "à\nnous\n", true},
        {"à\r\nnous\r\n", "STRING", "\xE0\nnous\n", true},
        {"", "UTF8_STRING", "", true},
        {grand, "UTF8_STRING", texte::crlf_en_lf(grand), true},
        {paires, "UTF8_STRING", texte::crlf_en_lf(paires), true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.cible.toStdString() + " " + std::to_string(c.texte.size()) +
                     (c.crlf ? " crlf" : ""));
        ASSERT_TRUE(met_des_que_possible(*pp, c.texte, c.crlf));
        EXPECT_EQ(xclip_lit(c.cible), c.attendu);
        EXPECT_TRUE(pp->possede());
    }
    const std::string cibles = xclip_lit("TARGETS");
    for (const char* c : {"UTF8_STRING", "STRING", "TARGETS", "TIMESTAMP"})
        EXPECT_NE(cibles.find(c), std::string::npos) << cibles;
}

// A reader that asks for a large text and never takes its pieces holds up
// neither the other readers nor the window.
TEST_F(PressePapierX11Test, UnLecteurArreteNeRetientPasLesAutres) {
    const std::string grand = grand_texte();
    ASSERT_TRUE(met_des_que_possible(*pp, grand));

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    auto atome = [c](const char* nom) -> xcb_atom_t {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
            xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nom)), nom), nullptr),
            &std::free);
        return r ? r->atom : XCB_NONE;
    };
    const xcb_atom_t clipboard = atome("CLIPBOARD"), utf8 = atome("UTF8_STRING"),
                     incr = atome("INCR"), prop = atome("LECTEUR_ARRETE");
    const xcb_window_t w = xcb_generate_id(c);
    const xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_create_window(c, 0, w, ecran->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(c, w, clipboard, utf8, prop, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_atom_t type = XCB_NONE;
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        const bool notifie = (ev->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
        std::free(ev);
        if (!notifie) continue;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, XCB_ATOM_ANY, 0, 1), nullptr),
            &std::free);
        type = r ? r->type : xcb_atom_t{XCB_NONE};
        break;
    }
    // The text goes in pieces; this reader never deletes the property that
    // would ask for the next one.
    EXPECT_EQ(type, incr);
    EXPECT_TRUE(pp->envoie_encore()); // what lets our own text wait to be taken
    EXPECT_EQ(xclip_lit("UTF8_STRING"), grand);
    xcb_disconnect(c);
    EXPECT_EQ(xclip_lit("UTF8_STRING"), grand);
}

// Emptying the clipboard leaves it to nobody, whoever held it.
TEST_F(PressePapierX11Test, ViderLaisseLePressePapierANul) {
    copie("à eux\n");
    const qsizetype avant = changements->count();
    ASSERT_TRUE(pp->vide());
    ASSERT_TRUE(attend(*changements, avant + 1));
    const Reponse r = lit(*pp);
    ASSERT_TRUE(r.lisible);
    EXPECT_EQ(r.lecture.texte, "");
}

} // namespace

int main(int argc, char** argv) {
    return tests_sous_xvfb<QGuiApplication>(argc, argv);
}
