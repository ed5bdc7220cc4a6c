#include "erreur.h"

namespace core {

std::string message_creer(const std::string& chemin) {
    return "Impossible de créer le fichier " + chemin;
}

std::string message_ouvrir(const std::string& chemin) {
    return "Impossible d'ouvrir le fichier " + chemin;
}

std::string avec_point(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

} // namespace core
