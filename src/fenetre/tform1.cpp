#include "tform1.h"

#include "chemins.h"
#include "compteurs.h"
#include "grandes_pages.h"
#ifdef GLANETTE_GRAPHIQUE
#include "graphique.h"
#endif
#include "modele_liste.h"
#include "texte_qt.h"
#include "util.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {
// A label sizes itself to its text.
void ecrit(QLabel* l, const std::string& texte) {
    l->setText(en_qt(texte));
    l->adjustSize();
}
} // namespace

TForm1::TForm1(FabriqueBureau fabrique, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Glanette"));
    chemin_executable =
        en_octets(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    construit_controles();
    auto bureau = fabrique(this, SaveDialog1);
    bureau_fenetre_ = bureau.get();
    bureau_ = std::move(bureau);
    noyau_ = std::make_unique<core::Noyau>(*bureau_, *this);
    // The boxes' Copy and Cut go through the program's own clipboard route,
    // as the PP buttons do: served from its own thread, bytes as they are.
    for (core::Boite b :
         {core::Boite::pp, core::Boite::anc_pp, core::Boite::cumul, core::Boite::tableau})
        boite(b)->set_copieur([this](std::string_view t) {
            try {
                bureau_->met_presse_papier(util::copie_grande(t));
                return true;
            } catch (const core::Erreur&) {
                return false; // Qt's clipboard takes it
            }
        });
    // Each text read gets its own tick, as soon as it is read.
    connect(bureau_fenetre_, &BureauFenetre::top_demande, this, &TForm1::top_lu);

    // A table built on its own thread says so over its box, with its
    // progress, and is taken as soon as it is done.
    for (QLabel** l : {&construction_, &lecture_}) {
        *l = new QLabel(this);
        (*l)->setAutoFillBackground(true);
        (*l)->hide();
    }
    construction_->setObjectName(QStringLiteral("Label_construction"));
    lecture_->setObjectName(QStringLiteral("Label_lecture"));
    suivi_tableau_ = new QTimer(this);
    suivi_tableau_->setInterval(200);
    connect(suivi_tableau_, &QTimer::timeout, this, &TForm1::suit_tableau);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

TForm1::~TForm1() = default;

void TForm1::remplace_bureau(std::unique_ptr<core::Bureau> b) {
    noyau_->set_bureau(*b);
    bureau_fenetre_ = dynamic_cast<BureauFenetre*>(b.get());
    bureau_ = std::move(b);
}

void TForm1::FormCreate() {
    // Qt widgets paint through a back buffer already: nothing to switch on.
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(177, 220, 255));
    setPalette(p);
    surface->setAutoFillBackground(true);
    af_mini(!CheckBox_af_mini->isChecked());
    centre();
    Memo_tableau->set_texte({});
    Memo_cumul->set_texte({});
    // A failing step shows the error box and ends creation there; the window
    // still opens.
    noyau_->execute([this] {
        lire_param();
        affiche_chemins();
        noyau_->nb_cumuls = 0;
        noyau_->nb_dates = 0;
        const QString fleche = QString(QChar(0x2191));
        for (QLabel* l : {Label17, Label21, Label24})
            l->setText(fleche);
        noyau_->commence_chargement();
        // A large cumul is read a piece at a time, the window answering in
        // between; a small one at once.
        const auto etat = core::etat_fichier(noyau_->fichier_cumul);
        if (etat && etat->taille >= static_cast<std::int64_t>(noyau_->seuil_tableau_de_fond)) {
            surface->setEnabled(false);
            QTimer::singleShot(0, this, &TForm1::charge_morceau);
            return;
        }
        while (noyau_->charge_morceau()) {
        }
        if (specif_index() == core::specif_scan) noyau_->traite_scan();
        affiche_compteurs();
    });
    // Keys go to the cumul from the start.
    Memo_cumul->setFocus();
}

void TForm1::charge_morceau() {
    const bool fini = !noyau_->execute([this] {
        if (noyau_->charge_morceau()) {
            montre_avancement(lecture_, Memo_cumul, QStringLiteral(" Lecture du cumul : %1 % "),
                              noyau_->avancement_chargement());
            // Counted a piece at a time, as it comes.
            affiche_compteurs();
            QTimer::singleShot(0, this, &TForm1::charge_morceau);
            return;
        }
        lecture_->hide();
        surface->setEnabled(true);
        Memo_cumul->setFocus();
        if (specif_index() == core::specif_scan) noyau_->traite_scan();
        affiche_compteurs();
        // The texts copied while the cumul was read are taken now, in order.
        top_lu();
    });
    if (fini) {
        lecture_->hide();
        surface->setEnabled(true);
    }
}

void TForm1::montre_avancement(QLabel* l, QWidget* boite, const QString& texte, int pourcent) {
    if (l->parentWidget() != boite) l->setParent(boite);
    l->setText(texte.arg(pourcent));
    l->adjustSize();
    l->move(4, 4);
    l->show();
    l->raise();
}

bool TForm1::eventFilter(QObject* objet, QEvent* e) {
    if (objet == Memo5->viewport() && e->type() == QEvent::MouseButtonRelease) Memo5Click();
    if (objet == surface && e->type() == QEvent::Resize) place_bas();
    if (e->type() == QEvent::ShortcutOverride && SpeedButton_graphique->isVisible()) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Left unaccepted, the key goes on to the shortcut.
        if (k->key() == Qt::Key_G && k->modifiers() == Qt::ControlModifier) return true;
    }
    return QMainWindow::eventFilter(objet, e);
}

