// The one window of the program. Its handlers are thin: each calls the core
// routine that does the work and shows the error box when it fails.
#pragma once

#include "boite_texte.h"
#include "bureau_fenetre.h"
#include "compteurs.h"
#include "noyau.h"
#include "vue.h"

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>

class Panneau;
class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class ModeleListe;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QTimer;
class QToolButton;
namespace graphique {
class FenetreGraphique;
}

// Where a window of that outer size lies when centred on that screen.
QPoint position_centree(QSize ecran, QSize fenetre);

class TForm1 : public QMainWindow, public core::Vue {
    Q_OBJECT
public:
    // The window's desktop comes from `fabrique`, once the controls exist.
    explicit TForm1(FabriqueBureau fabrique, QWidget* parent = nullptr);
    ~TForm1() override;

    // The window's surface, on which every control lies at its place.
    QWidget* surface = nullptr;

    // Top bar
    QToolButton *SpeedButton1 = nullptr, *SpeedButton_aide = nullptr;
    QToolButton* SpeedButton_tableau = nullptr;
    QLabel *Label1 = nullptr, *Label14 = nullptr, *Label23 = nullptr, *Label11 = nullptr;
    QLabel *Label19 = nullptr, *Label20 = nullptr, *Label24 = nullptr;
    QLineEdit *Edit_nom_cumul = nullptr, *Edit_nom_tableau = nullptr;
    // Left column
    BoiteTexte *Memo_anc_pp = nullptr, *memo_pp = nullptr;
    QLabel *Label3 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label22 = nullptr;
    QLabel *Label21 = nullptr, *Label9 = nullptr, *Label2 = nullptr, *Label12 = nullptr;
    QPushButton* ButtonEffacer1etPP = nullptr;
    // Middle column
    BoiteTexte* Memo_cumul = nullptr;
    QLabel *Label4 = nullptr, *Label13 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
    QLabel* Label10 = nullptr;
    QToolButton *SpeedButton_cumul = nullptr, *SpeedButton2 = nullptr;
    // Opens the table's chart (Ctrl+G), in the SCAN specificity.
    QToolButton* SpeedButton_graphique = nullptr;
    QPushButton* ButtonEnregistrerSous = nullptr;
    QLineEdit* Edit_Nom_Prefixe = nullptr;
    QCheckBox* CheckBox_date = nullptr;
    QGroupBox* RadioGroup_specif = nullptr;
    // Right column
    BoiteTexte* Memo_tableau = nullptr;
    QLabel *Label17 = nullptr, *Label15 = nullptr, *Label16 = nullptr, *Label18 = nullptr;
    QListView *ListBox1 = nullptr, *ListBox2 = nullptr;
    // Bottom row
    QLabel *Image1 = nullptr, *Label37 = nullptr;
    QPushButton* ButtonEffacerTout = nullptr;
    QCheckBox* CheckBox_af_mini = nullptr;
    // Help panel
    QPlainTextEdit *Memo5 = nullptr, *Memo1 = nullptr;
    Panneau *Panel1 = nullptr, *Panel2 = nullptr;
    // Hidden and non-visual
    QListWidget* ListBox_param = nullptr;
    QTimer* Timer1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;

    core::Noyau& noyau() { return *noyau_; }
    core::Bureau& bureau() { return *bureau_; }
    // Lets tests give the core a scripted desktop in place of the real one.
    void remplace_bureau(std::unique_ptr<core::Bureau> b);
    // The executable's full path, from which the settings file and the
    // default working folder are found (emplacements.h).
    std::string chemin_executable;
    std::string fichier_param; // the settings file in use

