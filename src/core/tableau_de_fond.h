// The table of a large cumul built on a thread of its own, so that the window
// answers while it is built: at start, the whole cumul goes through the
// builder, which a month of copies makes last seconds.
//
// The thread reads the cumul file itself, in pieces, rather than the cumul
// box, which the window's thread goes on changing: up to the size the box
// was read at, the file holds what the box showed when the build began, and
// copies taken meanwhile are appended past it. Anything else that changes the
// box or the file makes the window's thread stop the build.
#pragma once

#include "colonnes.h"
#include "compteurs.h"
#include "fichiers.h"
#include "index_lignes.h"
#include "tableau.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace core {

class TableauDeFond {
public:
    struct Demande {
        std::string fichier_cumul;
        EtatFichier etat_cumul; // the file as the cumul box was read from it
        std::size_t taille_boite = 0;
        scan::Colonnes colonnes;
        char separateur_decimal = '.';
        std::string fichier_tableau;
        // A builder that goes on with the text past what it read (a large
        // copy), rather than a new one: the table then comes as its end
        // (suite_du_tableau) and its file is left to the window's thread.
        std::optional<scan::Constructeur> suite;
    };
    struct Resultat {
        // False when the file no longer held the box's text, or the build
        // failed: the table must then be built from the box.
        bool valide = false;
        std::optional<scan::Constructeur> constructeur;
        scan::Tableau tableau;
        Mesure mesure;      // the table text's lines and characters
        // The table text's line index, made here for a large one.
        std::shared_ptr<texte::IndexLignes> index;
        bool suite = false; // the table's text is its end (texte_depuis)
        // The table file's state once it holds the table's text: found so,
        // or written. Nothing when it could not be written.
        std::optional<EtatFichier> fichier_tableau;
    };

    explicit TableauDeFond(Demande d);
    // Stops the build at its next piece and waits for the thread.
    ~TableauDeFond();
    TableauDeFond(const TableauDeFond&) = delete;
    TableauDeFond& operator=(const TableauDeFond&) = delete;

    bool fini() const { return fini_.load(std::memory_order_acquire); }
    // Percent of the cumul read so far.
    int avancement() const;
    // Waits for the end of the build and gives its result, once.
    Resultat prend();

private:
    void construit();

    Demande d_;
    Resultat r_;
    std::atomic<std::uint64_t> lus_{0};
    bool suite_ = false;
    std::uint64_t debut_ = 0;
    std::atomic<bool> arret_{false}, fini_{false};
    std::thread fil_;
};

} // namespace core
