// The desktop as Qt gives it: clipboard, boxes, dialogs, beep, locale, clock.
#pragma once

#include "bureau.h"

#include <QString>

class QWidget;

class BureauQt : public core::Bureau {
public:
    explicit BureauQt(QWidget* fenetre) : fenetre_(fenetre) {}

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
    QString titre_enregistrement_; // the save dialog keeps its last title
};

QString en_qt(const std::string& t);
std::string en_octets(const QString& s);