void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The window manager's frame is known once the window is shown: the
    // outer size, frame included, is the one the layout was drawn for.
    QTimer::singleShot(100, this, &TForm1::ajuste_cadre);
}

void TForm1::ajuste_cadre() {
    if (cadre_ajuste_ || isMaximized() || isMinimized()) return;
    // A frame may have a caption bar and no side borders: 0 wide, 23 high.
    const QSize cadre = frameGeometry().size() - size();
    if (cadre.width() < 0 || cadre.height() < 0 || cadre == QSize(0, 0)) return;
    cadre_ajuste_ = true;
    resize(QSize(1188, 708) - cadre);
    centre();
}

void TForm1::place_bas() {
    // Image1 and Label37 keep the middle of each at the same fraction of the
    // client height, taken from the height the window was drawn for: 708
    // pixels with its frame.
    const int reference = 708 - (frameGeometry().height() - height());
    const int h = surface->height();
    const auto garde_fraction = [&](QWidget* w, int haut_initial, int hauteur) {
        const double milieu = (haut_initial + hauteur / 2.0) / reference;
        w->move(w->x(), static_cast<int>(milieu * h - hauteur / 2.0));
    };
    garde_fraction(Image1, 622, 40);
    garde_fraction(Label37, 636, Label37->height());
}

QPoint position_centree(QSize ecran, QSize fenetre) {
    // Integer division truncates toward zero: -189 / 2 is -94.
    return {(ecran.width() - fenetre.width()) / 2, (ecran.height() - fenetre.height()) / 2};
}

void TForm1::centre() {
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        move(position_centree(ecran->geometry().size(), frameGeometry().size()));
}

void TForm1::affiche_chemins() {
    ecrit(Label1, noyau_->dossier_choisi);
    ecrit(Label11, noyau_->fichier_cumul);
    ecrit(Label19, util::raccourcit(noyau_->fichier_tableau, 39));
}

void TForm1::Timer1Timer() {
    // Text typed into the clipboard box is replaced by the clipboard's own.
    if (bureau_fenetre_ && memo_pp->modifie()) bureau_fenetre_->relire();
    if (bureau_fenetre_ && !bureau_fenetre_->avant_top()) return; // the read brings the tick
    top_lu();
}

void TForm1::top_lu() {
    const std::size_t avant = bureau_fenetre_ ? bureau_fenetre_->lectures_en_attente() : 0;
    noyau_->tick();
    // Texts read while a box held the ticks back are taken one per tick, in
    // the order they came.
    if (bureau_fenetre_ && bureau_fenetre_->lectures_en_attente() > 0 &&
        bureau_fenetre_->lectures_en_attente() < avant)
        QTimer::singleShot(0, this, &TForm1::top_lu);
}

