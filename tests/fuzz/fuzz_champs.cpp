// The text routines on any bytes. The first byte of the input picks the
// routine, the next ones its numbers; the rest is the text. Each result is
// checked against the routine's rule written out plainly.
#include "texte.h"
#include "util.h"
#include "verifie.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::sans_espaces;
using fuzz::verifie;

bool suite_utf8(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A place in t where no multi-byte character is cut (in a code page of one
// byte a character, every place).
bool a_une_limite(std::string_view t, std::size_t i, bool en_utf8 = texte::utf8) {
    return i == 0 || i == t.size() || !en_utf8 || !suite_utf8(t[i]);
}

// The fields as `champ_n` numbers them: separators in a run count as one,
// those at the ends are ignored.
std::vector<std::string_view> champs_modele(std::string_view t, char sep) {
    std::vector<std::string_view> r;
    std::size_t debut = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t[i] != sep) continue;
        if (i > debut) r.push_back(sans_espaces(t.substr(debut, i - debut)));
        debut = i + 1;
    }
    return r;
}

void champ_n(fuzz::Lecteur& l) {
    const int n = static_cast<std::int8_t>(l.octet());
    const char sep = static_cast<char>(l.octet());
    const std::string_view t = l.reste();
    const std::string_view v = util::champ_n_vue(t, n, sep);
    const auto modele = champs_modele(t, sep);
    const std::string_view attendu =
        n >= 1 && static_cast<std::size_t>(n) <= modele.size() ? modele[n - 1] : std::string_view();
    verifie(v == attendu, "champ_n");
    verifie(v.empty() || (v.data() >= t.data() && v.data() + v.size() <= t.data() + t.size()),
            "champ_n_vue montre le texte");
    verifie(util::champ_n(t, n, sep) == v, "champ_n et champ_n_vue");
    util::Champs champs(t, sep);
    std::size_t k = 0;
    for (std::string_view c; champs.suivant(c); ++k)
        verifie(k < modele.size() && c == modele[k], "Champs::suivant");
    verifie(k == modele.size(), "nombre de champs");
}

void remplace_champ(fuzz::Lecteur& l) {
    const int n = static_cast<std::int8_t>(l.octet());
    const char sep = static_cast<char>(l.octet());
    const std::string_view valeur = l.morceau(l.octet() % 16);
    std::string ligne(l.reste());
    // Every field counts here, empty ones too.
    std::vector<std::string> champs{""};
    for (const char c : ligne) {
        if (c == sep)
            champs.emplace_back();
        else
            champs.back() += c;
    }
    std::string attendu = ligne;
    if (n >= 1 && static_cast<std::size_t>(n) <= champs.size()) {
        champs[n - 1] = valeur;
        attendu.clear();
        for (std::size_t i = 0; i < champs.size(); ++i) {
            if (i > 0) attendu += sep;
            attendu += champs[i];
        }
    } else if (n >= 1) {
        attendu += valeur;
    }
    util::remplace_champ(valeur, ligne, sep, n);
    verifie(ligne == attendu, "remplace_champ");
}

void sup_blancs(fuzz::Lecteur& l) {
    const std::string_view t = l.reste();
    const std::string fin = util::sup_blancs_fin(t);
    verifie(t.starts_with(fin) && (fin.empty() || fin.back() != ' '),
            "sup_blancs_fin garde le début");
    verifie(t.substr(fin.size()).find_first_not_of(' ') == std::string_view::npos,
            "sup_blancs_fin n'ôte que des espaces");
    const std::string debut = util::sup_blancs_debut(t);
    verifie(t.ends_with(debut) && debut.empty() == t.empty(), "sup_blancs_debut garde la fin");
    verifie(debut.size() <= 1 || debut.front() != ' ', "sup_blancs_debut ôte les espaces");
    verifie(t.substr(0, t.size() - debut.size()).find_first_not_of(' ') == std::string_view::npos,
            "sup_blancs_debut n'ôte que des espaces");
    const std::string les_deux = util::sup_blancs(t);
    verifie(les_deux == sans_espaces(t), "sup_blancs");
    verifie(util::sup_blancs(les_deux) == les_deux, "sup_blancs deux fois");
}

void raccourcit(fuzz::Lecteur& l) {
    const int max = l.entier16();
    const std::string_view t = l.reste();
    // Paths, UTF-8 on every system.
    const std::string r = util::raccourcit(t, max);
    const std::size_t nb = texte::nb_caracteres(t, true);
    if (max >= 0 && nb <= static_cast<std::size_t>(max)) {
        verifie(r == t, "raccourcit laisse un texte court");
        return;
    }
    // The kept beginning may itself end with dots: any "..." that splits r
    // into a beginning and an end of t, both cut between characters, will do.
    bool coupe_juste = false;
    for (std::size_t p = r.find("..."); p != std::string::npos && !coupe_juste;
         p = r.find("...", p + 1)) {
        const std::string_view debut = std::string_view(r).substr(0, p);
        const std::string_view fin = std::string_view(r).substr(p + 3);
        coupe_juste = t.starts_with(debut) && t.ends_with(fin) &&
                      a_une_limite(t, debut.size(), true) &&
                      a_une_limite(t, t.size() - fin.size(), true);
    }
    verifie(coupe_juste, "raccourcit garde un début et une fin entiers");
    verifie(texte::nb_caracteres(r, true) <= static_cast<std::size_t>(std::max(max, 3)),
            "raccourcit trop long");
}

