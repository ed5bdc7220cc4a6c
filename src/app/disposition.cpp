// The window's controls at their places, sizes and texts (pixels at 96 dpi).
#include "tform1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent owns the control, so nothing here deletes it. The object name lets findChild() and
// style sheets reach it.
template <class W> W* place(QWidget* parent, const char* nom, int x, int y, int w, int h) {
    auto* c = new W(parent);
    c->setObjectName(QString::fromLatin1(nom));
    c->setGeometry(x, y, w, h);
    return c;
}

// The 10 by 13 size is provisional: adjustSize() fits the label to its text. No layout manages it,
// so a longer text set later needs another adjustSize() or it is cut off.
QLabel* etiquette(QWidget* parent, const char* nom, int x, int y, const QString& texte) {
    auto* l = place<QLabel>(parent, nom, x, y, 10, 13);
    l->setText(texte);
    l->adjustSize();
    return l;
}

BoiteTexte* memo(QWidget* parent, const char* nom, int x, int y, int w, int h) {
    return place<BoiteTexte>(parent, nom, x, y, w, h);
}

} // namespace

// Runs before the window is shown: a child added to a parent already visible stays hidden until
// its own show().
void TForm1::construit_controles() {
    auto* defilement = new QScrollArea(this);
    defilement->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    surface = new QWidget;
    surface->setObjectName(QStringLiteral("surface"));
    // Controls must fit inside this size, as scrolling goes no further. The rightmost now ends at
    // 879 + 281 = 1160 and the lowest at 641 + 17 = 658.
    surface->setFixedSize(1172, 669);
    defilement->setWidget(surface);
    // Keeps the surface at its fixed size, so a smaller window gets scroll bars instead of
    // squeezing it.
    defilement->setWidgetResizable(false);
    setCentralWidget(defilement);
    resize(1188, 708);
    QWidget* s = surface;

    SpeedButton1 = place<QToolButton>(s, "SpeedButton1", 10, 8, 113, 33);
    SpeedButton1->setText(QStringLiteral("répertoire ->"));
    // A click leaves the keyboard focus in the field or box that had it.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    Label1 = etiquette(s, "Label1", 133, 15, QStringLiteral("répertoire"));

    Edit_nom_cumul = place<QLineEdit>(s, "Edit_nom_cumul", 550, 39, 109, 21);
    // Set before the connection, so that the initial name does not call Edit_nom_cumulChange().
    // The table's name below follows the same order.
    Edit_nom_cumul->setText(QStringLiteral("pp_cumul.txt"));
    connect(Edit_nom_cumul, &QLineEdit::textChanged, this, &TForm1::Edit_nom_cumulChange);
    Edit_nom_tableau = place<QLineEdit>(s, "Edit_nom_tableau", 718, 39, 109, 21);
    Edit_nom_tableau->setText(QStringLiteral("pp_tableau.txt"));
    connect(Edit_nom_tableau, &QLineEdit::textChanged, this, &TForm1::Edit_nom_tableauChange);
    Label11 = etiquette(s, "Label11", 359, 69, QStringLiteral("fichier"));
    Label19 = etiquette(s, "Label19", 880, 69, QStringLiteral("fichier"));
    Label20 = etiquette(s, "Label20", 960, 48, QStringLiteral("n"));
    Label24 = etiquette(s, "Label24", 1130, 54, QStringLiteral("a"));

    Memo_anc_pp = memo(s, "Memo_anc_pp", 7, 89, 280, 274);
    Label7 = etiquette(s, "Label7", 289, 147, QStringLiteral("lignes"));
    Label8 = etiquette(s, "Label8", 289, 176, QStringLiteral("text ="));
    Label21 = etiquette(s, "Label21", 101, 369, QStringLiteral("a"));
    memo_pp = memo(s, "memo_pp", 7, 417, 280, 201);
    Label2 = etiquette(s, "Label2", 289, 450, QStringLiteral("lignes"));
    Label12 = etiquette(s, "Label12", 289, 479, QStringLiteral("text ="));

    Memo_cumul = memo(s, "Memo_cumul", 359, 89, 280, 529);
    Label13 = etiquette(s, "Label13", 653, 119, QStringLiteral("nb cumuls"));
    Label5 = etiquette(s, "Label5", 653, 147, QStringLiteral("lignes"));
    Label6 = etiquette(s, "Label6", 653, 176, QStringLiteral("text ="));

    RadioGroup_specif = place<QGroupBox>(s, "RadioGroup_specif", 666, 298, 185, 105);
    RadioGroup_specif->setTitle(QStringLiteral("Spécificité"));
    groupe_specif_ = new QButtonGroup(this);
    // The layout places the two buttons inside the group box, so they take no coordinates of their
    // own.
    auto* colonne = new QVBoxLayout(RadioGroup_specif);
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(i == 0 ? QStringLiteral("sondes SCAN") : QStringLiteral("aucune"),
                                   RadioGroup_specif);
        colonne->addWidget(r);
        // The id is the choice's index: checkedId() gives 0 for "sondes SCAN", 1 for "aucune" and
        // -1 while neither is checked, as is the case when this method ends.
        groupe_specif_->addButton(r, i);
    }
    // Moving from one button to the other emits idToggled twice, with false for the button left
    // and true for the one chosen. Acting on true alone gives one call per change.
    connect(groupe_specif_, &QButtonGroup::idToggled, this, [this](int, bool coche) {
        if (coche) RadioGroup_specifClick();
    });

    Memo_tableau = memo(s, "Memo_tableau", 879, 89, 281, 305);
    Label17 = etiquette(s, "Label17", 919, 393, QStringLiteral("a"));
    Label15 = etiquette(s, "Label15", 735, 409, QStringLiteral("nb date"));
    Label16 = etiquette(s, "Label16", 999, 409, QStringLiteral("n"));
    ListBox1 = place<QListWidget>(s, "ListBox1", 687, 425, 153, 193);
    ListBox2 = place<QListWidget>(s, "ListBox2", 879, 425, 281, 193);

    CheckBox_af_mini = place<QCheckBox>(s, "CheckBox_af_mini", 1032, 641, 121, 17);
    CheckBox_af_mini->setText(QStringLiteral("affichage minimum"));
    // toggled also fires when code changes the box with setChecked(), not only on a user's click.
    connect(CheckBox_af_mini, &QCheckBox::toggled, this, &TForm1::CheckBox_af_miniClick);
}
