// The desktop as Qt gives it: clipboard, boxes, dialogs, beep, locale, clock.
#pragma once

#include "bureau.h"

#include <QString>

class QWidget;
class QFileDialog;

class BureauQt : public core::Bureau {
public:
    BureauQt(QWidget* fenetre, QFileDialog* dialogue_enregistrement)
        : fenetre_(fenetre), dialogue_(dialogue_enregistrement) {}

    std::optional<std::string> lit_presse_papier() override;
    void met_presse_papier(const std::string& texte) override;
    void vide_presse_papier() override;
    void bip() override;
    void erreur(const std::string& message) override;
    void notice(const std::string& message) override;
    bool confirmation(const std::string& question) override;
    std::optional<std::string> choisit_dossier(const std::string& invite) override;
    std::optional<std::string> enregistrer_sous(const core::ReglageEnregistrement& r) override;
    char separateur_decimal() override;
    core::DateHeure maintenant() override;

private:
    QWidget* fenetre_;
    QFileDialog* dialogue_; // keeps its title from one use to the next
};

QString en_qt(const std::string& t);
std::string en_octets(const QString& s);
