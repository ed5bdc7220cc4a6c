#include "tableau_de_fond.h"

#include "adosse.h"
#include "texte.h"

#include <QFile>
#include <algorithm>

namespace core {

namespace {

constexpr qint64 morceau = 8 << 20;

// True when the file holds exactly `texte`, read in pieces.
bool fichier_identique(const std::string& chemin, std::string_view texte) {
    const NomQt nom(chemin);
    QFile f(nom.qt());
    if (!f.open(QIODevice::ReadOnly) || f.size() != static_cast<qint64>(texte.size())) return false;
    std::string tampon(static_cast<std::size_t>(std::min<qint64>(morceau, f.size())), '\0');
    std::size_t lu = 0;
    while (lu < texte.size()) {
        const qint64 n = f.read(tampon.data(), static_cast<qint64>(tampon.size()));
        if (n <= 0) return false;
        util::Adossement::lit_bientot(texte.data() + lu, static_cast<std::size_t>(n));
        if (texte.compare(lu, static_cast<std::size_t>(n),
                          std::string_view(tampon.data(), static_cast<std::size_t>(n))) != 0)
            return false;
        util::Adossement::relache(texte.data() + lu, static_cast<std::size_t>(n));
        lu += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

TableauDeFond::TableauDeFond(Demande d) : d_(std::move(d)) {
    suite_ = d_.suite.has_value();
    debut_ = suite_ ? d_.suite->octets_lus() : 0;
    lus_ = debut_;
    fil_ = std::thread([this] { construit(); });
}

TableauDeFond::~TableauDeFond() {
    arret_ = true;
    if (fil_.joinable()) fil_.join();
}

int TableauDeFond::avancement() const {
    const auto taille = static_cast<std::uint64_t>(std::max<std::int64_t>(d_.etat_cumul.taille, 1));
    const std::uint64_t total = std::max<std::uint64_t>(taille - std::min(taille, debut_), 1);
    return static_cast<int>(std::min<std::uint64_t>(100, (lus_.load() - debut_) * 100 / total));
}

TableauDeFond::Resultat TableauDeFond::prend() {
    if (fil_.joinable()) fil_.join();
    return std::move(r_);
}

void TableauDeFond::construit() {
    try {
        // Up to the size the box was read at: copies taken meanwhile are
        // appended past it, and a file found shorter is not the box's text.
        LecteurParMorceaux lecteur(d_.fichier_cumul, d_.etat_cumul.taille,
                                   static_cast<std::int64_t>(debut_));
        scan::Constructeur k =
            suite_ ? std::move(*d_.suite) : scan::Constructeur(d_.colonnes, d_.taille_boite);
        std::size_t lus = debut_;
        bool bon = lecteur.etat().taille >= d_.etat_cumul.taille;
        while (bon && !arret_) {
            const auto bout = lecteur.suivant(std::size_t{8} << 20);
            if (!bout) break;
            lus += bout->size();
            bon = lus <= d_.taille_boite && k.lit(*bout);
            k.relache(); // the rows this piece wrote again
            lus_ = static_cast<std::uint64_t>(lecteur.lus());
        }
        // Another text than the box's: the file changed before it was read.
        // (A change the window's thread notices later stops this build.)
        bon = bon && !arret_ && lus == d_.taille_boite;
        if (bon && suite_) {
            r_.tableau = k.suite_du_tableau(d_.separateur_decimal);
            if (r_.tableau.texte.size() >= (std::size_t{1} << 20))
                r_.index = std::make_shared<texte::IndexLignes>(texte::index_de(r_.tableau.texte));
            r_.constructeur.emplace(std::move(k));
            r_.suite = true;
            r_.valide = !arret_;
        } else if (bon) {
            r_.tableau = k.tableau(d_.separateur_decimal);
            r_.mesure.mesure(r_.tableau.texte);
            r_.constructeur.emplace(std::move(k));
            // The file as the last run left it is usually the table already.
            if (!arret_ && !d_.fichier_tableau.empty()) {
                bool juste = fichier_identique(d_.fichier_tableau, r_.tableau.texte);
                if (!juste) {
                    try {
                        ecrire_fichier(d_.fichier_tableau, r_.tableau.texte);
                        juste = true;
                    } catch (const std::exception&) {
                        // The window's thread writes it again and shows the failure.
                    }
                }
                if (juste) r_.fichier_tableau = etat_fichier(d_.fichier_tableau);
            }
            r_.valide = !arret_;
        }
    } catch (const std::exception&) {
        r_.valide = false;
    }
    fini_.store(true, std::memory_order_release);
}

} // namespace core
