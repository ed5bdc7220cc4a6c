// The text box on the offscreen platform: its bytes, its line index, and what
// the keyboard, the mouse and the clipboard do to them.
#include "adosse.h"
#include "outils_boite.h"
#include "residence.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

TEST(BoiteTexte, OctetsExactsParRemplacementProlongementEtAjout) {
    BoiteTexte b;
    verifie(b, "");
    b.set_texte("a\r\nb");
    verifie(b, "a\r\nb");
    // Extended: the tail only is indexed, the CR LF across the joint included.
    b.set_texte("a\r\nb\r");
    b.set_texte("a\r\nb\r\nc\xE9\x80\r\n");
    verifie(b, "a\r\nb\r\nc\xE9\x80\r\n");
    b.ajoute("\xFF\xFE lone\nLF\r\n\xF0\x9F\x98\x80");
    verifie(b, "a\r\nb\r\nc\xE9\x80\r\n\xFF\xFE lone\nLF\r\n\xF0\x9F\x98\x80");
    EXPECT_EQ(b.nb_lignes(), 6u);
    EXPECT_EQ(b.ligne(3), "\xFF\xFE lone");
    b.set_texte("autre\r\n\r\n");
    verifie(b, "autre\r\n\r\n");
    b.set_texte("");
    verifie(b, "");
    EXPECT_FALSE(b.modifie());
}

// A text loaded in pieces is given room for all of them and more first: the
// room must stay, even when the empty text goes into an empty box, or every
// later append of a large cumul moves it whole.
TEST(BoiteTexte, LaPlaceReserveeResteAuTexte) {
    BoiteTexte b;
    std::string vide;
    vide.reserve(1 << 20);
    b.set_texte(std::move(vide));
    const char* debut = b.texte().data();
    EXPECT_GE(b.texte().capacity(), std::size_t{1} << 20);
    b.ajoute(std::string(1000, 'a'));
    b.ajoute(std::string(500000, 'b'));
    EXPECT_EQ(b.texte().data(), debut);
    EXPECT_EQ(b.texte().size(), 501000u);
}

// Two boxes show one text without copying it; the one that changes it makes
// its own copy first, and the other box and the shared text stay as they were.
TEST(BoiteTexte, UnTextePartageNEstCopieQuAuChangement) {
    auto t = std::make_shared<const std::string>("un\r\ndeux\r\ntrois");
    BoiteTexte a, b;
    a.set_texte("avant");
    a.set_texte_partage(t);
    b.set_texte_partage(t);
    EXPECT_EQ(a.texte().data(), t->data());
    EXPECT_EQ(b.texte().data(), t->data());
    verifie(a, *t);
    EXPECT_EQ(a.nb_lignes(), 3u);
    EXPECT_FALSE(a.modifie());

    a.place_curseur(2);
    tape(a, "e");
    QTest::keyClick(&a, Qt::Key_Z, Qt::ControlModifier);
    tape(a, "E");
    verifie(a, "unE\r\ndeux\r\ntrois");
    EXPECT_TRUE(a.modifie());
    b.ajoute("\r\nquatre");
    verifie(b, "un\r\ndeux\r\ntrois\r\nquatre");
    EXPECT_EQ(*t, "un\r\ndeux\r\ntrois");

    // A shared text that extends the one shown indexes its tail only, and
    // the whole text selected and replaced keeps the shared one for undo.
    auto suite = std::make_shared<const std::string>(b.texte() + "\r\ncinq");
    b.set_texte_partage(suite);
    verifie(b, *suite);
    b.selectionne_tout();
    tape(b, "x");
    verifie(b, "x");
    b.annule();
    verifie(b, *suite);
}

