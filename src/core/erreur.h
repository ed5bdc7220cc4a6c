// The one failure type of the core: it carries the exact French text that the
// error box shows. Each handler catches it at its boundary.
#pragma once

#include <stdexcept>
#include <string>

namespace core {

class Erreur : public std::runtime_error {
public:
    explicit Erreur(const std::string& message) : std::runtime_error(message) {}
};

std::string message_creer(const std::string& chemin);  // "Impossible de créer le fichier …"
std::string message_ouvrir(const std::string& chemin); // "Impossible d'ouvrir le fichier …"
inline const std::string message_presse_papier = "Ne peut ouvrir le Presse-papiers";

// The error box ends a text with a full stop when its last character comes
// after "." in character order (a letter or a digit, for instance).
std::string avec_point(const std::string& message);

} // namespace core
