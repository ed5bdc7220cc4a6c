/*
 * Ties the window's controls to the core. The window owns both core::Noyau and the desktop it
 * works on, and passes itself as the view through which the core reads and fills the text boxes
 * and lists. The constructor sets this up and starts a one-second timer; FormCreate is a separate
 * call that sets the defaults, loads the files and shows the first counters. After that, handlers
 * and timer ticks go to the core, which answers through the view methods.
 */
#include "tform1.h"

#include "chemins.h"
#include "compteurs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Glanette"));
    // The desktop comes before the core, which is built on a reference to it.
    bureau_ = std::make_unique<BureauQt>(this);
    noyau_ = std::make_unique<core::Noyau>(*bureau_, *this);
    chemin_executable = en_octets(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    construit_controles();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

// Members go in reverse order of declaration: the core first, then the desktop it refers to. The
// child controls outlive both, as the QWidget base deletes them last.
TForm1::~TForm1() = default;

// The core is switched over before the move destroys the old desktop; the other order would leave
// it referring to a dead object for a moment. `b` must not be null, since it is dereferenced at
// once.
void TForm1::remplace_bureau(std::unique_ptr<core::Bureau> b) {
    noyau_->set_bureau(*b);
    bureau_ = std::move(b);
}

void TForm1::FormCreate() {
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(177, 220, 255));
    setPalette(p);
    af_mini(!CheckBox_af_mini->isChecked());
    centre();
    Memo_tableau->set_texte({});
    Memo_cumul->set_texte({});
    // A failing step shows the error box and ends creation there; the window
    // still opens.
    noyau_->execute([this] {
        // lire_param sets the folder and derives the paths that affiche_chemins then shows. The
        // counters come last because they are computed from what the boxes and lists hold after
        // loading.
        lire_param();
        affiche_chemins();
        noyau_->nb_cumuls = 0;
        noyau_->nb_dates = 0;
        const QString fleche = QString(QChar(0x2191));
        for (QLabel* l : {Label17, Label21, Label24}) l->setText(fleche);
        noyau_->charge_fichiers();
        if (specif_index() == core::specif_scan) noyau_->traite_scan();
        affiche_compteurs();
    });
}

void TForm1::centre() {
    const QScreen* ecran = QGuiApplication::primaryScreen();
    if (!ecran) return;
    const QSize s = ecran->geometry().size();
    const QSize f = frameGeometry().size();
    // Integer division truncates toward zero, as the placement rule wants.
    move((s.width() - f.width()) / 2, (s.height() - f.height()) / 2);
}

// Reads no file: the values are constants, apart from the folder, which is the executable's own.
// Each name is put in its field before the matching Change call, which reads it back from there to
// derive the path.
void TForm1::lire_param() {
    noyau_->dossier_choisi = core::dossier_de(chemin_executable);
    set_specif_index(core::specif_scan);
    Edit_nom_cumul->setText(QStringLiteral("pp_cumul.txt"));
    Edit_nom_cumulChange();
    Edit_nom_tableau->setText(QStringLiteral("pp_tableau.txt"));
    Edit_nom_tableauChange();
    CheckBox_af_mini->setChecked(true);
}

void TForm1::affiche_chemins() {
    Label1->setText(en_qt(noyau_->dossier_choisi));
    // setText alone does not resize a label placed without a layout; a longer path would be cut at
    // the old width.
    Label1->adjustSize();
    Label11->setText(en_qt(noyau_->fichier_cumul));
    Label11->adjustSize();
    Label19->setText(en_qt(noyau_->fichier_tableau));
    Label19->adjustSize();
}

void TForm1::Timer1Timer() { noyau_->tick(); }

void TForm1::Edit_nom_cumulChange() {
    noyau_->derive_chemins_cumul(en_octets(Edit_nom_cumul->text()));
}

void TForm1::Edit_nom_tableauChange() {
    noyau_->derive_chemin_tableau(en_octets(Edit_nom_tableau->text()));
}

void TForm1::SpeedButton1Click() {
    // False means no folder was taken, so the label keeps the present one.
    if (!noyau_->choisit_dossier()) return;
    Label1->setText(en_qt(noyau_->dossier_choisi));
    Label1->adjustSize();
}

int TForm1::specif_index() const { return groupe_specif_->checkedId(); }

void TForm1::set_specif_index(int index) {
    // The group brings the number into its range; below 0 changes nothing.
    if (index < 0 || index == specif_index()) return;
    // With 0 checked, an index of 5 checks button 1. With 1 already checked, 5 passes the test
    // above but setChecked then changes nothing, so no signal follows.
    groupe_specif_->button(std::min(index, 1))->setChecked(true);
}

void TForm1::RadioGroup_specifClick() { applique_specif(); }

void TForm1::applique_specif() { noyau_->specificite = specif_index(); }

void TForm1::CheckBox_af_miniClick() { af_mini(!CheckBox_af_mini->isChecked()); }

void TForm1::af_mini(bool) {}

BoiteTexte* TForm1::boite(core::Boite b) {
    // Without a default case, compilers can warn when a new Boite value is not handled. The return
    // after the switch only serves a value outside the enumeration.
    switch (b) {
    case core::Boite::pp: return memo_pp;
    case core::Boite::anc_pp: return Memo_anc_pp;
    case core::Boite::cumul: return Memo_cumul;
    case core::Boite::tableau: return Memo_tableau;
    }
    return Memo_cumul;
}

const std::string& TForm1::texte(core::Boite b) { return boite(b)->texte(); }

void TForm1::set_texte(core::Boite b, std::string t) { boite(b)->set_texte(std::move(t)); }

// Replaces the content of both lists but leaves the counters alone: affiche_compteurs, which
// counts the rows of ListBox2, has to run afterwards for the labels to follow.
void TForm1::remplit_listes(std::vector<std::string> cles, std::vector<std::string> lignes) {
    auto remplit = [](QListWidget* l, const std::vector<std::string>& v) {
        QStringList s;
        s.reserve(static_cast<qsizetype>(v.size()));
        for (const auto& t : v) s.append(en_qt(t));
        // Painting is held off between emptying and refilling, so the list does not flicker
        // through its empty state.
        l->setUpdatesEnabled(false);
        l->clear();
        l->addItems(s);
        l->setUpdatesEnabled(true);
    };
    remplit(ListBox1, cles);
    remplit(ListBox2, lignes);
}

void TForm1::vide_listes() {
    ListBox1->clear();
    ListBox2->clear();
}

void TForm1::affiche_compteurs() {
    // The fields are filled by position and the four texts have the same type: two of them swapped
    // would still compile and put counts under the wrong labels.
    const core::EtatAffiche e{Memo_cumul->texte(), Memo_anc_pp->texte(), memo_pp->texte(),
                              Memo_tableau->texte(), static_cast<std::size_t>(ListBox2->count()),
                              noyau_->nb_cumuls, noyau_->nb_dates};
    const core::TextesCompteurs t = core::textes_compteurs(e);
    // The pairs point into `t`, which must therefore live until the loop is over.
    const std::pair<QLabel*, const std::string*> labels[] = {
        {Label5, &t.Label5},   {Label6, &t.Label6},   {Label7, &t.Label7},
        {Label8, &t.Label8},   {Label2, &t.Label2},   {Label12, &t.Label12},
        {Label13, &t.Label13}, {Label15, &t.Label15}, {Label16, &t.Label16},
        {Label20, &t.Label20}};
    for (const auto& [label, texte] : labels) {
        label->setText(en_qt(*texte));
        label->adjustSize();
    }
    setWindowTitle(en_qt(t.titre_fenetre));
}