// A box shown the text that another box shows shared takes that box's
// index: the same lines and widest line as its own scan gives, whatever it
// showed before; an own text is copied as set_texte would.
TEST(BoiteTexte, LeMemeTexteQuUneAutreBoite) {
    auto t = std::make_shared<const std::string>(lignes_de_sonde(20000) + "ligne la plus longue " +
                                                 std::string(300, 'x') + "\r\nfin");
    BoiteTexte a, b, seule;
    a.set_texte_partage(t);
    seule.set_texte_partage(t);
    for (const std::string& avant :
         {std::string(), std::string("autre\r\ntexte"), t->substr(0, 5000)}) {
        SCOPED_TRACE(avant.size());
        b.set_texte(avant);
        b.set_texte_comme(a);
        EXPECT_EQ(b.texte().data(), t->data());
        verifie(b, *t);
        EXPECT_EQ(b.horizontalScrollBar()->maximum(), seule.horizontalScrollBar()->maximum());
        EXPECT_EQ(b.verticalScrollBar()->maximum(), seule.verticalScrollBar()->maximum());
    }
    // The index shared is copied before a change: the other box keeps its own.
    b.place_curseur(t->size() - 1);
    b.remplace_selection("\r\n");
    verifie(a, *t);
    tape(b, "z");
    EXPECT_EQ(a.texte(), *t);
    BoiteTexte propre;
    propre.set_texte("a\r\nb");
    b.set_texte_comme(propre);
    verifie(b, "a\r\nb");
}

// A large text's index made ahead, off the window's thread, gives the box
// the lines and widest line its own scan gives: set whole, or appended after
// a line start; after a line not ended, the box scans the joint itself.
TEST(BoiteTexte, UnIndexFaitAilleurs) {
    const std::string t = lignes_de_sonde(20000) + "la plus longue " + std::string(300, 'x') +
                          "\r\n\xC3\xA9\nfin";
    auto partage = std::make_shared<const std::string>(t);
    const auto index = std::make_shared<texte::IndexLignes>(texte::index_de(t));
    for (const std::string& avant : {std::string(), std::string("a\r\nb\r\n"),
                                     std::string("pas fini"), std::string(400, 'y') + "\r\n"}) {
        SCOPED_TRACE(avant.size());
        BoiteTexte fait, seule;
        fait.set_texte(avant);
        fait.ajoute(t, index.get());
        seule.set_texte(avant);
        seule.ajoute(t);
        verifie(fait, avant + t);
        EXPECT_EQ(fait.horizontalScrollBar()->maximum(), seule.horizontalScrollBar()->maximum());
        // The same text made already in a larger buffer, after a line break
        // or not: taken whole, the same lines as the box's own scan.
        for (const std::string_view saut : {std::string_view(), std::string_view("\r\n")}) {
            BoiteTexte agrandie;
            agrandie.set_texte(avant);
            const std::string attendu = avant + std::string(saut) + t;
            std::string tampon = attendu;
            const char* const octets = tampon.data();
            agrandie.ajoute_agrandi(std::move(tampon), saut.size(), index.get());
            verifie(agrandie, attendu);
            EXPECT_EQ(agrandie.texte().data(), octets) << "the buffer is taken, not copied";
            seule.set_texte(attendu);
            EXPECT_EQ(agrandie.horizontalScrollBar()->maximum(),
                      seule.horizontalScrollBar()->maximum());
        }
        seule.set_texte(avant);
        seule.ajoute(t);
        // A table's end replaced, from a line start inside or at the end.
        for (const std::size_t depuis : {avant.size() / 2, avant.size()}) {
            if (depuis > 0 && depuis < avant.size() && avant[depuis - 1] != '\n') continue;
            fait.set_texte(avant + "x\r\n");
            fait.remplace_fin(depuis, t, index.get());
            seule.set_texte(avant + "x\r\n");
            seule.remplace_fin(depuis, t);
            verifie(fait, seule.texte());
            EXPECT_EQ(fait.horizontalScrollBar()->maximum(), seule.horizontalScrollBar()->maximum());
        }
        fait.set_texte(avant);
        fait.set_texte_partage(partage, index);
        verifie(fait, t);
        seule.set_texte(t);
        EXPECT_EQ(fait.horizontalScrollBar()->maximum(), seule.horizontalScrollBar()->maximum());
        EXPECT_EQ(fait.verticalScrollBar()->maximum(), seule.verticalScrollBar()->maximum());
    }
    // Room made ahead in a copy of the index (on the write's thread), taken
    // back only while the text is the one it was copied from.
    for (const bool change : {false, true}) {
        BoiteTexte b;
        b.set_texte(t);
        auto place = b.index_avec_place(100000);
        ASSERT_NE(place, nullptr);
        EXPECT_GE(place->debuts.capacity(), b.nb_lignes() + 100000);
        if (change) {
            b.place_curseur(5);
            b.remplace_selection("\r\n");
        }
        b.prend_index_agrandi(place);
        b.ajoute(t);
        verifie(b, change ? t.substr(0, 5) + "\r\n" + t.substr(5) + t : t + t);
    }

    // The index given stays as it was made when the box changes.
    const std::vector<std::size_t> avant = index->debuts;
    BoiteTexte b;
    b.set_texte_partage(partage, index);
    b.place_curseur(10);
    b.remplace_selection("\r\nz");
    EXPECT_EQ(index->debuts, avant);
}

