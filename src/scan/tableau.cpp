#include "tableau.h"

#include "grandes_pages.h"
#include "index_cles.h"
#include "rangs.h"
#include "sans_casse.h"
#include "texte.h"
#include "util.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

namespace scan {

namespace {

constexpr char tab = '\t';
constexpr std::string_view champs_vides = "__________";
// A field 1 holding this, in this case, is a heading gone astray and never a date.
constexpr std::string_view mot_timestamp = "Timestamp";
// At most about the bytes of one data line: sizes reservations, which cost
// nothing until used. The rows, with the places they outgrow, take up to
// about twice the cumul.
constexpr std::size_t octets_par_ligne = 32;

class Construction {
public:
    Construction(std::string_view cumul, const Colonnes& c)
        : c_(c), cle_titre_("0" + c.titre), index_(cumul.size() / octets_par_ligne),
          rangs_(2 * cumul.size(), cumul.size() / octets_par_ligne), derniere_(cle_titre_) {
        reserve_grand(en_ordre_, cumul.size() / octets_par_ligne);
        // The title is an entry like the others, number 0: a line whose field
        // 1 equals its key fills it, as any known key would.
        index_.ajoute_absente(cle_titre_);
        rangs_.ajoute(cle_titre_);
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
    std::uint32_t nouvelle_date(std::string_view d, util::Champs& champs);
    void place(std::string_view rang, util::Champs& champs);
    std::vector<std::uint32_t> ordre(const std::vector<std::string_view>& cles) const;

    const Colonnes& c_;
    const std::string cle_titre_;
    IndexCles index_;
    Rangs rangs_;
    std::string neuf_, travail_; // a new row, and a row as values change it
    // Whether each entry came after every key before it. Probes write their
    // dates in order, so nearly all do, and only the others need sorting.
    std::vector<unsigned char> en_ordre_;
    std::string_view derniere_; // the greatest key so far
    // The entry after the one the last line filled: a block over dates
    // already met meets them again in the order they were first met.
    std::uint32_t prevue_ = 0;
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

    IndexCles::Recherche r{IndexCles::absent, 0, 0};
    bool cherchee = false;
    if (prevue_ < rangs_.size() && sans_casse::egales(index_.cle(prevue_), d)) {
        r.numero = prevue_;
    } else if (!sans_casse::avant(derniere_, d)) { // after every key, it cannot be there
        r = index_.cherche(d);
        cherchee = true;
    }
    if (r.numero == IndexCles::absent) {
        if (d.front() != '2' || d.find(mot_timestamp) != d.npos) return;
        if (cherchee)
            index_.ajoute(r, d);
        else
            index_.ajoute_absente(d);
        prevue_ = nouvelle_date(d, champs) + 1;
        return;
    }
    const std::uint32_t n = r.numero;
    prevue_ = n + 1;
    if (num_intitules_ == std::array<int, 3>{}) return; // its values would go nowhere
    place(rangs_[n], champs);
    rangs_.remplace(n, travail_);
}

// The key is already in the index; makes its row. Gives its number.
std::uint32_t Construction::nouvelle_date(std::string_view d, util::Champs& champs) {
    const bool en_ordre = sans_casse::avant(derniere_, d);
    if (en_ordre) derniere_ = d;
    en_ordre_.push_back(en_ordre ? 1 : 0);
    neuf_.assign(d).append(champs_vides);
    place(neuf_, champs);
    rangs_.ajoute(travail_);
    ++nb_dates_;
    return static_cast<std::uint32_t>(rangs_.size() - 1);
}

// Fields 2 to 4 of the line go under the three current headings, empty
// values included, so that a later empty value clears a cell. The row comes
// out in travail_.
void Construction::place(std::string_view rang, util::Champs& champs) {
    std::array<std::string_view, 3> valeurs;
    for (std::string_view& v : valeurs)
        champs.suivant(v);
    place_valeurs(rang, valeurs, num_intitules_, travail_);
}

std::vector<std::uint32_t> Construction::ordre(const std::vector<std::string_view>& cles) const {
    std::vector<std::uint32_t> suite, autres;
    reserve_grand(suite, en_ordre_.size());
    for (std::uint32_t n = 1; n < en_ordre_.size(); ++n)
        (en_ordre_[n] ? suite : autres).push_back(n);
    const auto avant = [&cles](std::uint32_t a, std::uint32_t b) {
        return sans_casse::avant(cles[a], cles[b]);
    };
    std::sort(autres.begin(), autres.end(), avant);
    // Date keys begin with "2" and the title's with "0": the title comes first.
    std::vector<std::uint32_t> r;
    reserve_grand(r, en_ordre_.size());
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
    reserve_grand(t, taille);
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
        t.cles = Liste(rangs_.magasin());
        t.lignes = Liste(rangs_.magasin());
        t.cles.reserve(o.size());
        t.lignes.reserve(o.size());
        for (const std::uint32_t n : o) {
            const Rangs::Rang& r = rangs_.rang(n);
            // A key nearly always begins its row, and is shown from there
            // rather than copied.
            t.cles.ajoute(rangs_[n].starts_with(cles[n]) ? r.debut
                                                         : rangs_.magasin()->copie(cles[n]),
                          cles[n].size());
            t.lignes.ajoute(r.debut, r.longueur);
        }
        rangs_.libere();
        rangs_.magasin()->ajuste();
    } // the order and the keys go before the table text comes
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
