// The settings reader on any file: every key of the settings file read as
// text, yes/no and number, and each value written then read back.
#include "erreur.h"
#include "parametres.h"
#include "texte.h"
#include "verifie.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzz::sans_espaces;
using fuzz::verifie;

constexpr std::array<std::string_view, 7> cles = {
    "dossier_choisi", "Edit_Nom_Prefixe", "CheckBox_date",   "RadioGroup_specif",
    "Edit_nom_cumul", "Edit_nom_tableau", "CheckBox_af_mini"};

// A whole number written in decimal, an optional sign first.
bool est_entier(std::string_view v) {
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) v.remove_prefix(1);
    return !v.empty() && v.find_first_not_of("0123456789") == std::string_view::npos;
}

void lit_tout(const core::LignesParam& l) {
    for (const std::string_view cle : cles) {
        const std::string v = core::lit_param(l, cle, "défaut");
        verifie(!v.empty() && v == sans_espaces(v), "lit_param donne une valeur sans espaces");
        const std::string brut = core::lit_param(l, cle, "");
        verifie(brut.empty() ? v == "défaut" : v == brut, "lit_param et son défaut");
        // A name never holds a NUL: the system would cut it there.
        verifie(core::lit_nom(l, cle, "défaut") ==
                    (v.find('\0') == std::string::npos ? v : std::string("défaut")),
                "lit_nom");
        verifie(core::lit_booleen(l, cle, "false") == (brut == "true"), "lit_booleen");
        verifie(core::lit_booleen(l, cle, "true") == (brut.empty() || brut == "true"),
                "lit_booleen par défaut");
        try {
            const int n = core::lit_entier(l, cle, -7);
            verifie(brut.empty() ? n == -7 : est_entier(brut),
                    "lit_entier d'un texte qui n'est pas un nombre");
            if (!brut.empty()) {
                // The same number, whatever its sign and leading zeros.
                std::string_view chiffres = brut;
                const bool negatif = chiffres.front() == '-';
                if (chiffres.front() == '+' || negatif) chiffres.remove_prefix(1);
                while (chiffres.size() > 1 && chiffres.front() == '0')
                    chiffres.remove_prefix(1);
                const std::string ecrit = std::to_string(n);
                verifie(ecrit == (negatif && chiffres != "0" ? "-" : "") + std::string(chiffres),
                        "lit_entier donne un autre nombre");
            }
        } catch (const core::Erreur& e) {
            verifie(!brut.empty(), "lit_entier refuse une valeur vide");
            // what() ends at the first NUL byte, which a value may hold.
            verifie(brut.find('\0') != std::string::npos ||
                        std::string_view(e.what()).find("n'est pas une valeur entière correcte") !=
                            std::string_view::npos,
                    "message de lit_entier");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view contenu(reinterpret_cast<const char*>(donnees), taille);

    const core::LignesParam l = core::lignes_param(contenu);
    for (const std::string& ligne : l)
        verifie(ligne.find_first_of("\r\n") == std::string::npos, "ligne avec un saut");
    // The file written back has the same lines, each ended by CR LF.
    const std::string normal = texte::normalise_sauts(contenu);
    const std::string ecrit = core::texte_param(l);
    verifie(ecrit == (normal.empty() || normal.ends_with("\r\n") ? normal : normal + "\r\n"),
            "texte_param de lignes_param");
    verifie(core::lignes_param(ecrit) == l, "lignes_param du texte écrit");
    lit_tout(l);

    // Each key gets a piece of the input as its value (its line breaks out),
    // and reads it back trimmed.
    std::array<std::string, cles.size()> valeurs;
    core::LignesParam sortie;
    for (std::size_t i = 0; i < cles.size(); ++i) {
        const std::size_t debut = contenu.size() * i / cles.size();
        const std::size_t fin = contenu.size() * (i + 1) / cles.size();
        for (const char c : contenu.substr(debut, fin - debut))
            if (c != '\r' && c != '\n') valeurs[i] += c;
        core::ecrit_chaine(sortie, cles[i], valeurs[i]);
    }
    const core::LignesParam relu = core::lignes_param(core::texte_param(sortie));
    verifie(relu == sortie, "lignes écrites puis relues");
    for (std::size_t i = 0; i < cles.size(); ++i)
        verifie(core::lit_param(relu, cles[i], "") == sans_espaces(valeurs[i]),
                "valeur écrite puis relue");
    lit_tout(relu);
    return 0;
}
