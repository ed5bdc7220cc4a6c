#include "util.h"

#include "texte.h"

namespace util {

namespace {

std::string_view sans_blancs_fin(std::string_view t) {
    const std::size_t fin = t.find_last_not_of(' ');
    return fin == std::string_view::npos ? std::string_view() : t.substr(0, fin + 1);
}

std::string_view sans_blancs_debut(std::string_view t) {
    std::size_t i = 0;
    while (i + 1 < t.size() && t[i] == ' ')
        ++i;
    return t.substr(i);
}

} // namespace

std::string raccourcit(std::string_view t, int max) {
    // A path, as the program holds it: UTF-8 (or the system's bytes on Linux).
    constexpr bool en_utf8 = true;
    if (max >= 0 && static_cast<std::size_t>(max) >= texte::nb_caracteres(t, en_utf8))
        return std::string(t);
    const int h = max / 2;
    const auto nb_debut = static_cast<std::size_t>(h - 2 > 0 ? h - 2 : 0);
    const auto nb_fin = static_cast<std::size_t>(h - 1 > 0 ? h - 1 : 0);
    std::string r(t.substr(0, texte::octets_debut(t, nb_debut, en_utf8)));
    r += "...";
    r += t.substr(texte::octets_fin(t, nb_fin, en_utf8));
    return r;
}

std::string sup_blancs_fin(std::string_view t) {
    return std::string(sans_blancs_fin(t));
}

std::string sup_blancs_debut(std::string_view t) {
    return std::string(sans_blancs_debut(t));
}

std::string sup_blancs(std::string_view t) {
    return std::string(sans_blancs_fin(sans_blancs_debut(t)));
}

bool Champs::suivant(std::string_view& champ) {
    std::size_t i = 0;
    while (i < reste_.size() && reste_[i] == sep_)
        ++i;
    if (i == reste_.size()) {
        reste_ = {};
        return false;
    }
    reste_.remove_prefix(i);
    // A loop rather than memchr: fields are short, and the builder walks
    // every line of a cumul of many megabytes through here.
    std::size_t fin = 0;
    while (fin < reste_.size() && reste_[fin] != sep_)
        ++fin;
    // Trailing spaces first, as `champ_n` always did: a field of spaces alone
    // then comes out empty instead of keeping one space.
    champ = sans_blancs_debut(sans_blancs_fin(reste_.substr(0, fin)));
    reste_.remove_prefix(fin);
    return true;
}

std::string_view champ_n_vue(std::string_view t, int n, char sep) {
    if (n <= 0) return {};
    Champs champs(t, sep);
    std::string_view champ;
    for (int k = 0; k < n; ++k)
        if (!champs.suivant(champ)) return {};
    return champ;
}

void remplace_car(char a, char b, std::string& t) {
    // Written as a select rather than a branch so that the compiler can turn
    // it into vector code: the builder runs it over the whole table text.
    for (char& c : t)
        c = c == a ? b : c;
}

void remplace_champ(std::string_view valeur, std::string& ligne, char sep, int n) {
    if (n <= 0) return;
    // Plain loops rather than find(): rows are short, and the builder calls
    // this three times for each line of a cumul.
    std::size_t debut = 0;
    for (int k = 1; k < n; ++debut) {
        if (debut == ligne.size()) {
            ligne.append(valeur);
            return;
        }
        if (ligne[debut] == sep) ++k;
    }
    std::size_t fin = debut;
    while (fin < ligne.size() && ligne[fin] != sep)
        ++fin;
    ligne.replace(debut, fin - debut, valeur);
}

} // namespace util
