// Reading the settings file into the window at start, and writing it back
// from the window at close.
#include "texte_qt.h"
#include "tform1.h"

#include "emplacements.h"
#include "fichiers.h"
#include "parametres.h"
#include "texte.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>

namespace {

void ecrit_edit(core::LignesParam& l, std::string_view cle, const QLineEdit* e) {
    core::ecrit_chaine(l, cle, en_octets(e->text()));
}
void ecrit_case(core::LignesParam& l, std::string_view cle, const QCheckBox* c) {
    core::ecrit_chaine(l, cle, c->isChecked() ? "true" : "false");
}

// On Windows the names and the folder are held in UTF-8; a file written in
// the ANSI code page (by an older program) is read as such.
std::string param_en_utf8(std::string contenu) {
#ifdef _WIN32
    if (!texte::utf8_bien_forme(contenu))
        return en_octets(
            QString::fromLocal8Bit(contenu.data(), static_cast<qsizetype>(contenu.size())));
#endif
    return contenu;
}

} // namespace

void TForm1::lire_param() {
    core::Noyau& n = *noyau_;
    const Emplacements e = emplacements(chemin_executable);
    fichier_param = e.fichier_param;

    // A settings file that cannot be read, or a specificity that is not a
    // number, is reported, and that setting takes its default: the program
    // still starts with derived paths and a running watcher.
    core::LignesParam l;
    n.execute([&] {
        if (core::fichier_existe(fichier_param))
            l = core::lignes_param(param_en_utf8(core::lire_fichier(fichier_param)));
    });
    // The folder as the program holds paths (the system's bytes on Linux,
    // in whatever encoding the name has; UTF-8 on Windows);
    // only the boxes' texts go through Qt's strings.
    n.dossier_choisi = core::lit_dossier(l, "dossier_choisi", e.dossier_defaut);
    Edit_Nom_Prefixe->setText(en_qt(core::lit_nom(l, "Edit_Nom_Prefixe", "SCAN")));
    CheckBox_date->setChecked(core::lit_booleen(l, "CheckBox_date", "true"));
    int specif = core::specif_scan;
    n.execute([&] { specif = core::lit_entier(l, "RadioGroup_specif", core::specif_scan); });
    set_specif_index(specif);
    Edit_nom_cumul->setText(en_qt(core::lit_nom(l, "Edit_nom_cumul", "pp_cumul.txt")));
    Edit_nom_cumulChange();
    Edit_nom_tableau->setText(en_qt(core::lit_nom(l, "Edit_nom_tableau", "pp_tableau.txt")));
    Edit_nom_tableauChange();
    CheckBox_af_mini->setChecked(core::lit_booleen(l, "CheckBox_af_mini", "true"));
}

void TForm1::sauve_param() {
    core::LignesParam l;
    core::ecrit_chaine(l, "dossier_choisi", noyau_->dossier_choisi);
    ecrit_edit(l, "Edit_Nom_Prefixe", Edit_Nom_Prefixe);
    ecrit_case(l, "CheckBox_date", CheckBox_date);
    core::ecrit_chaine(l, "RadioGroup_specif", std::to_string(specif_index()));
    ecrit_edit(l, "Edit_nom_cumul", Edit_nom_cumul);
    ecrit_edit(l, "Edit_nom_tableau", Edit_nom_tableau);
    ecrit_case(l, "CheckBox_af_mini", CheckBox_af_mini);
    core::ecrire_fichier(fichier_param, core::texte_param(l));
}

bool TForm1::FormClose() {
    return noyau_->execute([this] { sauve_param(); });
}

void TForm1::closeEvent(QCloseEvent* e) {
    // Texts the cumul file still lacks are not dropped unasked (the user
    // may try again, save them elsewhere, or close anyway), and a settings
    // file that cannot be written keeps the window open; closing again asks
    // and tries again.
    if (noyau_->fermeture_sans_perte(en_octets(Edit_Nom_Prefixe->text()),
                                     CheckBox_date->isChecked()) &&
        FormClose())
        e->accept();
    else
        e->ignore();
}