    // core::Vue
    const std::string& texte(core::Boite b) override;
    void set_texte(core::Boite b, std::string t) override;
    void set_texte_partage(core::Boite b, std::shared_ptr<const std::string> t) override;
    void set_texte_compte(core::Boite b, std::string t, const core::Mesure& m) override;
    void set_texte_prepare(core::Boite b, std::shared_ptr<const std::string> t,
                           const Prepare& p) override;
    void ajoute_prepare(core::Boite b, std::string_view fin, const Prepare& p) override;
    void ajoute_agrandi(core::Boite b, std::string texte, std::size_t sans_index,
                        const Prepare* p) override;
    void ajoute_texte(core::Boite b, std::string_view fin) override;
    void remplace_fin(core::Boite b, std::size_t depuis, std::string_view fin) override;
    void remplace_fin_indexee(core::Boite b, std::size_t depuis, std::string_view fin,
                              const texte::IndexLignes& index) override;
    std::function<void()> agrandit_index(core::Boite b, std::size_t lignes) override;
    void index_agrandi(core::Boite b) override;
    void fige_boites(bool fige) override;
    void agrandit(core::Boite b, std::string meme_texte) override;
    bool edite(core::Boite b) override;
    void remplit_listes(scan::Liste cles, scan::Liste lignes) override;
    void vide_listes() override;
    void affiche_compteurs() override;

    // The radio group's item index: -1 while none is chosen. Setting it to a
    // new value runs RadioGroup_specifClick, as a click would.
    int specif_index() const;
    void set_specif_index(int index);

    void FormCreate();
    void Timer1Timer();
    void Edit_nom_cumulChange();
    void Edit_nom_tableauChange();
    void SpeedButton1Click();
    void RadioGroup_specifClick();
    void CheckBox_af_miniClick();
    bool FormClose(); // false when the settings could not be written
    void ButtonEffacerToutClick();
    void ButtonEffacer1etPPClick();
    void SpeedButton_cumulClick();
    void SpeedButton_tableauClick();
    void SpeedButton2Click();
    void ButtonEnregistrerSousClick();
    void SpeedButton_aideClick();
    void Memo5Click();
    void Panel2Click();
    void SpeedButton_graphiqueClick();
    // The chart window, once opened; it then follows the table.
    graphique::FenetreGraphique* graphique() const { return graphique_; }

    void lire_param();
    void sauve_param();
    void applique_specif();
    void af_mini(bool complet);
    void montre_scan(bool montre);
    void montre_aide(bool ouvre);
    void affiche_chemins();

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void construit_controles();
    void construit_aide();
    void ordonne_controles();
    void donne_raccourcis();
    void centre();
    void ajuste_cadre();
    void place_bas();
    BoiteTexte* boite(core::Boite b);
    core::Mesure& mesure(core::Boite b);
    void remplace_fin(core::Boite b, std::size_t depuis, std::string_view fin,
                      const texte::IndexLignes* index);

    QButtonGroup* groupe_specif_ = nullptr;
    ModeleListe *dates_ = nullptr, *lignes_ = nullptr;
    void top_lu();
    void suit_tableau();
    void charge_morceau();
    // A progress shown over a box's top left corner.
    static void montre_avancement(QLabel* l, QWidget* boite, const QString& texte, int pourcent);
    QLabel *construction_ = nullptr, *lecture_ = nullptr;
    QShortcut* ferme_aide_ = nullptr;
    QTimer* suivi_tableau_ = nullptr;
    graphique::FenetreGraphique* graphique_ = nullptr;
    // The chart reads the table box's text from byte `depuis` on.
    void tableau_change(std::size_t depuis);

    std::unique_ptr<core::Bureau> bureau_;
    BureauFenetre* bureau_fenetre_ = nullptr; // the real desktop, unless a test gave another
    // What the status display last counted of each box.
    struct Compte {
        std::uint64_t generation = ~std::uint64_t{0};
        std::size_t taille = 0;
    };
    std::array<Compte, 4> comptes_{};
    void compte_ajout(core::Boite b, std::size_t avant, std::uint64_t generation,
                      std::size_t depuis, const core::Mesure& fin);
    // Line indexes with more room, made on the write's thread (agrandit_index).
    std::array<std::shared_ptr<texte::IndexLignes>, 4> index_agrandis_{};
    core::Mesures mesures_;
    std::unique_ptr<core::Noyau> noyau_;
    bool cadre_ajuste_ = false;
};