void remplace_car(fuzz::Lecteur& l) {
    const char a = static_cast<char>(l.octet());
    const char b = static_cast<char>(l.octet());
    const std::string_view t = l.reste();
    std::string r(t);
    util::remplace_car(a, b, r);
    verifie(r.size() == t.size(), "remplace_car garde la longueur");
    for (std::size_t i = 0; i < t.size(); ++i)
        verifie(r[i] == (t[i] == a ? b : t[i]), "remplace_car");
}

void sauts(fuzz::Lecteur& l) {
    const std::string_view t = l.reste();
    const std::string n = texte::normalise_sauts(t);
    verifie(texte::sauts_normaux(n), "normalise_sauts laisse un saut seul");
    verifie(texte::normalise_sauts(std::string_view(n)) == n, "normalise_sauts deux fois");
    verifie(texte::normalise_sauts(std::string(t)) == n, "normalise_sauts d'un texte donné");
    verifie(texte::sauts_normaux(t) == (n == t), "sauts_normaux");
    // Only breaks are added: the other bytes stay, in order.
    std::string sans_t, sans_n;
    for (const char c : t)
        if (c != '\r' && c != '\n') sans_t += c;
    for (const char c : n)
        if (c != '\r' && c != '\n') sans_n += c;
    verifie(sans_t == sans_n, "normalise_sauts garde le texte");
    // A normal text: one break per CR.
    const auto nb_cr = std::count(n.begin(), n.end(), '\r');
    verifie(nb_cr == std::count(n.begin(), n.end(), '\n'), "autant de CR que de LF");
    // The breaks given to other programs: a CR just before an LF goes.
    std::string lf;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) lf += t[i];
    verifie(texte::crlf_en_lf(t) == lf, "crlf_en_lf");
    // A text with CR LF breaks comes back from them whole.
    verifie(texte::normalise_sauts(texte::crlf_en_lf(n)) == n, "crlf_en_lf d'un texte normal");
}

void lignes(fuzz::Lecteur& l) {
    const std::string_view t = l.reste();
    std::size_t nb = 0;
    std::string recolle;
    texte::Lignes lignes(t);
    for (std::string_view ligne; lignes.suivante(ligne); ++nb) {
        verifie(ligne.find("\r\n") == std::string_view::npos, "ligne avec un CR LF");
        if (nb > 0) recolle += "\r\n";
        recolle += ligne;
    }
    verifie(nb == texte::nb_lignes(t), "nb_lignes et Lignes");
    verifie(recolle == t || recolle + "\r\n" == t, "Lignes recollées");
    verifie(texte::derniere_ligne_pleine(t) ==
                (nb > 0 && !(t.ends_with("\r\n\r\n") || t == "\r\n")),
            "derniere_ligne_pleine");
    // A line added is the last line, whatever the text ended with.
    const std::string_view s = "ajout";
    std::string plus(t);
    texte::ajoute_ligne(plus, s);
    verifie(plus.starts_with(t), "ajoute_ligne garde le texte");
    texte::Lignes apres(plus);
    std::string_view derniere;
    for (std::string_view ligne; apres.suivante(ligne);)
        derniere = ligne;
    verifie(derniere == s, "ajoute_ligne");
}

void octets(fuzz::Lecteur& l) {
    const auto n = static_cast<std::size_t>(static_cast<std::uint16_t>(l.entier16()));
    const std::string_view t = l.reste();
    const std::size_t nb = texte::nb_caracteres(t);
    verifie(nb <= t.size(), "nb_caracteres");
    const std::size_t d = texte::octets_debut(t, n);
    const std::size_t f = texte::octets_fin(t, n);
    verifie(d <= t.size() && f <= t.size(), "octets hors du texte");
    verifie(a_une_limite(t, d) && a_une_limite(t, f), "octets coupent un caractère");
    verifie(texte::octets_debut(t, 0) == 0 && texte::octets_fin(t, 0) == t.size(),
            "zéro caractère");
    // Counts agree when the text does not begin with a stray continuation byte.
    if (t.empty() || !texte::utf8 || !suite_utf8(t[0])) {
        verifie(texte::nb_caracteres(t.substr(0, d)) == std::min(n, nb), "octets_debut");
        verifie(texte::nb_caracteres(t.substr(f)) == std::min(n, nb), "octets_fin");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    fuzz::Lecteur l(donnees, taille);
    switch (l.octet() % 8) {
    case 0:
        champ_n(l);
        break;
    case 1:
        remplace_champ(l);
        break;
    case 2:
        sup_blancs(l);
        break;
    case 3:
        raccourcit(l);
        break;
    case 4:
        remplace_car(l);
        break;
    case 5:
        sauts(l);
        break;
    case 6:
        lignes(l);
        break;
    default:
        octets(l);
        break;
    }
    return 0;
}
