#include "erreur.h"

#include <string_view>

namespace core {

namespace {
// A message travels as a C string (what(), the error box): a NUL in the path
// would end it there and show another path than the one refused.
std::string nul_visible(const std::string& chemin) {
    std::string r;
    for (const char c : chemin)
        r += c == '\0' ? std::string_view("\\0") : std::string_view(&c, 1);
    return r;
}
} // namespace

std::string message_creer(const std::string& chemin) {
    return "Impossible de créer le fichier " + nul_visible(chemin);
}

std::string message_ouvrir(const std::string& chemin) {
    return "Impossible d'ouvrir le fichier " + nul_visible(chemin);
}

std::string avec_point(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

} // namespace core
