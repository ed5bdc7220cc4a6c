#include "tableau.h"

#include "index_cles.h"
#include "sans_casse.h"
#include "texte.h"
#include "util.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>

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

// Notes in `fins` where fields 1 to `nb` - 1 of a row end, that is the places
// of its first separators; gives how many it found. Eight bytes at a time,
// since every data line scans a row.
int trouve_separateurs(std::string_view rang, int nb,
                       std::array<std::size_t, nb_colonnes + 1>& fins) {
    constexpr std::uint64_t un = sans_casse::un_par_octet;
    constexpr std::uint64_t bas = 0x7f * un;
    int k = 1;
    std::size_t i = 0;
    // The lowest bit of a little-endian word is in its first byte.
    for (; std::endian::native == std::endian::little && i + 8 <= rang.size() && k < nb; i += 8) {
        const std::uint64_t x = sans_casse::charge(rang.data() + i, 8) ^ (sep_rang * un);
        // High bit of each byte that was the separator (now zero), exactly.
        std::uint64_t egaux = ~(((x & bas) + bas) | x | bas);
        for (; egaux && k < nb; egaux &= egaux - 1)
            fins[k++] = i + static_cast<std::size_t>(std::countr_zero(egaux)) / 8;
    }
    for (; i < rang.size() && k < nb; ++i)
        if (rang[i] == sep_rang) fins[k++] = i;
    return k - 1;
}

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
        : c_(c), cle_titre_("0" + c.titre), index_(cumul.size() / octets_par_ligne),
          derniere_(cle_titre_) {
        rangs_.reserve(cumul.size() / octets_par_ligne);
        en_ordre_.reserve(cumul.size() / octets_par_ligne);
        // The title is an entry like the others, number 0: a line whose field
        // 1 equals its key fills it, as any known key would.
        index_.ajoute_absente(cle_titre_);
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
    std::uint32_t nouvelle_date(std::string_view d, util::Champs& champs);
    void place_valeurs(std::string_view rang, util::Champs& champs);
    Rang loge(std::string_view rang);
    std::vector<std::uint32_t> ordre(const std::vector<std::string_view>& cles) const;

    const Colonnes& c_;
    const std::string cle_titre_;
    IndexCles index_;
    // The rows by entry number. They lie end to end in the store rather than
    // in a string each: a string per row costs about twice the row itself.
    Magasin magasin_;
    std::vector<Rang> rangs_;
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
    Rang& rang = rangs_[n];
    place_valeurs(rang.vue(), champs);
    if (travail_.size() <= rang.place) {
        std::memcpy(rang.debut, travail_.data(), travail_.size());
        rang.longueur = static_cast<std::uint32_t>(travail_.size());
    } else {
        rang = loge(travail_); // its old room is lost, which the margin makes rare
    }
}

// The key is already in the index; makes its row. Gives its number.
std::uint32_t Construction::nouvelle_date(std::string_view d, util::Champs& champs) {
    const bool en_ordre = sans_casse::avant(derniere_, d);
    if (en_ordre) derniere_ = d;
    en_ordre_.push_back(en_ordre ? 1 : 0);
    neuf_.assign(d).append(champs_vides);
    place_valeurs(neuf_, champs);
    rangs_.push_back(loge(travail_));
    ++nb_dates_;
    return static_cast<std::uint32_t>(rangs_.size() - 1);
}

// Fields 2 to 4 of the line go under the three current headings, empty
// values included, so that a later empty value clears a cell. The row comes
// out in travail_.
void Construction::place_valeurs(std::string_view rang, util::Champs& champs) {
    std::array<std::string_view, 3> valeurs;
    bool sans_sep = true;
    int dernier = 0;
    for (std::size_t i = 0; i < valeurs.size(); ++i) {
        champs.suivant(valeurs[i]);
        // A loop, not find(): values are a few bytes, shorter than a call.
        for (const char c : valeurs[i])
            sans_sep = sans_sep && c != sep_rang;
        dernier = std::max(dernier, num_intitules_[i]);
    }
    if (dernier == 0) {
        travail_.assign(rang);
        return;
    }
    // Where each of the fields 1 to `dernier` of the row ends.
    std::array<std::size_t, nb_colonnes + 1> fins{};
    if (!sans_sep || trouve_separateurs(rang, dernier, fins) < dernier - 1) {
        // A value holding "_" moves the fields after it: placed one at a
        // time, each finds its field as the row then stands.
        travail_.assign(rang);
        for (std::size_t i = 0; i < valeurs.size(); ++i)
            util::remplace_champ(valeurs[i], travail_, sep_rang, num_intitules_[i]);
        return;
    }
    const std::size_t fin = rang.find(sep_rang, dernier == 1 ? 0 : fins[dernier - 1] + 1);
    fins[dernier] = fin == std::string_view::npos ? rang.size() : fin;
    // The fields change in one pass over the row, which gives the same row
    // as placing the values one after another, the later winning.
    std::array<const std::string_view*, nb_colonnes + 1> par_colonne{};
    for (std::size_t i = 0; i < valeurs.size(); ++i)
        if (num_intitules_[i] > 0) par_colonne[num_intitules_[i]] = &valeurs[i];
    travail_.clear();
    std::size_t lu = 0;
    for (int c = 1; c <= dernier; ++c) {
        if (!par_colonne[c]) continue;
        const std::size_t debut = c == 1 ? 0 : fins[c - 1] + 1;
        travail_.append(rang.substr(lu, debut - lu)).append(*par_colonne[c]);
        lu = fins[c];
    }
    travail_.append(rang.substr(lu));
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
        const auto magasin = std::make_shared<Magasin>(std::move(magasin_));
        const std::vector<std::string_view> cles = std::move(index_).rend_cles();
        const std::vector<std::uint32_t> o = ordre(cles);
        std::vector<std::string_view> vues_cles, vues_lignes;
        vues_cles.reserve(o.size());
        vues_lignes.reserve(o.size());
        for (const std::uint32_t n : o) {
            const std::string_view rang = rangs_[n].vue();
            // A key nearly always begins its row, and is shown from there
            // rather than copied.
            vues_cles.push_back(rang.starts_with(cles[n]) ? rang.substr(0, cles[n].size())
                                                          : magasin->copie(cles[n]));
            vues_lignes.push_back(rang);
        }
        std::vector<Rang>().swap(rangs_);
        t.cles = Liste(magasin, std::move(vues_cles));
        t.lignes = Liste(magasin, std::move(vues_lignes));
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
