/*
 * Turns the text of the settings into a list of lines and back, and reads typed values out of that
 * list. The readers find their line through valeur_brute. lit_param trims what it finds and puts
 * the default in place of a blank; the name, boolean and integer readers start from its result,
 * while lit_dossier also tries the untrimmed value. The list belongs to the caller and no state is
 * kept between calls.
 */
#include "parametres.h"

#include "erreur.h"
#include "fichiers.h"
#include "texte.h"
#include "util.h"

#include <QString>
#include <charconv>
#include <optional>

namespace core {

namespace {
// Both sides are decoded from the local 8-bit encoding first, so that accented letters also
// compare without regard to case.
bool meme_cle(std::string_view a, std::string_view b) {
    const auto qa = QString::fromLocal8Bit(a.data(), static_cast<qsizetype>(a.size()));
    const auto qb = QString::fromLocal8Bit(b.data(), static_cast<qsizetype>(b.size()));
    return qa.compare(qb, Qt::CaseInsensitive) == 0;
}
} // namespace

LignesParam lignes_param(std::string_view contenu) {
    LignesParam l;
    // Kept in a local because the loop's views need its text; each line is then copied into the
    // result.
    const std::string normalise = texte::normalise_sauts(contenu);
    texte::Lignes lignes(normalise);
    for (std::string_view ligne; lignes.suivante(ligne);)
        l.emplace_back(ligne);
    return l;
}

namespace {
// The whole text after the "=" of the key's line, spaces included.
std::optional<std::string_view> valeur_brute(const LignesParam& l, std::string_view cle) {
    // The space is part of the comparison: "cle = 5" is found, "cle=5" is not. The value may
    // itself hold "=": "cle = a=b" gives " a=b". The result is a view into `l`, valid while that
    // line is unchanged.
    const std::string nom = std::string(cle) + ' ';
    for (const std::string& ligne : l) {
        const std::size_t egal = ligne.find('=');
        if (egal != std::string::npos && meme_cle(std::string_view(ligne).substr(0, egal), nom))
            return std::string_view(ligne).substr(egal + 1);
    }
    return std::nullopt;
}

bool sans_nul(std::string_view t) {
    return t.find('\0') == std::string_view::npos;
}
} // namespace

std::string lit_param(const LignesParam& l, std::string_view cle, std::string_view defaut) {
    const auto brute = valeur_brute(l, cle);
    if (!brute) return std::string(defaut);
    const std::string valeur = util::sup_blancs_fin(util::sup_blancs_debut(*brute));
    return valeur.empty() ? std::string(defaut) : valeur;
}

std::string lit_nom(const LignesParam& l, std::string_view cle, std::string_view defaut) {
    std::string valeur = lit_param(l, cle, defaut);
    return sans_nul(valeur) ? valeur : std::string(defaut);
}

std::string lit_dossier(const LignesParam& l, std::string_view cle, std::string_view defaut) {
    const auto brute = valeur_brute(l, cle);
    if (!brute) return std::string(defaut);
#ifdef _WIN32
    // No Windows name ends with a space: the spaces after the value are never
    // the folder's, and kept they would be part of every path under it.
    const std::string essais[] = {lit_param(l, cle, "")};
#else
    // The one space that ecrit_chaine puts after "=" is the file's, the
    // rest the folder's.
    const std::string_view ecrite = brute->starts_with(' ') ? brute->substr(1) : *brute;
    // The exact value goes first: if "/tmp/a " and "/tmp/a" both exist, a line written with the
    // final space gives the former.
    const std::string essais[] = {std::string(ecrite), lit_param(l, cle, "")};
#endif
    for (const std::string& essai : essais)
        if (!essai.empty() && sans_nul(essai) && dossier_existe(essai)) return essai;
    return std::string(defaut);
}

bool lit_booleen(const LignesParam& l, std::string_view cle, std::string_view defaut) {
    return lit_param(l, cle, defaut) == "true";
}

int lit_entier(const LignesParam& l, std::string_view cle, int defaut) {
    const std::string v = lit_param(l, cle, "");
    if (v.empty()) return defaut;
    // An optional sign, then decimal digits, within the range of an int.
    const std::size_t signe = (v.front() == '+' || v.front() == '-') ? 1 : 0;
    const bool chiffres =
        v.size() > signe && v.find_first_not_of("0123456789", signe) == std::string::npos;
    int n = 0;
    // from_chars takes a "-" but refuses a "+", so the plus is stepped over.
    const char* debut = v.data() + (v.front() == '+' ? 1 : 0);
    const auto [fin, e] = std::from_chars(debut, v.data() + v.size(), n);
    // Each test catches its own case: "+-5" would be read as -5 but fails `chiffres`, 2147483648
    // sets `e` where int has 32 bits, and "12a" stops before the end.
    if (!chiffres || e != std::errc() || fin != v.data() + v.size())
        throw Erreur("'" + v + "' n'est pas une valeur entière correcte");
    return n;
}

// The space before "=" is the one valeur_brute requires. An earlier line with the same key is not
// replaced and would win when read.
void ecrit_chaine(LignesParam& l, std::string_view cle, std::string_view texte) {
    std::string ligne(cle);
    ligne += " = ";
    ligne += texte;
    l.push_back(std::move(ligne));
}

std::string texte_param(const LignesParam& l) {
    std::string t;
    for (const std::string& ligne : l) {
        t += ligne;
        t += texte::crlf;
    }
    return t;
}

} // namespace core
