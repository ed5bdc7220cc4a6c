#include "tableau.h"

#include "adosse.h"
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
#include <optional>
#include <stdexcept>

namespace scan {

namespace {

constexpr char tab = '\t';
constexpr std::string_view champs_vides = "__________";
// A field 1 holding this, in this case, is a heading gone astray and never a date.
constexpr std::string_view mot_timestamp = "Timestamp";
// At most about the bytes of one data line: sizes reservations, which cost
// nothing until used.
constexpr std::size_t octets_par_ligne = 32;
// About two lines of a probe for each date, as copies of blocks that overlap
// give: sizes the key index, which grows if more come.
constexpr std::size_t octets_par_date = 80;

} // namespace

class Construction {
public:
    Construction(const Colonnes& c, std::size_t prevu_octets)
        : c_(c), index_(prevu_octets / octets_par_date, &Construction::cle_de, this,
                        &Construction::cles_lues),
          rangs_(prevu_octets, prevu_octets / octets_par_ligne) {
        util::reserve_grand(ordre_, prevu_octets / octets_par_ligne);
        // The title is an entry like the others, number 0: a line whose field
        // 1 equals its key fills it, as any known key would.
        const std::string cle_titre = "0" + c.titre;
        rangs_.ajoute(cle_titre, cle_titre, false); // headings never hold "_"
        index_.ajoute_absente(cle_titre);
        ordre_.push_back(0);
    }
    Construction(const Construction&) = delete;
    Construction& operator=(const Construction&) = delete;

    bool lit(std::string_view suite) {
        if (!fin_de_ligne_ && !suite.empty() && !suite.starts_with(texte::crlf)) return false;
        rangs_.recycle();
        texte::Lignes lignes(suite);
        std::string_view ligne;
        while (lignes.suivante(ligne)) {
            if (ligne.size() > longueur_max_ligne)
                ligne = ligne.substr(0, texte::octets_debut(ligne, longueur_max_ligne));
            traite_ligne(ligne);
        }
        octets_lus_ += suite.size();
        if (!suite.empty()) fin_de_ligne_ = suite.ends_with(texte::crlf);
        return true;
    }

    enum class Texte { aucun, entier, suite };
    // The lists in the map's order, and the table text as asked, in one pass
    // over the rows; the rows may be shown from now on.
    void listes(Tableau& t, Texte texte, char separateur_decimal);

    Tableau tableau(char separateur_decimal, std::string tampon, Texte texte) {
        Tableau t;
        t.texte = std::move(tampon);
        t.texte.clear();
        listes(t, texte, separateur_decimal);
        return t;
    }

    static std::string texte_du_tableau(const Liste& lignes, char separateur_decimal);
    static void ajoute_ligne(std::string& t, std::string_view rang, bool titre,
                             char separateur_decimal);

    std::size_t octets_lus() const { return octets_lus_; }
    const Colonnes& colonnes() const { return c_; }
    std::uint64_t octets_ecrits() const { return rangs_.octets_ecrits(); }
    std::size_t octets_magasin() const { return rangs_.octets_magasin(); }
    void ajuste() { rangs_.magasin().ajuste(); }
    void relache() const { rangs_.relache(); }

private:
    void traite_ligne(std::string_view ligne);
    void nouvelle_date(std::string_view d, util::Champs& champs);
    bool place(std::string_view rang, util::Champs& champs);
    std::size_t range_hors_ordre();
    std::size_t premiere_changee(std::size_t inseres) const;
    static std::string_view cle_de(const void* c, std::uint32_t n) {
        return static_cast<const Construction*>(c)->rangs_.cle(n);
    }
    static void cles_lues(const void* c) { static_cast<const Construction*>(c)->relache(); }
    bool avant(std::uint32_t a, std::uint32_t b) const {
        return sans_casse::avant(rangs_.cle(a), rangs_.cle(b));
    }

