// The SCAN table builder on any cumul: a whole build with either decimal
// separator, and the same text read in pieces cut at line starts, which must
// give the very same table.
#include "tableau.h"
#include "verifie.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool meme_liste(const scan::Liste& a, const scan::Liste& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void compare_listes(const scan::Tableau& t, const scan::Tableau& entier) {
    fuzz::verifie(meme_liste(t.cles, entier.cles), "liste des dates lue par morceaux");
    fuzz::verifie(meme_liste(t.lignes, entier.lignes), "liste des rangées lue par morceaux");
    fuzz::verifie(t.nb_dates == entier.nb_dates, "nombre de dates lu par morceaux");
}

void compare(const scan::Tableau& t, const scan::Tableau& entier) {
    fuzz::verifie(t.texte == entier.texte, "texte de la table lue par morceaux");
    compare_listes(t, entier);
}

// Every line of the table text ends with CR LF, and the first is the title.
void verifie_forme(const scan::Tableau& t, const scan::Colonnes& c) {
    fuzz::verifie(t.cles.size() == t.lignes.size(), "autant de dates que de rangées");
    fuzz::verifie(!t.cles.empty() && t.cles[0] == "0" + c.titre, "titre en tête des dates");
    fuzz::verifie(t.texte.ends_with("\r\n"), "texte fini par CR LF");
    fuzz::verifie(t.nb_dates >= 0 && static_cast<std::size_t>(t.nb_dates) + 1 >= t.cles.size(),
                  "nombre de dates");
}

// A small generator fed by the input, so that a given input always cuts the
// same way.
struct Alea {
    std::uint64_t etat;
    std::uint32_t operator()(std::uint32_t n) {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(etat >> 33) % n;
    }
};

std::uint64_t empreinte(std::string_view t) {
    std::uint64_t h = 1469598103934665603ULL;
    for (const char c : t)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view cumul(reinterpret_cast<const char*>(donnees), taille);
    static const scan::Colonnes col = [] {
        scan::Colonnes c;
        scan::applique_scan(c);
        return c;
    }();

    const scan::Tableau point = scan::construit_tableau(cumul, col, '.');
    const scan::Tableau virgule = scan::construit_tableau(cumul, col, ',');
    verifie_forme(point, col);
    compare_listes(virgule, point); // the lists keep the points; only the text differs
    std::string avec_virgules = point.texte;
    for (char& ch : avec_virgules)
        ch = ch == '.' ? ',' : ch;
    fuzz::verifie(virgule.texte == avec_virgules, "virgule décimale dans le texte");
    // The places where a piece may end: just before and just after each CR LF.
    std::vector<std::size_t> debuts;
    for (std::size_t p = cumul.find("\r\n"); p != std::string_view::npos;
         p = cumul.find("\r\n", p + 1)) {
        debuts.push_back(p);
        debuts.push_back(p + 2);
    }
    Alea a{empreinte(cumul)};
    const char separateur = a(2) ? '.' : ',';
    const scan::Tableau& entier = separateur == '.' ? point : virgule;
    scan::Constructeur k(col, a(2) ? cumul.size() : 0);
    std::size_t lu = 0;
    std::string tampon;
    for (const std::size_t fin : debuts) {
        if (fin < lu || a(3) != 0) continue;
        // Just before a CR LF, what was read ends inside a line: a piece
        // that does not begin with the CR LF is refused, and nothing of it read.
        if (lu > 0 && fin > lu + 1 && cumul.substr(lu).starts_with("\r\n") &&
            !cumul.substr(0, lu).ends_with("\r\n") && a(2) == 0) {
            fuzz::verifie(!k.lit(cumul.substr(lu + 1, fin - lu - 1)),
                          "morceau au milieu d'une ligne lu");
            fuzz::verifie(k.octets_lus() == lu, "morceau refusé mais compté");
        }
        fuzz::verifie(k.lit(cumul.substr(lu, fin - lu)),
                      "morceau coupé à un début de ligne refusé");
        lu = fin;
        fuzz::verifie(k.octets_lus() == lu, "octets lus");
        if (a(4) == 0) {
            scan::Tableau t = k.tableau(separateur, std::move(tampon));
            compare(t, scan::construit_tableau(cumul.substr(0, lu), col, separateur));
            tampon = std::move(t.texte);
        }
    }
    fuzz::verifie(k.lit(cumul.substr(lu)), "dernier morceau refusé");
    fuzz::verifie(k.octets_lus() == cumul.size(), "tout lu");
    compare(a(2) ? k.tableau(separateur, std::move(tampon)) : std::move(k).termine(separateur),
            entier);
    return 0;
}
