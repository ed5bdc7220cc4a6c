#include "tableau.h"

#include "index_cles.h"
#include "sans_casse.h"
#include "texte.h"
#include "util.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace scan {

namespace {

constexpr char tab = '\t';
constexpr char sep_rang = '_';
constexpr std::string_view champs_vides = "__________";
// A field 1 holding this, in this case, is a heading gone astray and never a date.
constexpr std::string_view mot_timestamp = "Timestamp";
// Room left when a row is placed, so that the values of the next block over
// the same dates usually fit where the row lies.
constexpr std::size_t marge_rang = 16;
// About the bytes of one data line; only sizes the first allocations.
constexpr std::size_t octets_par_ligne = 64;

// A row where it lies in the store, with the room it has there.
struct Rang {
    char* debut;
    std::uint32_t longueur;
    std::uint32_t place;
    std::string_view vue() const { return {debut, longueur}; }
};

class Construction {
public:
    Construction(std::string_view cumul, const Colonnes& c)
        : c_(c), cle_titre_("0" + c.titre), index_(cumul.size() / octets_par_ligne) {
        rangs_.reserve(cumul.size() / octets_par_ligne);
        en_ordre_.reserve(cumul.size() / octets_par_ligne);
        // The title is an entry like the others, number 0: a line whose field
        // 1 equals its key fills it, as any known key would.
        index_.ajoute(index_.cherche(cle_titre_), cle_titre_);
        rangs_.push_back(loge(cle_titre_));
        en_ordre_.push_back(1);
    }
    Construction(const Construction&) = delete;
    Construction& operator=(const Construction&) = delete;

    void lit(std::string_view cumul) {
        texte::Lignes lignes(cumul);
        std::string_view ligne;
        while (lignes.suivante(ligne)) {
            if (ligne.size() > longueur_max_ligne)
                ligne = ligne.substr(0, texte::octets_debut(ligne, longueur_max_ligne));
            traite_ligne(ligne);
        }
    }

    Tableau termine(char separateur_decimal);

private:
    void traite_ligne(std::string_view ligne);
    void place_valeurs(util::Champs& champs);
    Rang loge(std::string_view rang);
    std::vector<std::uint32_t> ordre(const std::vector<std::string_view>& cles) const;