void TForm1::ButtonEffacerToutClick() {
    noyau_->execute([this] { noyau_->efface_tout(); });
}

void TForm1::ButtonEffacer1etPPClick() {
    noyau_->execute([this] { noyau_->efface_1_et_pp(); });
}

void TForm1::SpeedButton_cumulClick() {
    noyau_->execute([this] {
        noyau_->met_cumul_au_presse_papier();
        ButtonEnregistrerSous->setFocus();
        noyau_->termine_copie_cumul();
    });
}

void TForm1::SpeedButton_tableauClick() {
    noyau_->execute([this] { noyau_->copie_tableau(); });
}

void TForm1::SpeedButton2Click() {
    noyau_->execute([this] { noyau_->traite_specificite(); });
}

void TForm1::ButtonEnregistrerSousClick() {
    noyau_->execute([this] {
        noyau_->enregistre_sous(en_octets(Edit_Nom_Prefixe->text()), CheckBox_date->isChecked());
    });
}

void TForm1::Edit_nom_cumulChange() {
    noyau_->derive_chemins_cumul(en_octets(Edit_nom_cumul->text()));
}

void TForm1::Edit_nom_tableauChange() {
    noyau_->derive_chemin_tableau(en_octets(Edit_nom_tableau->text()));
}

void TForm1::SpeedButton1Click() {
    const std::string cumul = noyau_->fichier_cumul;
    if (!noyau_->choisit_dossier()) return;
    ecrit(Label1, noyau_->dossier_choisi);
    // A Glanette kept out of its folder moves its files at once: they show.
    if (noyau_->fichier_cumul != cumul) affiche_chemins();
}

int TForm1::specif_index() const {
    return groupe_specif_->checkedId();
}

void TForm1::set_specif_index(int index) {
    // The group brings the number into its range; below 0 changes nothing.
    if (index < 0 || index == specif_index()) return;
    groupe_specif_->button(std::min(index, 1))->setChecked(true);
}

void TForm1::RadioGroup_specifClick() {
    applique_specif();
}

void TForm1::CheckBox_af_miniClick() {
    af_mini(!CheckBox_af_mini->isChecked());
}

BoiteTexte* TForm1::boite(core::Boite b) {
    switch (b) {
    case core::Boite::pp:
        return memo_pp;
    case core::Boite::anc_pp:
        return Memo_anc_pp;
    case core::Boite::cumul:
        return Memo_cumul;
    case core::Boite::tableau:
        return Memo_tableau;
    }
    return Memo_cumul;
}

const std::string& TForm1::texte(core::Boite b) {
    return boite(b)->texte();
}

void TForm1::set_texte(core::Boite b, std::string t) {
    boite(b)->set_texte(std::move(t));
    if (b == core::Boite::tableau) tableau_change(0);
}

void TForm1::set_texte_partage(core::Boite b, std::shared_ptr<const std::string> t) {
    // The clipboard box and box 1 show the same text taken: the second
    // one's index is the first one's.
    BoiteTexte* const autre = b == core::Boite::pp       ? Memo_anc_pp
                              : b == core::Boite::anc_pp ? memo_pp
                                                         : nullptr;
    if (autre && t && &autre->texte() == t.get())
        boite(b)->set_texte_comme(*autre);
    else
        boite(b)->set_texte_partage(std::move(t));
    if (b == core::Boite::tableau) tableau_change(0);
}

void TForm1::agrandit(core::Boite b, std::string meme_texte) {
    // The same bytes: the chart and the counts have nothing new to read.
    boite(b)->set_texte_agrandi(std::move(meme_texte));
}

std::function<void()> TForm1::agrandit_index(core::Boite b, std::size_t lignes) {
    const BoiteTexte* x = boite(b);
    auto& agrandi = index_agrandis_[static_cast<std::size_t>(b)];
    return [x, &agrandi, lignes] { agrandi = x->index_avec_place(lignes); };
}