// The same text moved into a larger buffer, as a large copy's room is made:
// lines, view and caret stay, the undo history and the edit mark go as with
// set_texte, and the room is the new buffer's.
TEST(BoiteTexte, LeMemeTexteAvecPlusDePlace) {
    const std::string t = lignes_de_sonde(2000);
    BoiteTexte b;
    b.set_texte(t);
    b.place_curseur(100);
    tape(b, "z");
    const std::string edite = b.texte();
    const int haut = b.verticalScrollBar()->value();
    std::string grand;
    grand.reserve(4 * edite.size());
    grand.assign(edite);
    b.set_texte_agrandi(std::move(grand));
    verifie(b, edite);
    EXPECT_GE(b.texte().capacity(), 4 * edite.size());
    EXPECT_EQ(b.curseur(), 101u);
    EXPECT_EQ(b.verticalScrollBar()->value(), haut);
    EXPECT_FALSE(b.modifie());
    EXPECT_FALSE(b.peut_annuler());
}

// While its text is read elsewhere the box refuses the user's edits (keys,
// undo, paste) and still takes the program's.
TEST(BoiteTexte, EnLectureSeuleSeulLeProgrammeEcrit) {
    BoiteTexte b;
    b.set_texte("ab");
    b.place_curseur(2);
    tape(b, "c");
    ASSERT_EQ(b.texte(), "abc");
    b.set_lecture_seule(true);
    tape(b, "d");
    QTest::keyClick(&b, Qt::Key_Backspace);
    QTest::keyClick(&b, Qt::Key_Z, Qt::ControlModifier);
    QApplication::clipboard()->setText("collé");
    QTest::keyClick(&b, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(b.texte(), "abc");
    b.ajoute("\r\nsuite");
    EXPECT_EQ(b.texte(), "abc\r\nsuite");
    b.set_lecture_seule(false);
    tape(b, "!");
    EXPECT_EQ(b.texte(), "abc\r\nsuite!");
}

TEST(BoiteTexte, UnAjoutGardeLaVueAuBoutOuLaOuElleEst) {
    BoiteTexte b;
    b.resize(300, 200);
    b.set_texte(lignes_de_sonde(1000 * 40));
    QScrollBar* v = b.verticalScrollBar();
    v->setValue(v->maximum());
    const int bout = v->value();
    b.ajoute("x\r\ny\r\nz");
    EXPECT_EQ(v->value(), bout + 2);
    EXPECT_EQ(v->value(), v->maximum());
    v->setValue(10);
    b.set_texte(b.texte() + "\r\nw");
    EXPECT_EQ(v->value(), 10);
    // A text that does not extend the shown one is shown from its top.
    b.set_texte("nouveau");
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(v->maximum(), 0);
}

// The program replacing a text's end, as a table's changed lines: exact
// bytes and index, the view where it was (or at the end), nothing marked as
// the user's edit.
TEST(BoiteTexte, LaFinRemplaceeGardeLeDebutEtLaVue) {
    BoiteTexte b;
    b.resize(300, 200);
    const std::string debut = lignes_de_sonde(200 * 40);
    b.set_texte(debut + "ancienne\r\nfin");
    QScrollBar* v = b.verticalScrollBar();
    v->setValue(7);
    b.remplace_fin(debut.size(), "nouvelle\r\nplus\r\nlongue \xC3\xA9");
    verifie(b, debut + "nouvelle\r\nplus\r\nlongue \xC3\xA9");
    EXPECT_EQ(v->value(), 7);
    EXPECT_FALSE(b.modifie());
    v->setValue(v->maximum());
    b.remplace_fin(debut.size(), "courte");
    verifie(b, debut + "courte");
    EXPECT_EQ(v->value(), v->maximum());
    // At the very end it is an append; from 0, a whole new text.
    b.remplace_fin(b.texte().size(), "\r\nsuite");
    verifie(b, debut + "courte\r\nsuite");
    b.remplace_fin(0, "tout");
    verifie(b, "tout");
}

TEST(BoiteTexte, LaLigneLaPlusLongueDonneLaPorteeHorizontale) {
    BoiteTexte b;
    b.resize(200, 100);
    b.set_texte("court\r\n" + std::string(400, 'm') + "\r\ncourt");
    EXPECT_GT(b.horizontalScrollBar()->maximum(), 1000);
    b.set_texte("court");
    EXPECT_EQ(b.horizontalScrollBar()->maximum(), 0);
    b.ajoute(std::string(400, 'm'));
    EXPECT_GT(b.horizontalScrollBar()->maximum(), 1000);
}

TEST(BoiteTexte, EditionsAuClavier) {
    const Edition cas[] = {
        {"insertion au milieu", "abc", 1, 1, texte_tape("xé"), octets("axébc")},
        // Typed in the system's encoding: UTF-8, or the code page's one byte each.
        {"caractères tapés", "", 0, 0, texte_tape("é€°"),
         texte::utf8 ? "\xC3\xA9\xE2\x82\xAC\xC2\xB0" : "\xE9\x80\xB0"},
        {"entrée au milieu", "ab\r\ncd", 1, 1, touche(Qt::Key_Return), "a\r\nb\r\ncd"},
        {"entrée au bout", "ab", 2, 2, touche(Qt::Key_Enter), "ab\r\n"},
        {"retour arrière sur CR LF", "ab\r\ncd", 4, 4, touche(Qt::Key_Backspace), "abcd"},
        {"retour arrière au début", "ab", 0, 0, touche(Qt::Key_Backspace), "ab"},
        {"suppr en fin de ligne", "ab\r\ncd", 2, 2, touche(Qt::Key_Delete), "abcd"},
        {"suppr au bout", "ab", 2, 2, touche(Qt::Key_Delete), "ab"},
        {"retour arrière après é", octets("aé"), octets("aé").size(), octets("aé").size(),
         touche(Qt::Key_Backspace), "a"},
        // In the code page these four bytes are four characters (ð Ÿ ˜ €).
        {"retour arrière après 4 octets", "a\xF0\x9F\x98\x80z", 5, 5, touche(Qt::Key_Backspace),
         texte::utf8 ? "az" : "a\xF0\x9F\x98z"},
        {"suppr avant é", octets("éa"), 0, 0, touche(Qt::Key_Delete), "a"},
        {"octet Latin-1 effacé seul", "a\xE9\xE9", 3, 3, touche(Qt::Key_Backspace), "a\xE9"},
        {"octets Latin-1 gardés", "\xE9t\xE9\r\nx", 6, 6, texte_tape("y"), "\xE9t\xE9\r\nxy"},
        {"sélection remplacée", "hello world", 5, 0, texte_tape("X"), "X world"},
        {"sélection sur trois lignes", "ab\r\ncd\r\nef", 1, 9, touche(Qt::Key_Backspace), "af"},
        {"sélection coupée par entrée", "ab\r\ncd", 1, 5, touche(Qt::Key_Return), "a\r\nd"},
        {"maj flèches sur é et CR LF", octets("é\r\nx"), 0, 0,
         puis(puis(touche(Qt::Key_Right, Qt::ShiftModifier),
                   touche(Qt::Key_Right, Qt::ShiftModifier)),
              texte_tape("y")),
         "yx"},
        {"flèche droite sur CR LF", "a\r\nb", 1, 1, puis(touche(Qt::Key_Right), texte_tape("z")),
         "a\r\nzb"},
        {"flèche gauche sur CR LF", "a\r\nb", 3, 3, puis(touche(Qt::Key_Left), texte_tape("z")),
         "az\r\nb"},
        {"flèche gauche réduit la sélection", "abcd", 3, 1,
         puis(touche(Qt::Key_Left), texte_tape("z")), "azbcd"},
        {"fin de ligne", "abc\r\ndef", 5, 5, puis(touche(Qt::Key_End), texte_tape("!")),
         "abc\r\ndef!"},
        {"début de ligne", "abc\r\ndef", 7, 7, puis(touche(Qt::Key_Home), texte_tape("!")),
         "abc\r\n!def"},
        {"début du texte", "abc\r\ndef", 7, 7,
         puis(touche(Qt::Key_Home, Qt::ControlModifier), texte_tape("!")), "!abc\r\ndef"},
        {"fin du texte", "abc\r\ndef", 1, 1,
         puis(touche(Qt::Key_End, Qt::ControlModifier), texte_tape("!")), "abc\r\ndef!"},
        {"ligne du dessus", "aaa\r\naaa", 7, 7, puis(touche(Qt::Key_Up), texte_tape("!")),
         "aa!a\r\naaa"},
        {"ligne du dessous", "aaa\r\naaa", 1, 1, puis(touche(Qt::Key_Down), texte_tape("!")),
         "aaa\r\na!aa"},
        {"page suivante", "a\r\nb\r\nc", 0, 0, puis(touche(Qt::Key_PageDown), texte_tape("!")),
         "a\r\nb\r\nc!"},
        {"page précédente", "a\r\nb\r\nc", 6, 6, puis(touche(Qt::Key_PageUp), texte_tape("!")),
         "!a\r\nb\r\nc"},
        // Tab moves the focus on: a tab already in the text stays, none is typed.
        {"maj fin puis tabulation", "x\tabc\r\nd", 2, 2,
         puis(touche(Qt::Key_End, Qt::ShiftModifier), touche(Qt::Key_Tab)), "x\tabc\r\nd"},
        {"tout sélectionner puis taper", "abc\r\ndef", 2, 2,
         puis(touche(Qt::Key_A, Qt::ControlModifier), texte_tape("à la main")),
         octets("à la main")},
        {"contrôle non tapé", "ab", 1, 1, touche(Qt::Key_B, Qt::ControlModifier), "ab"},
        {"alt non tapé", "ab", 1, 1, touche(Qt::Key_B, Qt::AltModifier), "ab"},
    };
    for (const Edition& c : cas) {
        SCOPED_TRACE(c.nom);
        BoiteTexte b;
        b.resize(200, 100);
        b.set_texte(c.avant);
        b.place_curseur(c.ancre);
        b.place_curseur(c.curseur, true);
        c.geste(b);
        verifie(b, c.apres);
        EXPECT_EQ(b.modifie(), c.avant != c.apres);
    }
}

// A long run of edits chosen by a fixed seed: after each one the index
// still matches the bytes, and the CR LF pairs nobody deleted are whole.
TEST(BoiteTexte, LIndexSuitUneLongueSuiteDEditions) {
    BoiteTexte b;
    b.resize(200, 100);
    b.set_texte("ab\r\ncé\xFF\nlone LF\r\n\xF0\x9F\x98\x80\r\n\r\nfin");
    std::mt19937 alea(42);
    const std::function<void(BoiteTexte&)> gestes[] = {
        touche(Qt::Key_Return), touche(Qt::Key_Backspace),
        touche(Qt::Key_Delete), texte_tape("x"),
        texte_tape("é"),        touche(Qt::Key_Right, Qt::ShiftModifier),
        touche(Qt::Key_Down),   touche(Qt::Key_Up, Qt::ShiftModifier),
        touche(Qt::Key_End),    [](BoiteTexte& c) { c.ajoute("\r\nsuite\n"); },
    };
    for (int i = 0; i < 3000; ++i) {
        b.place_curseur(alea() % (b.texte().size() + 1), alea() % 4 == 0);
        gestes[alea() % std::size(gestes)](b);
        ASSERT_EQ(lignes(b), lignes_attendues(b.texte())) << "après l'édition " << i;
        const std::string& t = b.texte();
        ASSERT_TRUE(b.curseur() <= t.size() &&
                    (b.curseur() == 0 || t[b.curseur() - 1] != '\r' || t[b.curseur()] != '\n'));
        if (t.size() > 4000) b.set_texte(t.substr(t.size() / 2));
    }
}

// In UTF-8, é is 5-6 and 😀 7-10; in the code page each of these bytes is
// a character of its own.
TEST(BoiteTexte, LeCurseurNeTombeNiDansUnCrLfNiDansUnCaractere) {
    BoiteTexte b;
    b.set_texte("ab\r\nc\xC3\xA9\xF0\x9F\x98\x80");
    const std::pair<std::size_t, std::size_t> cas[] = {{3, 2},
                                                       {6, texte::utf8 ? 5 : 6},
                                                       {8, texte::utf8 ? 7 : 8},
                                                       {10, texte::utf8 ? 7 : 10},
                                                       {99, 11}};
    for (const auto& [demande, obtenu] : cas) {
        b.place_curseur(demande);
        EXPECT_EQ(b.curseur(), obtenu) << demande;
    }
}

TEST(BoiteTexte, MethodeDeSaisieEtPressePapier) {
    // An input method's characters: one beyond Latin-1 in UTF-8; in the code
    // page, two it holds.
    const std::string saisi = texte::utf8 ? "ü字" : "ü€";
    BoiteTexte b;
    b.set_texte(octets("début"));
    b.place_curseur(b.texte().size());
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromStdString(saisi));
    QApplication::sendEvent(&b, &commit);
    verifie(b, octets("début" + saisi));

    QApplication::clipboard()->setText(QStringLiteral("x\ny\r\nz\rw"));
    QTest::keyClick(&b, Qt::Key_V, Qt::ControlModifier);
    verifie(b, octets("début" + saisi + "x\r\ny\r\nz\r\nw"));

    b.place_curseur(0);
    b.place_curseur(octets("début" + saisi + "x\r\n").size(), true);
    QTest::keyClick(&b, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString("début" + saisi + "x\n"));
    b.place_curseur(0);
    b.place_curseur(octets("dé").size(), true);
    QTest::keyClick(&b, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("dé"));
    verifie(b, octets("but" + saisi + "x\r\ny\r\nz\r\nw"));
}