    const Colonnes& c_;
    const std::string cle_titre_;
    IndexCles index_;
    // The rows by entry number. They lie end to end in the store rather than
    // in a string each: a string per row costs about twice the row itself.
    Magasin magasin_;
    std::vector<Rang> rangs_;
    std::string travail_; // the row being changed
    // Whether each entry came after every key before it. Probes write their
    // dates in order, so nearly all do, and only the others need sorting.
    std::vector<unsigned char> en_ordre_;
    std::string_view derniere_; // the greatest key so far
    // The columns of the current headings, read once per heading line
    // rather than once per data line.
    std::array<int, 3> num_intitules_{};
    int nb_dates_ = 0;
};

void Construction::traite_ligne(std::string_view ligne) {
    util::Champs champs(ligne, tab);
    std::string_view d;
    champs.suivant(d);
    if (d == c_.colonnes[1]) {
        for (int& num : num_intitules_) {
            std::string_view intitule;
            champs.suivant(intitule);
            num = num_colonne(c_, intitule);
        }
        return;
    }
    if (d.empty()) return;
    const IndexCles::Recherche r = index_.cherche(d);
    const std::uint32_t n = r.numero;
    if (n == IndexCles::absent && (d.front() != '2' || d.find(mot_timestamp) != d.npos)) return;
    if (n == IndexCles::absent) {
        index_.ajoute(r, d);
        const bool en_ordre = sans_casse::avant(derniere_, d);
        if (en_ordre) derniere_ = d;
        en_ordre_.push_back(en_ordre ? 1 : 0);
        travail_.assign(d).append(champs_vides);
        place_valeurs(champs);
        rangs_.push_back(loge(travail_));
        ++nb_dates_;
        return;
    }
    if (num_intitules_ == std::array<int, 3>{}) return; // its values would go nowhere
    Rang& rang = rangs_[n];
    travail_.assign(rang.vue());
    place_valeurs(champs);
    if (travail_.size() <= rang.place) {
        std::memcpy(rang.debut, travail_.data(), travail_.size());
        rang.longueur = static_cast<std::uint32_t>(travail_.size());
    } else {
        rang = loge(travail_); // its old room is lost, which the margin makes rare
    }
}

// Fields 2 to 4 of the line go under the three current headings, empty
// values included, so that a later empty value clears a cell.
void Construction::place_valeurs(util::Champs& champs) {
    if (num_intitules_ == std::array<int, 3>{}) return;
    for (const int num : num_intitules_) {
        std::string_view valeur;
        champs.suivant(valeur);
        util::remplace_champ(valeur, travail_, sep_rang, num);
    }
}

Rang Construction::loge(std::string_view rang) {
    const std::size_t place = rang.size() + marge_rang;
    char* p = magasin_.place(place);
    std::memcpy(p, rang.data(), rang.size());
    return {p, static_cast<std::uint32_t>(rang.size()), static_cast<std::uint32_t>(place)};
}

std::vector<std::uint32_t> Construction::ordre(const std::vector<std::string_view>& cles) const {
    std::vector<std::uint32_t> suite, autres;
    for (std::uint32_t n = 1; n < en_ordre_.size(); ++n)
        (en_ordre_[n] ? suite : autres).push_back(n);
    const auto avant = [&cles](std::uint32_t a, std::uint32_t b) {
        return sans_casse::avant(cles[a], cles[b]);
    };
    std::sort(autres.begin(), autres.end(), avant);
    // Date keys begin with "2" and the title's with "0": the title comes first.
    std::vector<std::uint32_t> r;
    r.reserve(en_ordre_.size());
    r.push_back(0);
    std::merge(suite.begin(), suite.end(), autres.begin(), autres.end(), std::back_inserter(r),
               avant);
    return r;
}

// Each line followed by CR LF, which is what adding lines one by one to an
// empty box gives.
std::string texte_du_tableau(const Liste& lignes, char separateur_decimal) {
    std::size_t taille = 0;
    for (const std::string_view l : lignes)
        taille += l.size() + texte::crlf.size();
    std::string t;
    t.reserve(taille);
    for (std::size_t k = 0; k < lignes.size(); ++k) {
        std::string_view l = lignes[k];
        if (k == 0)
            l.remove_prefix(l.empty() ? 0 : 1); // the "0" that sorts the title first
        else if (!l.starts_with('2'))
            continue;
        t.append(l).append(texte::crlf);
    }
    // Once over the whole text rather than line by line: CR LF holds neither
    // character, and one long pass is several times faster.
    util::remplace_car(sep_rang, tab, t);
    if (separateur_decimal == ',') util::remplace_car('.', ',', t);
    return t;
}

Tableau Construction::termine(char separateur_decimal) {
    Tableau t;
    t.nb_dates = nb_dates_;
    {
        const std::vector<std::string_view> cles = std::move(index_).rend_cles();
        const std::vector<std::uint32_t> o = ordre(cles);
        std::vector<std::string_view> lignes;
        lignes.reserve(o.size());
        t.cles.reserve(o.size());
        for (const std::uint32_t n : o) {
            t.cles.ajoute(cles[n]);
            lignes.push_back(rangs_[n].vue());
        }
        std::vector<Rang>().swap(rangs_);
        t.lignes = Liste(std::move(magasin_), std::move(lignes));
    } // the order and the keys' views go before the table text comes
    t.texte = texte_du_tableau(t.lignes, separateur_decimal);
    return t;
}

} // namespace

Tableau construit_tableau(std::string_view cumul, const Colonnes& c, char separateur_decimal) {
    Construction construction(cumul, c);
    construction.lit(cumul);
    return construction.termine(separateur_decimal);
}

} // namespace scan