    const Colonnes c_;
    IndexCles index_;
    Rangs rangs_;
    std::string neuf_, travail_; // a new row, and a row as values change it
    // The entries in the map's order as of the last table, then those that
    // came since after every key before them: probes write their dates in
    // order, so nearly all new entries go at the end.
    std::vector<std::uint32_t> ordre_;
    // The others that came since, which the next table sorts in.
    std::vector<std::uint32_t> hors_ordre_;
    std::uint32_t derniere_ = 0; // the entry of the greatest key so far
    // The entry after the one the last line filled: a block over dates
    // already met meets them again in the order they were first met.
    std::uint32_t prevue_ = 0;
    // The columns of the current headings, read once per heading line
    // rather than once per data line.
    std::array<int, 3> num_intitules_{};
    int nb_dates_ = 0;
    // Where the line of each entry of ordre_ ended in the last table text
    // made, and with which decimal separator (none yet: 0).
    std::vector<std::uint64_t> fins_texte_;
    char separateur_texte_ = 0;
    // The last row list made, and its keys shown apart: the next one keeps
    // their entries before the first place that changed.
    std::optional<Liste> lignes_faites_;
    std::vector<Liste::APart> a_part_faits_;
    std::size_t octets_lus_ = 0;
    bool fin_de_ligne_ = true; // what was read is empty or ends with CR LF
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
    if (prevue_ < rangs_.size() && sans_casse::egales(rangs_.cle(prevue_), d)) {
        r.numero = prevue_;
    } else if (!sans_casse::avant(rangs_.cle(derniere_), d)) {
        // Not after every key: it may be there.
        r = index_.cherche(d);
        cherchee = true;
    }
    if (r.numero == IndexCles::absent) {
        if (d.front() != '2' || d.find(mot_timestamp) != d.npos) return;
        if (rangs_.size() >= IndexCles::max_cles) throw std::length_error("trop de dates");
        // The row first: the index, when it grows, reads every key.
        nouvelle_date(d, champs);
        if (cherchee)
            index_.ajoute(r);
        else
            index_.ajoute_absente(d);
        prevue_ = rangs_.size();
        return;
    }
    const std::uint32_t n = r.numero;
    prevue_ = n + 1;
    if (num_intitules_ == std::array<int, 3>{}) return; // its values would go nowhere
    const bool long_ = place(rangs_.tete(n), champs);
    rangs_.remplace(n, travail_, long_);
}

// Makes the row of a key not yet in the index.
void Construction::nouvelle_date(std::string_view d, util::Champs& champs) {
    const bool en_ordre = sans_casse::avant(rangs_.cle(derniere_), d);
    neuf_.assign(d).append(champs_vides);
    const bool long_ = place(neuf_, champs) || d.find(sep_rang) != d.npos;
    const std::uint32_t n = rangs_.ajoute(d, travail_, long_);
    if (en_ordre) {
        derniere_ = n;
        ordre_.push_back(n);
    } else {
        hors_ordre_.push_back(n);
    }
    ++nb_dates_;
}

// Fields 2 to 4 of the line go under the three current headings, empty
// values included, so that a later empty value clears a cell. The row comes
// out in travail_; gives whether it may have more than eleven fields.
bool Construction::place(std::string_view rang, util::Champs& champs) {
    std::array<std::string_view, 3> valeurs;
    for (std::string_view& v : valeurs)
        champs.suivant(v);
    return place_valeurs(rang, valeurs, num_intitules_, travail_);
}

// Sorts the entries that came out of order in among the others; gives the
// first place that one of them took (the end when there were none).
std::size_t Construction::range_hors_ordre() {
    if (hors_ordre_.empty()) return ordre_.size();
    const auto cmp = [this](std::uint32_t a, std::uint32_t b) { return avant(a, b); };
    std::sort(hors_ordre_.begin(), hors_ordre_.end(), cmp);
    const std::size_t m = hors_ordre_.size();
    std::size_t i = ordre_.size();
    ordre_.resize(i + m);
    // From the end, each in its place: every entry moves once. A few late
    // dates among many find their places by halving rather than by
    // comparing every key.
    const bool peu = m * 32 < i;
    for (std::size_t j = m, k = i + m; j > 0;) {
        const std::uint32_t h = hors_ordre_[j - 1];
        std::size_t debut = i;
        if (peu) {
            debut = static_cast<std::size_t>(
                std::upper_bound(ordre_.begin(), ordre_.begin() + static_cast<std::ptrdiff_t>(i), h,
                                 cmp) -
                ordre_.begin());
        } else {
            while (debut > 0 && avant(h, ordre_[debut - 1]))
                --debut;
        }
        std::copy_backward(ordre_.begin() + static_cast<std::ptrdiff_t>(debut),
                           ordre_.begin() + static_cast<std::ptrdiff_t>(i),
                           ordre_.begin() + static_cast<std::ptrdiff_t>(k));
        k -= i - debut;
        i = debut;
        ordre_[--k] = h;
        --j;
    }
    std::vector<std::uint32_t>().swap(hors_ordre_);
    return i;
}

// The first place of ordre_ whose line may differ from the last table text:
// the entries before it kept their places and their rows. New entries come
// after the old ones or where `inseres` says; a changed row is found by its
// key, ordre_ being sorted.
std::size_t Construction::premiere_changee(std::size_t inseres) const {
    std::size_t p = std::min(inseres, fins_texte_.size());
    const auto cmp = [this](std::uint32_t a, std::uint32_t b) { return avant(a, b); };
    for (const std::uint32_t n : rangs_.changees()) {
        const auto it = std::lower_bound(ordre_.begin(), ordre_.end(), n, cmp);
        p = std::min(p, static_cast<std::size_t>(it - ordre_.begin()));
    }
    return p;
}

void Construction::listes(Tableau& t, Texte texte, char separateur_decimal) {
    const std::size_t inseres = range_hors_ordre();
    const bool avec_texte = texte != Texte::aucun;
    // Entries before this place of ordre_ kept their places and rows since
    // the last lists; their lines and their list entries are the last ones.
    const std::size_t garde = lignes_faites_ ? premiere_changee(inseres) : 0;
    // Lines from this place on are written; before it, they are the last
    // text's.
    const std::size_t depuis =
        texte == Texte::suite && separateur_texte_ == separateur_decimal ? garde : 0;
    if (avec_texte) {
        t.texte_depuis = depuis == 0 ? 0 : fins_texte_[depuis - 1];
        fins_texte_.resize(depuis);
        util::reserve_en_avance(fins_texte_, ordre_.size());
        separateur_texte_ = separateur_decimal;
    }
    t.nb_dates = nb_dates_;
    std::size_t taille = 0;
    for (std::size_t k = std::min(garde, depuis); k < ordre_.size(); ++k) {
        const std::size_t l = rangs_.vue_rang(ordre_[k]).longueur; // rests written out whole
        if (k >= depuis) taille += l + texte::crlf.size();
    }
    const std::shared_ptr<const Magasin> magasin = rangs_.publie();
    if (lignes_faites_) {
        t.lignes = std::move(*lignes_faites_);
        t.lignes.garde(garde);
        t.lignes.republie(magasin);
    } else {
        t.lignes = Liste(magasin);
    }
    t.lignes.reserve(ordre_.size());
    if (avec_texte && t.texte.capacity() < taille) {
        std::string().swap(t.texte);
        // Room for the lines of the next copies: the box that takes this
        // text over grows it by its end, and a text without room would be
        // moved whole at the first of them. Room never written costs nothing.
        util::reserve_grand(t.texte, 2 * taille + 65536);
    }
    std::vector<Liste::APart> a_part = std::move(a_part_faits_);
    a_part.erase(std::lower_bound(a_part.begin(), a_part.end(), garde,
                                  [](const Liste::APart& a, std::size_t r) { return a.rang < r; }),
                 a_part.end());
    // A table text of megabytes goes to a file as it is written
    // (util::Adossement): the box that takes it over keeps it there, and it
    // is never whole in memory beside the rows it is made of.
    util::Adossement adosse;
    std::size_t adosse_a = avec_texte ? util::Adossement::seuil : SIZE_MAX;
    for (std::size_t k = std::min(garde, depuis); k < ordre_.size(); ++k) {
        const std::uint32_t n = ordre_[k];
        const Rangs::Vue vr = rangs_.vue_rang(n);
        const std::string_view rang(magasin->octets() + vr.debut, vr.longueur);
        if (k >= garde) {
            const Rangs::Vue vc = rangs_.vue_cle(n);
            t.lignes.ajoute(vr.debut, vr.longueur);
            const std::string_view cle(magasin->octets() + vc.debut, vc.longueur);
            // A key is shown as the start of its row up to the first "_" when
            // it is exactly that, as nearly all are. A key kept at its row's
            // start holds no "_", and needs only the byte after it looked at.
            const bool debut_du_rang =
                vc.debut == vr.debut ? rang.size() == cle.size() || rang[cle.size()] == sep_rang
                                     : rang.substr(0, rang.find(sep_rang)) == cle;
            if (!debut_du_rang) a_part.push_back({k, vc.debut, vc.longueur});
        }
        if (avec_texte && k >= depuis) {
            ajoute_ligne(t.texte, rang, k == 0, separateur_decimal);
            fins_texte_.push_back(t.texte_depuis + t.texte.size());
            if (t.texte.size() >= adosse_a) {
                adosse.avance(t.texte, t.texte.size());
                adosse_a = t.texte.size() + util::Adossement::pas;
                rangs_.relache(); // the rows read for it
            }
        }
    }
    a_part_faits_ = a_part;
    t.cles = t.lignes.debuts(sep_rang, std::move(a_part));
    rangs_.relache();
    if (texte != Texte::aucun) lignes_faites_ = t.lignes;
}

// Each line followed by CR LF, which is what adding lines one by one to an
// empty box gives. Its "_" become tabs, and its "." commas when the decimal
// separator is a comma, while the line is still in the cache: a pass over
// the whole text afterwards would read it all again from memory. Written as
// selects rather than branches so that the compiler makes vector code.
void Construction::ajoute_ligne(std::string& t, std::string_view rang, bool titre,
                                char separateur_decimal) {
    if (titre)
        rang.remove_prefix(rang.empty() ? 0 : 1); // the "0" that sorts the title first
    else if (!rang.starts_with('2'))
        return;
    const std::size_t debut = t.size();
    t.append(rang).append(texte::crlf);
    char* const l = t.data() + debut;
    const std::size_t n = rang.size();
    if (separateur_decimal == ',') {
        for (std::size_t i = 0; i < n; ++i) {
            const char c = l[i] == sep_rang ? tab : l[i];
            l[i] = c == '.' ? ',' : c;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            l[i] = l[i] == sep_rang ? tab : l[i];
    }
}

std::string Construction::texte_du_tableau(const Liste& lignes, char separateur_decimal) {
    std::size_t taille = 0;
    for (const std::string_view l : lignes)
        taille += l.size() + texte::crlf.size();
    std::string t;
    util::reserve_grand(t, taille);
    for (std::size_t k = 0; k < lignes.size(); ++k)
        ajoute_ligne(t, lignes[k], k == 0, separateur_decimal);
    return t;
}

Constructeur::Constructeur(const Colonnes& c, std::size_t prevu_octets)
    : c_(std::make_unique<Construction>(c, prevu_octets)) {}
Constructeur::~Constructeur() = default;
Constructeur::Constructeur(Constructeur&&) noexcept = default;
Constructeur& Constructeur::operator=(Constructeur&&) noexcept = default;

bool Constructeur::lit(std::string_view suite) {
    return c_->lit(suite);
}

Tableau Constructeur::tableau(char separateur_decimal, std::string tampon) {
    return c_->tableau(separateur_decimal, std::move(tampon), Construction::Texte::entier);
}

Tableau Constructeur::suite_du_tableau(char separateur_decimal) {
    return c_->tableau(separateur_decimal, {}, Construction::Texte::suite);
}

Tableau Constructeur::termine(char separateur_decimal) && {
    Tableau t;
    c_->listes(t, Construction::Texte::aucun, separateur_decimal);
    c_->ajuste();
    c_.reset(); // the index and rows go before the table text comes
    t.texte = Construction::texte_du_tableau(t.lignes, separateur_decimal);
    return t;
}

void Constructeur::relache() {
    c_->relache();
}

std::size_t Constructeur::octets_lus() const {
    return c_->octets_lus();
}

const Colonnes& Constructeur::colonnes() const {
    return c_->colonnes();
}

std::uint64_t Constructeur::octets_ecrits() const {
    return c_->octets_ecrits();
}

std::size_t Constructeur::octets_magasin() const {
    return c_->octets_magasin();
}

Tableau construit_tableau(std::string_view cumul, const Colonnes& c, char separateur_decimal) {
    Constructeur constructeur(c, cumul.size());
    static_cast<void>(constructeur.lit(cumul)); // a new builder reads any text
    return std::move(constructeur).termine(separateur_decimal);
}

} // namespace scan
