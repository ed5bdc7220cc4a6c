// The window's controls at their places, sizes, texts, fonts and colours
// (pixels at 96 dpi), their stacking and their tab order.
#include "images.h"
#include "modele_liste.h"
#include "panneau.h"
#include "police.h"
#include "tform1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor marron(128, 0, 0);
const QColor aqua(0, 255, 255);

// Size and weight come from police; only the family list is replaced. Qt tries the families in
// order, so the second one serves where "System" is not installed.
QFont police_systeme() {
    QFont f = police(24, true);
    f.setFamilies({QStringLiteral("System"), QStringLiteral("DejaVu Sans")});
    return f;
}

// Changes one colour role in a copy of the widget's palette and sets it back, so the other roles
// stay as they were. The role has to suit the widget: labels and CheckBox_date take WindowText,
// line edits Text, buttons ButtonText.
void colore(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// Builds any widget type that takes a parent. The parent owns the result, so callers never delete
// it, and x and y count from the parent's top left corner. A control made later lies above its
// earlier siblings until something raises them.
template <class W> W* place(QWidget* parent, const char* nom, int x, int y, int w, int h) {
    auto* c = new W(parent);
    c->setObjectName(QString::fromLatin1(nom));
    c->setGeometry(x, y, w, h);
    return c;
}

// A label sizes itself to its text and never takes the focus.
QLabel* etiquette(QWidget* parent, const char* nom, int x, int y, const QString& texte,
                  const QFont& f = police(11)) {
    // The 1 by 1 size is a placeholder. adjustSize measures the text in the current font, so it
    // must come after both are set; a later change of text or font needs its own adjustSize.
    auto* l = place<QLabel>(parent, nom, x, y, 1, 1);
    l->setFont(f);
    l->setText(texte);
    l->adjustSize();
    return l;
}

// A speed button: drawn on the window, never takes the focus.
QToolButton* bouton_rapide(QWidget* parent, const char* nom, QRect r, const QString& texte,
                           const QFont& f) {
    auto* b = place<QToolButton>(parent, nom, r.x(), r.y(), r.width(), r.height());
    // Without focus, a click leaves the caret in the box where the user was typing. The Tab key
    // skips these buttons too, so donne_raccourcis gives each one a key.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(f);
    legende(b, texte);
    return b;
}

QPushButton* bouton(QWidget* parent, const char* nom, QRect r, const QString& texte,
                    const QFont& f = police(11)) {
    auto* b = place<QPushButton>(parent, nom, r.x(), r.y(), r.width(), r.height());
    b->setFont(f);
    legende(b, texte);
    return b;
}

QLineEdit* saisie(QWidget* parent, const char* nom, QRect r, const QString& texte, bool gras) {
    auto* e = place<QLineEdit>(parent, nom, r.x(), r.y(), r.width(), r.height());
    e->setText(texte);
    e->setFont(police(11, gras));
    colore(e, QPalette::Text, marron);
    return e;
}

BoiteTexte* memo(QWidget* parent, const char* nom, QRect r) {
    // Both scroll bars are always shown, so the room for text stays the same whether the box is
    // empty or full.
    auto* m = place<BoiteTexte>(parent, nom, r.x(), r.y(), r.width(), r.height());
    m->setFont(police(11));
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

template <class L = QListView> L* liste(QWidget* parent, const char* nom, QRect r) {
    auto* l = place<L>(parent, nom, r.x(), r.y(), r.width(), r.height());
    l->setFont(police(11));
    // The view measures one row and reuses its size. Otherwise laying out the list would ask the
    // model about every row and turn every text into a display string. The rows must therefore all
    // have the same height.
    l->setUniformItemSizes(true);
    l->setTextElideMode(Qt::ElideNone); // long rows run past the edge, uncut
    return l;
}

} // namespace

// Builds the whole window once, in a fixed order: controls, help boxes, stacking and tab order,
// keys, then connections. It must run before lire_param, which writes the saved settings into
// these controls.
void TForm1::construit_controles() {
    auto* defilement = new QScrollArea(this);
    defilement->setObjectName(QStringLiteral("defilement"));
    defilement->setFrameShape(QFrame::NoFrame);
    // Only a frame around the surface, never a place for the keys to go.
    defilement->setFocusPolicy(Qt::NoFocus);
    // The surface grows with the window but not below its minimum size. The controls keep their
    // fixed coordinates either way, so a larger window only adds empty room.
    defilement->setWidgetResizable(true);
    surface = new QWidget;
    surface->setObjectName(QStringLiteral("surface"));
    // Scroll bars appear when the window is made smaller than its content.
    surface->setMinimumSize(1165, 669);
    // The surface was made without a parent; the scroll area takes ownership of it here, and the
    // window takes the scroll area on the next line.
    defilement->setWidget(surface);
    setCentralWidget(defilement);
    // This is 23 pixels wider and 39 higher than the surface's minimum of 1165 by 669, so the
    // content fits without scroll bars.
    resize(1188, 708);
    // Children that are given no font of their own, such as the radio buttons and
    // CheckBox_af_mini, inherit this one.
    setFont(police(11));
    QWidget* s = surface;

    // Drawn on the window's surface first, so that every box lies above them.
    const QFont gras13 = police(13, true), gras16 = police(16, true);
    SpeedButton1 = bouton_rapide(s, "SpeedButton1", {10, 8, 113, 33}, "répertoire ->", gras13);
    // Tool tips must be set before donne_raccourcis runs: it adds the key's name in brackets to
    // the text it finds. SpeedButton_aide has no text, so its tip is the key alone.
    SpeedButton1->setToolTip(QStringLiteral("Choix du répertoire des  résultats "));
    Label1 = etiquette(s, "Label1", 133, 15, "répertoire", gras13);
    colore(Label1, QPalette::WindowText, marron);
    SpeedButton_aide = bouton_rapide(s, "SpeedButton_aide", {10, 46, 113, 33}, "Aide", gras13);
    Label14 = etiquette(s, "Label14", 368, 43, "enregistrement automatique dans :");
    Label23 = etiquette(s, "Label23", 684, 42, "et");
    Label11 = etiquette(s, "Label11", 359, 69, "fichier");
    Label19 = etiquette(s, "Label19", 880, 69, "fichier");
    for (QLabel* l : {Label11, Label19})
        colore(l, QPalette::WindowText, marron);
    Label20 = etiquette(s, "Label20", 960, 48, "n");
    SpeedButton_tableau = bouton_rapide(s, "SpeedButton_tableau", {1119, 22, 38, 27}, "PP", gras16);
    SpeedButton_tableau->setToolTip(
        QStringLiteral("copier le tableau dans le  presse-papier pour  les Tableurs"));
    Label24 = etiquette(s, "Label24", 1130, 54, "a", police_systeme());

    // The eight labels of this group belong to the two boxes on the left, and af_mini hides them
    // together with those boxes.
    Label3 = etiquette(s, "Label3", 292, 84, "1", police(24));
    Label7 = etiquette(s, "Label7", 289, 147, "lignes");
    Label8 = etiquette(s, "Label8", 289, 176, "text =");
    Label22 = etiquette(s, "Label22", 307, 233, "->", police_systeme());
    Label21 = etiquette(s, "Label21", 101, 369, "a", police_systeme());
    Label9 = etiquette(s, "Label9", 289, 412, "PP", police(24));
    Label2 = etiquette(s, "Label2", 289, 450, "lignes");
    Label12 = etiquette(s, "Label12", 289, 479, "text =");

    Label4 = etiquette(s, "Label4", 651, 83, "cumul", police(24));
    // montre_scan shows either this button or SpeedButton_tableau, never both, depending on
    // whether the table is shown.
    SpeedButton_cumul = bouton_rapide(s, "SpeedButton_cumul", {735, 82, 38, 27}, "PP", gras16);
    SpeedButton_cumul->setToolTip(QStringLiteral("copier le cumul dans le  presse-papier "));
    for (QToolButton* b : {SpeedButton_tableau, SpeedButton_cumul})
        colore(b, QPalette::ButtonText, marron);
    Label13 = etiquette(s, "Label13", 653, 119, "nb cumuls");
    Label5 = etiquette(s, "Label5", 653, 147, "lignes");
    Label6 = etiquette(s, "Label6", 653, 176, "text =");
    Label10 = etiquette(s, "Label10", 645, 254, "Nom", police(11, true));
    // This x holds only until af_mini runs, which moves the button to 649 in the full display and
    // 745 in the minimum one. The chart's button follows the same x and ends at 472 + 25 = 497, 6
    // pixels above this one.
    SpeedButton2 = bouton_rapide(s, "SpeedButton2", {641, 503, 27, 25}, QString(), police(11));
    SpeedButton2->setIcon(image_fleche_droite());
    SpeedButton2->setIconSize({16, 16});
    SpeedButton2->setToolTip(QStringLiteral("Traiter la spécificité"));
    // The table's chart: right above the arrow, in the free strip between
    // the cumul box and the date list, which nothing covers in any display.
    SpeedButton_graphique =
        bouton_rapide(s, "SpeedButton_graphique", {649, 472, 27, 25}, QString(), police(11));
    SpeedButton_graphique->setIcon(image_graphique());
    SpeedButton_graphique->setIconSize({16, 16});
    SpeedButton_graphique->setToolTip(QStringLiteral("Graphique du tableau"));

    // These four labels go with the two lists: both af_mini and montre_scan show or hide them.
    Label17 = etiquette(s, "Label17", 919, 393, "a", police_systeme());
    Label15 = etiquette(s, "Label15", 735, 409, "nb date");
    Label16 = etiquette(s, "Label16", 999, 409, "n");
    Label18 = etiquette(s, "Label18", 847, 497, "->", police_systeme());

    Image1 = place<QLabel>(s, "Image1", 10, 622, 90, 40);
    // The label is 90 by 40, the logo's exact size, and does not scale it: a change to one size
    // needs the same change to the other.
    Image1->setPixmap(image_logo());
    Label37 = etiquette(s, "Label37", 115, 636, "Glanette, collecte du presse-papier v1.1 2021");

    // The windowed controls, lowest first.
    Memo_anc_pp = memo(s, "Memo_anc_pp", {7, 89, 280, 274});
    Memo_cumul = memo(s, "Memo_cumul", {359, 89, 280, 529});
    // This caption and the next button's are the ones for SCAN; montre_scan replaces both when the
    // specificity changes.
    ButtonEffacerTout =
        bouton(s, "ButtonEffacerTout", {480, 629, 510, 35},
               "<--------------------------- Effacer --------------------------->", gras16);
    ButtonEnregistrerSous = bouton(s, "ButtonEnregistrerSous", {649, 202, 222, 33},
                                   "<= Enregistrer sous.... =>", gras16);
    colore(ButtonEnregistrerSous, QPalette::ButtonText, marron);
    ButtonEnregistrerSous->setToolTip(QStringLiteral("<= le cumul  ET le tableau =>"));
    ButtonEffacer1etPP =
        bouton(s, "ButtonEffacer1etPP", {150, 378, 113, 25}, "Effacer  le PP et (1) ");
    memo_pp = memo(s, "memo_pp", {7, 417, 280, 201});
    Edit_Nom_Prefixe = saisie(s, "Edit_Nom_Prefixe", {678, 250, 89, 21}, "SCAN", true);
    CheckBox_date = place<QCheckBox>(s, "CheckBox_date", 770, 250, 105, 17);
    CheckBox_date->setFont(police(11, true));
    legende(CheckBox_date, QStringLiteral("+ date : heure"));
    colore(CheckBox_date, QPalette::WindowText, marron);
    CheckBox_date->setChecked(true);
    ListBox1 = liste(s, "ListBox1", {687, 425, 153, 193});
    ListBox2 = liste(s, "ListBox2", {879, 425, 281, 193});
    // A view does not own its model, so the window does. Each remplace resets the model, which
    // also clears the selection in its view.
    dates_ = new ModeleListe(this);
    lignes_ = new ModeleListe(this);
    ListBox1->setModel(dates_);
    ListBox2->setModel(lignes_);
    for (QListView* l : {ListBox1, ListBox2})
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The height 305 is repeated in af_mini, so change both together. The minimum display
    // stretches the box to Memo_cumul's height instead: 89 + 529 = 618, the same bottom edge as
    // the lists at 425 + 193.
    Memo_tableau = memo(s, "Memo_tableau", {879, 89, 281, 305});
    // The table opens on its title row; the cumul on its latest copies.
    Memo_tableau->set_ouvre_en_haut(true);

    RadioGroup_specif = place<QGroupBox>(s, "RadioGroup_specif", 666, 298, 185, 105);
    RadioGroup_specif->setTitle(QStringLiteral("Spécificité"));
    groupe_specif_ = new QButtonGroup(this);
    auto* colonne = new QVBoxLayout(RadioGroup_specif);
    // The button's id is i: 0 for "sondes SCAN", 1 for "aucune". Neither is checked here;
    // lire_param passes the saved choice to set_specif_index.
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(
            i == 0 ? QStringLiteral("sondes SCAN") : QStringLiteral("aucune"), RadioGroup_specif);
        r->setObjectName(QStringLiteral("RadioButton_%1").arg(i));
        colonne->addWidget(r);
        groupe_specif_->addButton(r, i);
    }

    ListBox_param = liste<QListWidget>(s, "ListBox_param", {954, 121, 121, 97});
    ListBox_param->hide();
    // The starting names match the defaults in lire_param. setText emits textChanged only for a
    // different text, which is why lire_param also calls the two change handlers itself.
    Edit_nom_cumul = saisie(s, "Edit_nom_cumul", {550, 39, 109, 21}, "pp_cumul.txt", false);
    Edit_nom_tableau = saisie(s, "Edit_nom_tableau", {718, 39, 109, 21}, "pp_tableau.txt", false);
    CheckBox_af_mini = place<QCheckBox>(s, "CheckBox_af_mini", 1032, 641, 121, 17);
    legende(CheckBox_af_mini, QStringLiteral("affichage minimum"));
    // The help boxes must exist before ordonne_controles, which reads and raises each widget in
    // its list and puts these four on top. A new control that takes the focus needs a place in
    // that list.
    construit_aide();
    ordonne_controles();
    donne_raccourcis();

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));

    // The same eventFilter also receives the events of Memo5's viewport and of the four text
    // boxes, so it has to tell them apart by the object watched.
    surface->installEventFilter(this);
    // The signals are connected last, so filling the controls above runs no handler on a
    // half-built window.
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton_aide, &QToolButton::clicked, this, &TForm1::SpeedButton_aideClick);
    connect(Edit_nom_cumul, &QLineEdit::textChanged, this, &TForm1::Edit_nom_cumulChange);
    connect(Edit_nom_tableau, &QLineEdit::textChanged, this, &TForm1::Edit_nom_tableauChange);
    // One change of choice emits idToggled twice: going from 0 to 1 gives (0, false) and (1,
    // true). Testing coche runs the handler once, for the button that became checked.
    connect(groupe_specif_, &QButtonGroup::idToggled, this, [this](int, bool coche) {
        if (coche) RadioGroup_specifClick();
    });
    // toggled fires only on a change. The box starts unchecked, so a saved "true" runs this
    // handler from lire_param and a saved "false" does not.
    connect(CheckBox_af_mini, &QCheckBox::toggled, this, &TForm1::CheckBox_af_miniClick);
    // Panel2 is a label, so it has no clicked signal; Panneau emits clique at each mouse release
    // it receives.
    connect(Panel2, &Panneau::clique, this, &TForm1::Panel2Click);
    connect(ButtonEffacerTout, &QPushButton::clicked, this, &TForm1::ButtonEffacerToutClick);
    connect(ButtonEffacer1etPP, &QPushButton::clicked, this, &TForm1::ButtonEffacer1etPPClick);
    // A button's shortcut clicks it, so the keys set in donne_raccourcis reach the same handlers
    // as the mouse.
    connect(SpeedButton_cumul, &QToolButton::clicked, this, &TForm1::SpeedButton_cumulClick);
    connect(SpeedButton_tableau, &QToolButton::clicked, this, &TForm1::SpeedButton_tableauClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton_graphique, &QToolButton::clicked, this,
            &TForm1::SpeedButton_graphiqueClick);
    connect(ButtonEnregistrerSous, &QPushButton::clicked, this,
            &TForm1::ButtonEnregistrerSousClick);
}
