// The one window of the program. Its handlers are thin: each calls the core
// routine that does the work and shows the error box when it fails.
#pragma once

#include "boite_texte.h"
#include "bureau_qt.h"
#include "noyau.h"
#include "vue.h"

#include <QMainWindow>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class QToolButton;

class TForm1 : public QMainWindow, public core::Vue {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The window's surface, on which every control lies at its place.
    QWidget* surface = nullptr;

    BoiteTexte* memo_pp = nullptr;
    BoiteTexte* Memo_anc_pp = nullptr;
    BoiteTexte* Memo_cumul = nullptr;
    BoiteTexte* Memo_tableau = nullptr;
    QLineEdit* Edit_nom_cumul = nullptr;
    QLineEdit* Edit_nom_tableau = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label24 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QGroupBox* RadioGroup_specif = nullptr;
    QCheckBox* CheckBox_af_mini = nullptr;
    QTimer* Timer1 = nullptr;

    core::Noyau& noyau() { return *noyau_; }
    core::Bureau& bureau() { return *bureau_; }
    // Lets tests give the core a scripted desktop in place of the real one.
    void remplace_bureau(std::unique_ptr<core::Bureau> b);
    // The executable's full path, whose folder is the default working folder
    // and beside which the settings file lives.
    std::string chemin_executable;

    // core::Vue
    const std::string& texte(core::Boite b) override;
    void set_texte(core::Boite b, std::string t) override;
    void remplit_listes(std::vector<std::string> cles, std::vector<std::string> lignes) override;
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

    void lire_param();
    void applique_specif();
    void af_mini(bool complet);
    void affiche_chemins();

private:
    void construit_controles();
    void centre();
    BoiteTexte* boite(core::Boite b);

    QButtonGroup* groupe_specif_ = nullptr;
    std::unique_ptr<core::Bureau> bureau_;
    std::unique_ptr<core::Noyau> noyau_;
};
