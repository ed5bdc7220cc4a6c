// The display modes, the SCAN controls shown or hidden with the specificity,
// and the help panel.
#ifdef GLANETTE_GRAPHIQUE
#include "graphique.h"
#endif
#include "nom_propose.h"
#include "panneau.h"
#include "police.h"
#include "texte_qt.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

namespace {

const QStringList texte_aide = {
    "",
    "                             Glanette",
    "",
    "  Le programme récupère toutes les secondes une éventuelle nouvelle copie",
    "  de texte dans le presse-papier pour en faire un cumul.",
    "",
    "  Si le programme est fermé, le cumul est gardé dans un fichier.",
    "  Il ne sera \"mis à zéro\" que par un clic sur [<--Effacer-->]",
    "",
    "  Selon la spécificité de traitement, ce cumul est \"transformé\" en tableau",
    "  de données séparées par des tabulations.",
    "",
    "  La spécificité SCAN nécessite de copier avec l'intitulé des colonnes qui",
    "  servira à l'affectation. Un test sur la date et l'heure évitera toute",
    "  redondance.",
    "",
    "  les fichiers suivis :",
    "",
    "",
    "                       ",
    " ",
};

// A help box: aqua, no scroll bars, long lines wrapped at its edge.
QPlainTextEdit* boite_aide(QWidget* parent, const char* nom, QRect r, int px, bool gras) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(nom));
    m->setGeometry(r);
    m->setFont(police(px, gras));
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette p = m->palette();
    p.setColor(QPalette::Base, QColor(0, 255, 255));
    m->setPalette(p);
    m->hide();
    return m;
}

Panneau* panneau(QWidget* parent, const char* nom, QRect r, const QString& texte) {
    auto* p = new Panneau(parent);
    p->setObjectName(QString::fromLatin1(nom));
    p->setGeometry(r);
    p->setText(texte);
    p->setFont(police(19, true));
    p->setFocusPolicy(Qt::NoFocus);
    QPalette c = p->palette();
    c.setColor(QPalette::Window, QColor(0, 255, 255));
    p->setPalette(c);
    p->hide();
    return p;
}

// Panel1 shows the name of the help text's second line in its own font. The
// spaces before that name are narrower in a substitute font than in "MS Sans
// Serif", so the name would start left of the panel and show beside it: the
// line stays in the text but is drawn in no colour.
void cache_titre(QPlainTextEdit* aide) {
    QTextCursor c(aide->document()->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat invisible;
    invisible.setForeground(Qt::transparent);
    c.mergeCharFormat(invisible);
}

} // namespace

void TForm1::construit_aide() {
    Memo5 = boite_aide(surface, "Memo5", {6, 84, 635, 535}, 16, true);
    Memo5->setPlainText(texte_aide.join(QLatin1Char('\n')));
    cache_titre(Memo5);
    Memo5->viewport()->installEventFilter(this);
    Panel1 = panneau(surface, "Panel1", {146, 102, 255, 41}, QStringLiteral("Glanette"));
    Panel2 = panneau(surface, "Panel2", {379, 573, 241, 40}, QStringLiteral("Fermer"));
    Memo1 = boite_aide(surface, "Memo1", {16, 448, 609, 120}, 16, false);
    Memo1->setPlainText(QStringLiteral("Memo1"));
}

void TForm1::ordonne_controles() {
    // Stacking and the Tab key follow one order; panels take no focus.
    QWidget* const ordre[] = {Memo_anc_pp,
                              Memo_cumul,
                              ButtonEffacerTout,
                              ButtonEnregistrerSous,
                              ButtonEffacer1etPP,
                              memo_pp,
                              Edit_Nom_Prefixe,
                              CheckBox_date,
                              ListBox1,
                              ListBox2,
                              Memo_tableau,
                              RadioGroup_specif,
                              ListBox_param,
                              Edit_nom_cumul,
                              Edit_nom_tableau,
                              CheckBox_af_mini,
                              Memo5,
                              Panel1,
                              Panel2,
                              Memo1};
    QWidget* avant = nullptr;
    const auto suit = [&avant](QWidget* w) {
        if (w->focusPolicy() == Qt::NoFocus) return;
        if (avant) setTabOrder(avant, w);
        avant = w;
    };
    for (QWidget* w : ordre) {
        w->raise();
        suit(w);
        // The group takes no focus itself: its buttons come in its place.
        if (w == RadioGroup_specif)
            for (QAbstractButton* b : groupe_specif_->buttons())
                suit(b);
    }
}