void TForm1::index_agrandi(core::Boite b) {
    boite(b)->prend_index_agrandi(std::move(index_agrandis_[static_cast<std::size_t>(b)]));
}

void TForm1::fige_boites(bool fige) {
    for (BoiteTexte* b : {Memo_cumul, Memo_anc_pp, Memo_tableau})
        b->set_lecture_seule(fige);
}

void TForm1::set_texte_compte(core::Boite b, std::string t, const core::Mesure& m) {
    BoiteTexte* x = boite(b);
    x->set_texte(std::move(t));
    mesure(b) = m;
    comptes_[static_cast<std::size_t>(b)] = {x->generation(), x->texte().size()};
    if (b == core::Boite::tableau) tableau_change(0);
}

void TForm1::set_texte_prepare(core::Boite b, std::shared_ptr<const std::string> t,
                               const Prepare& p) {
    BoiteTexte* x = boite(b);
    x->set_texte_partage(std::move(t), p.index);
    mesure(b) = p.mesure;
    comptes_[static_cast<std::size_t>(b)] = {x->generation(), x->texte().size()};
    if (b == core::Boite::tableau) tableau_change(0);
}

void TForm1::ajoute_prepare(core::Boite b, std::string_view fin, const Prepare& p) {
    BoiteTexte* x = boite(b);
    const std::size_t avant = x->texte().size();
    const std::uint64_t generation = x->generation();
    x->ajoute(fin, p.index.get());
    compte_ajout(b, avant, generation, avant, p.mesure);
    if (b == core::Boite::tableau) tableau_change(avant);
}

// What was counted of a box's text before an append of a text counted
// elsewhere (from `depuis` on) goes on with the tail's counts, once counted
// as far as the tail.
void TForm1::compte_ajout(core::Boite b, std::size_t avant, std::uint64_t generation,
                          std::size_t depuis, const core::Mesure& fin) {
    Compte& c = comptes_[static_cast<std::size_t>(b)];
    if (c.generation != generation || c.taille > avant || boite(b)->generation() != generation)
        return;
    const std::string_view t = boite(b)->texte();
    mesure(b).prolonge(t.substr(0, depuis), c.taille);
    mesure(b).prolonge(t, depuis, fin);
    c.taille = t.size();
}

void TForm1::ajoute_agrandi(core::Boite b, std::string texte, std::size_t sans_index,
                            const Prepare* p) {
    BoiteTexte* x = boite(b);
    const std::size_t avant = x->texte().size();
    const std::uint64_t generation = x->generation();
    x->ajoute_agrandi(std::move(texte), sans_index, p ? p->index.get() : nullptr);
    if (p) compte_ajout(b, avant, generation, avant + sans_index, p->mesure);
    if (b == core::Boite::tableau) tableau_change(avant);
}

void TForm1::ajoute_texte(core::Boite b, std::string_view fin) {
    BoiteTexte* x = boite(b);
    const std::size_t avant = x->texte().size();
    x->ajoute(fin);
    if (b == core::Boite::tableau) tableau_change(avant);
}

void TForm1::remplace_fin(core::Boite b, std::size_t depuis, std::string_view fin) {
    remplace_fin(b, depuis, fin, nullptr);
}

void TForm1::remplace_fin_indexee(core::Boite b, std::size_t depuis, std::string_view fin,
                                  const texte::IndexLignes& index) {
    remplace_fin(b, depuis, fin, &index);
}

void TForm1::remplace_fin(core::Boite b, std::size_t depuis, std::string_view fin,
                          const texte::IndexLignes* index) {
    BoiteTexte* x = boite(b);
    // What was counted of the text is kept, less what goes: the status then
    // counts the new end only.
    const auto k = static_cast<std::size_t>(b);
    Compte& c = comptes_[k];
    const bool compte =
        c.generation == x->generation() && c.taille == x->texte().size() && depuis <= c.taille;
    if (compte) mesure(b).raccourcit(x->texte(), depuis);
    x->remplace_fin(depuis, fin, index);
    if (compte) c = {x->generation(), depuis};
    if (b == core::Boite::tableau) tableau_change(depuis);
}

