// What the core needs of the desktop. The application gives the Qt version;
// tests give a scripted stand-in.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {

struct DateHeure {
    int annee = 0, mois = 0, jour = 0, heure = 0, minute = 0, seconde = 0;
};

// How the save dialog is set up before it opens.
struct ReglageEnregistrement {
    std::string extension;            // added when the confirmed name has none
    std::string filtre;               // the one file-type entry
    std::optional<std::string> titre; // unset: the previous title stays
    std::string nom_propose;
    std::string dossier; // folder shown first
};

class Bureau {
public:
    virtual ~Bureau() = default;

    // The clipboard's text as it stands (empty when it holds no text), or
    // null when the clipboard cannot be read at this moment. Shared: the
    // program's own text comes back as the very text it put there, and the
    // boxes and the write take it over without a copy.
    virtual std::shared_ptr<const std::string> lit_presse_papier() = 0;
    // True when the desktop knows that the clipboard has not changed since
    // the last text lit_presse_papier() gave; false when it cannot tell.
    virtual bool presse_papier_inchange() { return false; }
    // True when the desktop knows that t, a text it gave, has every CR and
    // LF in a CR LF pair (looked at while it was read); false when it
    // cannot tell.
    virtual bool sauts_normaux_connus(const std::string& t) const {
        static_cast<void>(t);
        return false;
    }
    // Both throw Erreur(message_presse_papier) when the clipboard is held.
    // The text is taken by value: a caller that has it to give moves it in.
    virtual void met_presse_papier(std::string texte) = 0;
    virtual void vide_presse_papier() = 0;

    virtual void bip() = 0;
    // Modal boxes titled "Glanette"; the message is shown as given.
    virtual void erreur(const std::string& message) = 0;
    virtual void notice(const std::string& message) = 0;
    // "Confirmation" box with "&Oui" (default) and "&Non"; true for "&Oui".
    virtual bool confirmation(const std::string& question) = 0;
    // A question box titled "Glanette" with one button per answer, the first
    // the default: the index of the answer, or nothing when the box was
    // closed without one (Escape).
    virtual std::optional<std::size_t> choix(const std::string& question,
                                             const std::vector<std::string>& reponses) = 0;

    // The folder browser; nothing when the user cancels.
    virtual std::optional<std::string> choisit_dossier(const std::string& invite) = 0;
    // The save dialog; the confirmed full path, or nothing when cancelled.
    virtual std::optional<std::string> enregistrer_sous(const ReglageEnregistrement& r) = 0;

    // A tick of the watcher once this time has passed, on top of the
    // once-a-second ones: a write that waits for another program's file
    // is tried again soon, without the window waiting for it.
    virtual void rappelle(std::chrono::milliseconds delai) = 0;

    // The user's decimal separator, read anew at each call.
    virtual char separateur_decimal() = 0;
    virtual DateHeure maintenant() = 0;
};

} // namespace core