void TForm1::donne_raccourcis() {
    // The buttons drawn on the surface take no focus: each has a key of its
    // own, named in its tool tip, so that every command can be reached
    // without a mouse. A key acts only while its button is shown.
    const std::pair<QToolButton*, QKeySequence> touches[] = {
        {SpeedButton1, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {SpeedButton_aide, QKeySequence(Qt::Key_F1)},
        {SpeedButton_cumul, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {SpeedButton_tableau, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
        {SpeedButton2, QKeySequence(Qt::Key_F5)},
        {SpeedButton_graphique, QKeySequence(Qt::CTRL | Qt::Key_G)}};
    for (const auto& [b, touche] : touches) {
        b->setShortcut(touche);
        const QString nom = touche.toString(QKeySequence::NativeText);
        b->setToolTip(b->toolTip().isEmpty()
                          ? nom
                          : b->toolTip() + QStringLiteral(" (") + nom + QLatin1Char(')'));
    }
    // The boxes take Ctrl+G as "find next" (F3 stays theirs): while the
    // chart's button is shown, the key is the button's (eventFilter).
    for (BoiteTexte* b : {Memo_anc_pp, memo_pp, Memo_cumul, Memo_tableau})
        b->installEventFilter(this);
    // Escape closes the help while it is open.
    ferme_aide_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    ferme_aide_->setEnabled(false);
    connect(ferme_aide_, &QShortcut::activated, this, [this] { montre_aide(false); });
}

void TForm1::af_mini(bool complet) {
    QWidget* const details[] = {Memo_anc_pp, memo_pp,
                                Label3,      Label7,
                                Label8,      Label22,
                                Label21,     Label9,
                                Label2,      Label12,
                                Label5,      Label6,
                                Label13,     ButtonEffacer1etPP,
                                Label14,     Edit_nom_cumul,
                                Label23,     Edit_nom_tableau,
                                ListBox1,    Label18,
                                ListBox2,    Label15,
                                Label16,     Label17};
    for (QWidget* w : details)
        w->setVisible(complet);
    Memo_tableau->resize(Memo_tableau->width(), complet ? 305 : Memo_cumul->height());
    SpeedButton2->move(complet ? 649 : 745, 503);
    SpeedButton_graphique->move(SpeedButton2->x(), 472);
    if (specif_index() == core::specif_aucune) {
        QWidget* const tableau[] = {ListBox1, ListBox2, Memo_tableau,    SpeedButton2, Label15,
                                    Label16,  Label17,  Label18,         Label19,      Label20,
                                    Label23,  Label24,  Edit_nom_tableau};
        for (QWidget* w : tableau)
            w->hide();
    }
}

void TForm1::montre_scan(bool montre) {
    QWidget* const scan[] = {ListBox1,
                             ListBox2,
                             Memo_tableau,
                             SpeedButton2,
                             Label15,
                             Label16,
                             Label17,
                             Label18,
                             Label19,
                             Label20,
                             Label23,
                             Label24,
                             SpeedButton_tableau,
                             Edit_nom_tableau};
    for (QWidget* w : scan)
        w->setVisible(montre);
    SpeedButton_cumul->setVisible(!montre);
#ifdef GLANETTE_GRAPHIQUE
    // The chart is the table's: it goes with it.
    SpeedButton_graphique->setVisible(montre);
    if (!montre && graphique_) graphique_->hide();
#else
    SpeedButton_graphique->hide(); // a build without Qt Charts has no chart
#endif
    legende(ButtonEnregistrerSous, montre ? QStringLiteral("<= Enregistrer sous.... =>")
                                          : QStringLiteral("<= Enregistrer sous..."));
    legende(
        ButtonEffacerTout,
        montre ? QStringLiteral("<--------------------------- Effacer --------------------------->")
               : QStringLiteral("Effacer"));
}

void TForm1::applique_specif() {
    const int index = specif_index();
    if (index == core::specif_scan) {
        montre_scan(true);
        noyau_->applique_specif(index);
        if (CheckBox_af_mini->isChecked()) {
            QWidget* const caches[] = {Label23, Edit_nom_tableau, ListBox1, Label15, Label18};
            for (QWidget* w : caches)
                w->hide();
        }
    } else if (index == core::specif_aucune) {
        montre_scan(false);
        noyau_->applique_specif(index);
    }
}

void TForm1::SpeedButton_aideClick() {
    const core::Noyau& n = *noyau_;
    QStringList lignes = {en_qt(n.fichier_cumul), en_qt(n.fichier_anc_pp)};
    if (specif_index() == core::specif_scan) lignes << en_qt(n.fichier_tableau);
    lignes << QString()
           << en_qt(core::nom_propose(en_octets(Edit_Nom_Prefixe->text()),
                                      CheckBox_date->isChecked(), bureau_->maintenant()) +
                    ".txt");
    Memo1->setPlainText(lignes.join(QLatin1Char('\n')));
    montre_aide(Memo5->isHidden());
}

void TForm1::montre_aide(bool ouvre) {
    QWidget* const aide[] = {Memo5, Memo1, Panel1, Panel2};
    for (QWidget* w : aide)
        w->setVisible(ouvre);
    if (ferme_aide_) ferme_aide_->setEnabled(ouvre);
}

void TForm1::Memo5Click() {
    montre_aide(false);
}

void TForm1::Panel2Click() {
    Memo5Click();
}