void TForm1::tableau_change(std::size_t depuis) {
#ifdef GLANETTE_GRAPHIQUE
    // Only the rows from the change on are read again: a copy of new dates
    // adds their points.
    if (!graphique_) return;
    if (depuis == 0)
        graphique_->charge(Memo_tableau->texte(), bureau_->separateur_decimal());
    else
        graphique_->suite(Memo_tableau->texte(), depuis);
#else
    static_cast<void>(depuis);
#endif
}

void TForm1::SpeedButton_graphiqueClick() {
#ifdef GLANETTE_GRAPHIQUE
    if (!graphique_) {
        graphique_ = new graphique::FenetreGraphique(this);
        graphique_->source = [this] { return std::string_view(Memo_tableau->texte()); };
        graphique_->charge(Memo_tableau->texte(), bureau_->separateur_decimal());
    }
    graphique_->dossier_export = en_qt(noyau_->dossier_choisi);
    graphique_->show();
    graphique_->raise();
    graphique_->activateWindow();
#endif
}

core::Mesure& TForm1::mesure(core::Boite b) {
    switch (b) {
    case core::Boite::cumul:
        return mesures_.cumul;
    case core::Boite::anc_pp:
        return mesures_.anc_pp;
    case core::Boite::pp:
        return mesures_.pp;
    case core::Boite::tableau:
        break;
    }
    return mesures_.tableau;
}

bool TForm1::edite(core::Boite b) {
    return boite(b)->modifie();
}

void TForm1::remplit_listes(scan::Liste cles, scan::Liste lignes) {
    dates_->remplace(std::move(cles));
    lignes_->remplace(std::move(lignes));
}

void TForm1::vide_listes() {
    remplit_listes({}, {});
}

void TForm1::suit_tableau() {
    if (noyau_->suit_tableau()) {
        montre_avancement(construction_, Memo_tableau,
                          QStringLiteral(" Construction du tableau : %1 % "),
                          noyau_->avancement_tableau());
        if (!suivi_tableau_->isActive()) suivi_tableau_->start();
    } else {
        construction_->hide();
        suivi_tableau_->stop();
    }
}

void TForm1::affiche_compteurs() {
    if (noyau_->tableau_en_construction() && !suivi_tableau_->isActive()) suit_tableau();
    const core::EtatAffiche e{Memo_cumul->texte(),   Memo_anc_pp->texte(),     memo_pp->texte(),
                              Memo_tableau->texte(), lignes_->textes().size(), noyau_->nb_cumuls,
                              noyau_->nb_dates};
    // A box that only grew since it was last counted is counted on its tail.
    for (const core::Boite k :
         {core::Boite::pp, core::Boite::anc_pp, core::Boite::cumul, core::Boite::tableau}) {
        const BoiteTexte* b = boite(k);
        Compte& c = comptes_[static_cast<std::size_t>(k)];
        const std::string& t = b->texte();
        if (c.generation == b->generation() && c.taille <= t.size())
            mesure(k).prolonge(t, c.taille);
        else if (k == core::Boite::anc_pp &&
                 (t.data() == memo_pp->texte().data() || t == memo_pp->texte()))
            mesure(k) = mesure(core::Boite::pp); // the text just taken, in both boxes
        else
            mesure(k).mesure(t);
        c = {b->generation(), t.size()};
    }
    const core::TextesCompteurs t = core::textes_compteurs(e, mesures_);
    const std::pair<QLabel*, const std::string*> labels[] = {
        {Label5, &t.Label5},   {Label6, &t.Label6},   {Label7, &t.Label7},   {Label8, &t.Label8},
        {Label2, &t.Label2},   {Label12, &t.Label12}, {Label13, &t.Label13}, {Label15, &t.Label15},
        {Label16, &t.Label16}, {Label20, &t.Label20}};
    for (const auto& [label, texte] : labels)
        ecrit(label, *texte);
    setWindowTitle(en_qt(t.titre_fenetre));
}
