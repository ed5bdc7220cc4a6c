// Selecting: word moves and deletes on the keyboard, the mouse's double and
// triple clicks, the view scrolling while a drag is out of it, and drag and
// drop inside the box and from outside.
#include "outils_boite.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>

namespace {

// Each case: the text, the caret, one key, the anchor and caret after.
struct Mot {
    const char* nom;
    std::string texte;
    std::size_t curseur;
    Qt::Key cle;
    Qt::KeyboardModifiers mods;
    std::size_t ancre_apres, curseur_apres;
};

constexpr auto ctrl = Qt::ControlModifier;
const auto ctrl_maj = Qt::ControlModifier | Qt::ShiftModifier;

TEST(Mots, DeplacementsParMot) {
    const Mot cas[] = {
        {"mot puis espaces", "un deux trois", 0, Qt::Key_Right, ctrl, 3, 3},
        {"depuis un espace", "un deux trois", 2, Qt::Key_Right, ctrl, 3, 3},
        {"dernier mot", "un deux trois", 8, Qt::Key_Right, ctrl, 13, 13},
        {"fin de ligne vers la suivante", "ab\r\ncd", 2, Qt::Key_Right, ctrl, 4, 4},
        {"ponctuation à part", "a.b, c", 0, Qt::Key_Right, ctrl, 1, 1},
        {"suite de ponctuation", "a.b, c", 1, Qt::Key_Right, ctrl, 2, 2},
        {"ponctuation puis espace", "a.b, c", 3, Qt::Key_Right, ctrl, 5, 5},
        {"lettres accentuées", "été là", 0, Qt::Key_Right, ctrl, 6, 6},
        {"espace insécable",
         "a\xC2\xA0"
         "b",
         0, Qt::Key_Right, ctrl, 3, 3},
        {"retour au début du mot", "un deux trois", 6, Qt::Key_Left, ctrl, 3, 3},
        {"mot précédent par-dessus les espaces", "un deux trois", 8, Qt::Key_Left, ctrl, 3, 3},
        {"ponctuation en arrière", "a.b, c", 5, Qt::Key_Left, ctrl, 3, 3},
        {"début de ligne vers la fin de la précédente", "ab\r\ncd", 4, Qt::Key_Left, ctrl, 2, 2},
        {"au début du texte", "ab", 0, Qt::Key_Left, ctrl, 0, 0},
        {"maj étend vers la droite", "un deux trois", 3, Qt::Key_Right, ctrl_maj, 3, 8},
        {"maj étend vers la gauche", "un deux trois", 13, Qt::Key_Left, ctrl_maj, 13, 8},
    };
    for (const Mot& c : cas) {
        SCOPED_TRACE(c.nom);
        BoiteTexte b;
        b.set_texte(c.texte);
        b.place_curseur(c.curseur);
        QTest::keyClick(&b, c.cle, c.mods);
        EXPECT_EQ(b.ancre(), c.ancre_apres);
        EXPECT_EQ(b.curseur(), c.curseur_apres);
    }
}

TEST(Mots, EffacementsParMot) {
    const Edition cas[] = {
        {"mot avant", "un deux trois", 13, 13, touche(Qt::Key_Backspace, ctrl), "un deux "},
        {"espaces et mot avant", "un deux trois", 8, 8, touche(Qt::Key_Backspace, ctrl),
         "un trois"},
        {"mot après", "un deux trois", 0, 0, touche(Qt::Key_Delete, ctrl), "deux trois"},
        {"milieu de mot", "un deux trois", 5, 5, touche(Qt::Key_Delete, ctrl), "un detrois"},
        {"saut avant", "ab\r\ncd", 4, 4, touche(Qt::Key_Backspace, ctrl), "abcd"},
        {"saut après", "ab\r\ncd", 2, 2, touche(Qt::Key_Delete, ctrl), "abcd"},
        {"la sélection d'abord", "un deux trois", 3, 5, touche(Qt::Key_Backspace, ctrl),
         "un ux trois"},
        {"multi-octets", "\xC3\xA9t\xC3\xA9 l\xC3\xA0", 9, 9, touche(Qt::Key_Backspace, ctrl),
         "\xC3\xA9t\xC3\xA9 "},
    };
    for (const Edition& c : cas) {
        SCOPED_TRACE(c.nom);
        BoiteTexte b;
        b.set_texte(c.avant);
        b.place_curseur(c.ancre);
        b.place_curseur(c.curseur, true);
        c.geste(b);
        verifie(b, c.apres);
    }
}

// ---- The mouse ----

void souris(QWidget* w, QEvent::Type t, QPoint p, Qt::MouseButton bouton, Qt::MouseButtons tenus,
            Qt::KeyboardModifiers m = {}) {
    QMouseEvent e(t, p, w->mapToGlobal(p), bouton, tenus, m);
    QApplication::sendEvent(w, &e);
}

// What Qt sends for a double click, and a third press for a triple one.
void double_clic(QWidget* w, QPoint p) {
    clic(w, p);
    souris(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    souris(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, {});
}

struct Boite {
    BoiteTexte b;
    QFontMetrics fm{b.font()};
    explicit Boite(const std::string& t) {
        b.resize(400, 200);
        b.set_texte(t);
        b.place_curseur(0);
    }
    // Just inside the character after the first `avant` characters of line n.
    QPoint point(const QString& avant, int n = 0) const {
        return {4 + fm.horizontalAdvance(avant) + 1,
                4 + n * b.hauteur_ligne() + b.hauteur_ligne() / 2};
    }
};

TEST(Souris, DoubleEtTripleClic) {
    Boite x("un deux, trois\r\nsuite");
    QWidget* v = x.b.viewport();
    double_clic(v, x.point("un d"));
    EXPECT_EQ(x.b.ancre(), 3u);
    EXPECT_EQ(x.b.curseur(), 7u);
    // A third press right after: the line with its break.
    clic(v, x.point("un d"));
    EXPECT_EQ(x.b.ancre(), 0u);
    EXPECT_EQ(x.b.curseur(), 16u);
    // Punctuation is a word of its own.
    double_clic(v, x.point("un deux"));
    EXPECT_EQ(x.b.ancre(), 7u);
    EXPECT_EQ(x.b.curseur(), 8u);
    // A double click on the last line, past its end: its last word.
    double_clic(v, QPoint(390, x.point("", 1).y()));
    EXPECT_EQ(x.b.ancre(), 16u);
    EXPECT_EQ(x.b.curseur(), 21u);
}

TEST(Souris, GlisserApresDoubleClicEtendParMots) {
    Boite x("un deux trois quatre");
    QWidget* v = x.b.viewport();
    const QPoint p = x.point("un deux t");
    clic(v, p);
    souris(v, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    souris(v, QEvent::MouseMove, x.point("un deux trois qu"), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(x.b.ancre(), 8u);
    EXPECT_EQ(x.b.curseur(), 20u);
    souris(v, QEvent::MouseMove, x.point("u"), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(x.b.ancre(), 13u);
    EXPECT_EQ(x.b.curseur(), 0u);
    souris(v, QEvent::MouseButtonRelease, x.point("u"), Qt::LeftButton, {});
}

// Held below the view, the mouse makes the view scroll and the selection
// follow, until the button is released.
TEST(Souris, DefilementEnGlissantHorsDeLaVue) {
    std::string t;
    for (int i = 0; i < 200; ++i)
        t += "ligne " + std::to_string(i) + "\r\n";
    Boite x(t);
    QWidget* v = x.b.viewport();
    QScrollBar* barre = x.b.verticalScrollBar();
    souris(v, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    const QPoint dessous(50, v->height() + 3 * x.b.hauteur_ligne());
    souris(v, QEvent::MouseMove, dessous, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(barre->value(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return barre->value() >= 10; }, 10000));
    EXPECT_EQ(x.b.ancre(), 0u);
    // The caret is on the last line in sight.
    const std::size_t derniere = static_cast<std::size_t>(barre->value()) +
                                 static_cast<std::size_t>((v->height() - 4) / x.b.hauteur_ligne()) -
                                 1;
    const std::string ligne = "ligne " + std::to_string(derniere);
    const std::size_t debut = x.b.texte().find(ligne + "\r\n");
    EXPECT_GE(x.b.curseur(), debut);
    EXPECT_LE(x.b.curseur(), debut + ligne.size());
    souris(v, QEvent::MouseButtonRelease, dessous, Qt::LeftButton, {});
    const int arret = barre->value();
    QTest::qWait(200);
    EXPECT_EQ(barre->value(), arret);
}

// ---- Drag and drop, the drops made by hand ----

void depose(BoiteTexte& b, const QMimeData* d, QPoint p, Qt::KeyboardModifiers m) {
    QWidget* v = b.viewport();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent entre(p, actions, d, Qt::LeftButton, m);
    QApplication::sendEvent(v, &entre);
    QDragMoveEvent bouge(p, actions, d, Qt::LeftButton, m);
    QApplication::sendEvent(v, &bouge);
    QDropEvent lache(QPointF(p), actions, d, Qt::LeftButton, m);
    QApplication::sendEvent(v, &lache);
}

TEST(GlisserDeposer, DansLaBoiteEtDeDehors) {
    struct Cas {
        const char* nom;
        std::size_t de, a; // the selection dragged; none when equal
        QString dehors;    // else a text from outside
        const char* avant; // where it is dropped: after these characters
        Qt::KeyboardModifiers mods;
        std::string apres;
    };
    const Cas cas[] = {
        {"déplacée à la fin", 3, 8, {}, "un deux trois", Qt::ShiftModifier, "un troisdeux "},
        {"déplacée au début", 8, 13, {}, "", Qt::ShiftModifier, "troisun deux "},
        {"copiée avec Ctrl", 3, 8, {}, "un deux trois", Qt::ControlModifier, "un deux troisdeux "},
        {"lâchée sur elle-même", 3, 8, {}, "un de", Qt::ShiftModifier, "un deux trois"},
        {"texte de dehors", 0, 0, QStringLiteral("x\ny"), "un ", Qt::NoModifier,
         "un x\r\nydeux trois"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Boite x("un deux trois");
        std::unique_ptr<QMimeData> d;
        if (c.de != c.a) {
            x.b.place_curseur(c.de);
            x.b.place_curseur(c.a, true);
            d.reset(x.b.donnees_selection());
            EXPECT_EQ(d->text().toStdString(), x.b.texte().substr(c.de, c.a - c.de));
        } else {
            d = std::make_unique<QMimeData>();
            d->setText(c.dehors);
        }
        depose(x.b, d.get(), x.point(QString::fromUtf8(c.avant)) - QPoint(1, 0), c.mods);
        verifie(x.b, c.apres);
        // A move is one step to undo.
        QTest::keyClick(&x.b, Qt::Key_Z, Qt::ControlModifier);
        verifie(x.b, "un deux trois");
    }
}

// The selection handed to a drag keeps its text when the box changes under
// it, and no longer counts as the box's own.
TEST(GlisserDeposer, LesDonneesGardentLeurTexte) {
    BoiteTexte b;
    b.set_texte("abc def");
    b.place_curseur(4);
    b.place_curseur(7, true);
    std::unique_ptr<QMimeData> d(b.donnees_selection());
    b.place_curseur(0);
    tape(b, "xyz ");
    EXPECT_EQ(d->text(), QStringLiteral("def"));
    b.set_texte("autre");
    EXPECT_EQ(d->text(), QStringLiteral("def"));
}

} // namespace