// Ctrl+C and Ctrl+X give other programs LF breaks: what decoding the
// selection's bytes and replacing CR LF by LF in Qt gives, lone CRs and bytes
// that are not UTF-8 included.
TEST(BoiteTexte, CopieAvecSautsLf) {
    const std::string textes[] = {
        "a\r\nb\r\n",
        "seul\rCR\r",
        "x\r\r\ny",
        "été € 漢字\r\n😀\r\n",
        "caf\xe9\r\n\xff\xfe\r\r\n\xc3",
        std::string("nul\0\r\nfin", 9),
    };
    for (const std::string& t : textes) {
        SCOPED_TRACE(::testing::PrintToString(t));
        const QString attendu = QString::fromLocal8Bit(t.data(), static_cast<qsizetype>(t.size()))
                                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        BoiteTexte b;
        b.set_texte(t);
        QTest::keyClick(&b, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&b, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), attendu);
        verifie(b, t);
        QApplication::clipboard()->clear();
        QTest::keyClick(&b, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), attendu);
        verifie(b, "");
    }
}

TEST(BoiteTexte, LaSourisPlaceLeCurseurEtSelectionne) {
    BoiteTexte b;
    b.resize(300, 200);
    b.set_texte("aaaa\r\nbbbb\r\ncccc");
    QWidget* v = b.viewport();
    const int h = QFontMetrics(b.font()).lineSpacing();
    clic(v, QPoint(250, 4 + h + h / 2));
    EXPECT_EQ(b.curseur(), 10u); // end of the second line
    clic(v, QPoint(1, 5));
    EXPECT_EQ(b.curseur(), 0u);
    clic(v, QPoint(1, 4 + 2 * h + h / 2), Qt::ShiftModifier);
    EXPECT_EQ(b.ancre(), 0u);
    EXPECT_EQ(b.curseur(), 12u);

    // A drag from the first line down to below the text selects to its end
    // (a click first: a press inside the selection would drag it away).
    clic(v, QPoint(1, 5));
    const QPoint de(1, 5), a(290, 190);
    QMouseEvent appui(QEvent::MouseButtonPress, de, v->mapToGlobal(de), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(v, &appui);
    QMouseEvent glisse(QEvent::MouseMove, a, v->mapToGlobal(a), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(v, &glisse);
    EXPECT_EQ(b.ancre(), 0u);
    EXPECT_EQ(b.curseur(), b.texte().size());
}

TEST(BoiteTexte, LeTexteEstPeint) {
    BoiteTexte b;
    b.resize(200, 100);
    b.set_texte("");
    const QImage vide = b.viewport()->grab().toImage();
    b.set_texte("MMMM\r\nWWWW");
    const QImage plein = b.viewport()->grab().toImage();
    EXPECT_EQ(vide.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_NE(vide, plein);
}

TEST(BoiteTexte, GrosTexte) {
    BoiteTexte b;
    b.resize(280, 529);
    std::string t = lignes_de_sonde(50u << 20);
    const auto nb = static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')) + 1;
    const std::string copie = t;
    b.set_texte(std::move(t));
    EXPECT_EQ(b.nb_lignes(), nb);
    EXPECT_TRUE(b.texte() == copie);
    EXPECT_FALSE(b.grab().isNull());
    b.verticalScrollBar()->setValue(b.verticalScrollBar()->maximum() / 2);
    EXPECT_FALSE(b.grab().isNull());
    b.ajoute("fin\r\n");
    EXPECT_EQ(b.nb_lignes(), nb + 1);
    EXPECT_EQ(b.ligne(nb - 1), "fin");
    // An edit in the middle moves the starts after it.
    b.place_curseur(b.texte().size() / 2);
    QTest::keyClick(&b, Qt::Key_Return);
    EXPECT_EQ(b.nb_lignes(), nb + 2);
    EXPECT_EQ(b.ligne(nb), "fin");
}

// A large text of the box's own goes to a file by steps while the event loop
// is free, and lets go of its pages once read; what the program and the
// user write afterwards (an edit in the middle, its undo, an append, a new
// end) is kept exactly, before and after the pages are let go again.
TEST(BoiteTexte, UnGrandTexteVaDansUnFichierSansPerdreUnOctet) {
    if (!util::Adossement::disponible())
        GTEST_SKIP() << "pas de textes adossés à un fichier sur ce système ou dans cette "
                        "construction";
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 8 << 20); // as the program does
#endif
    BoiteTexte b;
    b.resize(280, 529);
    std::string modele = lignes_de_sonde(24u << 20);
    std::string t = modele;
    t.reserve(2 * t.size());
    b.set_texte(std::move(t));
    const auto anonymes = [&b] { return residence(b.texte().data(), b.texte().size()).anonymes; };
    const auto attend_fichier = [&] {
        for (int i = 0; i < 500 && anonymes() > 256; ++i)
            QTest::qWait(10);
        return anonymes();
    };
    EXPECT_LE(attend_fichier(), 256u) << "Ko anonymes: le texte n'est pas allé au fichier";
    EXPECT_TRUE(b.texte() == modele);

    const std::size_t milieu = b.texte().size() / 2;
    b.place_curseur(milieu);
    b.remplace_selection("saisi ici");
    modele.insert(b.ancre() - 9, "saisi ici");
    EXPECT_TRUE(b.texte() == modele);
    const std::string apres_saisie = modele;
    b.annule();
    modele.erase(milieu, 9);
    EXPECT_TRUE(b.texte() == modele);
    b.retablit();
    EXPECT_TRUE(b.texte() == apres_saisie);
    modele = apres_saisie;
    b.ajoute("fin\r\n");
    modele += "fin\r\n";
    const std::size_t coupe = modele.rfind("\r\n", modele.size() - 4096) + 2;
    b.remplace_fin(coupe, "nouvelle fin\r\n");
    modele.replace(coupe, std::string::npos, "nouvelle fin\r\n");
    EXPECT_TRUE(b.texte() == modele);
    EXPECT_EQ(b.nb_lignes(), lignes_attendues(modele).size());

    // Large parts given by pieces (a table made again, a large paste): from
    // near the start, into a new buffer; in the middle, in place, with the
    // bytes after them moved; at the end, in place.
    const auto numerotees = [](std::size_t taille, const std::string& marque) {
        std::string n;
        for (std::size_t i = 0; n.size() < taille; ++i)
            n += marque + std::to_string(i) + "\t1,5\r\n";
        return n;
    };
    EXPECT_LE(attend_fichier(), 256u);
    const std::size_t debut = modele.find("\r\n") + 2;
    const std::string refait = numerotees(20u << 20, "refait ");
    b.remplace_fin(debut, refait);
    modele.replace(debut, std::string::npos, refait);
    EXPECT_TRUE(b.texte() == modele);
    const std::size_t ligne = modele.find("\r\n", 12u << 20) + 2;
    const std::string colle = numerotees(18u << 20, "collé ");
    b.place_curseur(ligne);
    b.remplace_selection(colle);
    modele.insert(ligne, colle);
    EXPECT_TRUE(b.texte() == modele);
    verifie(b, modele);
    // Larger than the buffer's room: a new buffer, the bytes after it too.
    const std::size_t de = modele.find("\r\n", 30u << 20) + 2;
    const std::size_t a = modele.find("\r\n", 31u << 20) + 2;
    b.place_curseur(de);
    b.place_curseur(a, true);
    b.remplace_selection(refait);
    modele.replace(de, a - de, refait);
    EXPECT_TRUE(b.texte() == modele);
    verifie(b, modele);

    // Backed again, then let go of: every byte is still there, and painted.
    EXPECT_LE(attend_fichier(), 256u);
    QTest::qWait(2500);
    EXPECT_LT(residence(b.texte().data(), b.texte().size()).rss, 4096u);
    EXPECT_TRUE(b.texte() == modele);
    b.verticalScrollBar()->setValue(b.verticalScrollBar()->maximum() / 3);
    EXPECT_FALSE(b.grab().isNull());
}

} // namespace

// A box that opens on its top shows a text set into it empty from its first
// line, caret first, and keeps its view as the text grows; the other kind
// follows the end.
TEST(BoiteTexte, OuvertureEnHautOuEnBas) {
    for (const bool en_haut : {true, false}) {
        SCOPED_TRACE(en_haut);
        BoiteTexte b;
        b.resize(300, 200);
        b.set_ouvre_en_haut(en_haut);
        b.set_texte(lignes_de_sonde(100 * 40));
        QScrollBar* v = b.verticalScrollBar();
        ASSERT_GT(v->maximum(), 0);
        EXPECT_EQ(v->value(), en_haut ? 0 : v->maximum());
        EXPECT_EQ(b.curseur(), en_haut ? 0u : b.texte().size());
        b.ajoute("\r\nencore");
        EXPECT_EQ(v->value(), en_haut ? 0 : v->maximum());
    }
}
