// A desktop for tests: answers queued in advance, and a record of what the
// core asked of it.
#pragma once

#include "bureau.h"
#include "erreur.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class BureauScript : public core::Bureau {
public:
    // The clipboard: its text, or nothing while another program holds it.
    std::optional<std::string> presse_papier = std::string();
    bool presse_papier_bloque = false;

    std::deque<bool> reponses_confirmation;
    // Answers to choix(): an index, or nothing for a box closed unanswered.
    std::deque<std::optional<std::size_t>> reponses_choix;
    std::deque<std::optional<std::string>> reponses_dossier;
    std::deque<std::optional<std::string>> reponses_enregistrement;
    char separateur = '.';
    core::DateHeure heure{2021, 6, 1, 14, 5, 9};

    // What the core showed and asked.
    std::vector<std::string> erreurs, notices, questions;
    std::vector<core::ReglageEnregistrement> dialogues;
    std::vector<std::vector<std::string>> choix_offerts;
    int bips = 0;
    // The ticks the core asked for, after these times; the test runs them.
    std::vector<std::chrono::milliseconds> rappels;
    // Runs while an error box is open, as the modal box's own event loop would.
    std::function<void()> pendant_erreur;
    std::function<void()> pendant_notice;
    std::function<void()> pendant_choix;

    std::shared_ptr<const std::string> lit_presse_papier() override {
        if (presse_papier_bloque) return nullptr;
        return std::make_shared<const std::string>(presse_papier.value_or(std::string()));
    }
    void met_presse_papier(std::string t) override {
        if (presse_papier_bloque) throw core::Erreur(core::message_presse_papier);
        presse_papier = std::move(t);
    }
    void vide_presse_papier() override {
        if (presse_papier_bloque) throw core::Erreur(core::message_presse_papier);
        presse_papier = std::string();
    }
    void bip() override { ++bips; }
    void erreur(const std::string& m) override {
        erreurs.push_back(m);
        if (pendant_erreur) pendant_erreur();
    }
    void notice(const std::string& m) override {
        notices.push_back(m);
        if (pendant_notice) pendant_notice();
    }
    bool confirmation(const std::string& q) override {
        questions.push_back(q);
        if (reponses_confirmation.empty()) return false;
        const bool r = reponses_confirmation.front();
        reponses_confirmation.pop_front();
        return r;
    }
    std::optional<std::size_t> choix(const std::string& q,
                                     const std::vector<std::string>& reponses) override {
        questions.push_back(q);
        choix_offerts.push_back(reponses);
        if (pendant_choix) pendant_choix();
        if (reponses_choix.empty()) return std::nullopt;
        const auto r = reponses_choix.front();
        reponses_choix.pop_front();
        return r;
    }
    std::optional<std::string> choisit_dossier(const std::string& invite) override {
        questions.push_back(invite);
        return prochaine(reponses_dossier);
    }
    std::optional<std::string> enregistrer_sous(const core::ReglageEnregistrement& r) override {
        dialogues.push_back(r);
        return prochaine(reponses_enregistrement);
    }
    void rappelle(std::chrono::milliseconds delai) override { rappels.push_back(delai); }
    char separateur_decimal() override { return separateur; }
    core::DateHeure maintenant() override { return heure; }

private:
    static std::optional<std::string> prochaine(std::deque<std::optional<std::string>>& file) {
        if (file.empty()) return std::nullopt;
        auto r = file.front();
        file.pop_front();
        return r;
    }
};
