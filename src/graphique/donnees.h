// The SCAN table read as time series: the Timestamp column as times, every
// other column as values, kept in step with the table text as it changes and
// decimated to what a chart's pixel columns can show. Pure C++, no Qt.
#pragma once

#include "cellules.h"
#include "pyramide.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace graphique {

// A vector whose new elements are left unset: each is written once by the
// reading, which touches its memory then only.
template <class T> struct SansInit : std::allocator<T> {
    template <class U> struct rebind { using other = SansInit<U>; };
    SansInit() = default;
    template <class U> SansInit(const SansInit<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
template <class T> using Suite = std::vector<T, SansInit<T>>;

// One point of a decimated series; a NaN value breaks the line there.
struct Point {
    double t;
    double v;
};

class Donnees {
public:
    explicit Donnees(char separateur = '.') : separateur_(separateur) {}

    // The headings of a table text's value columns, from its title line.
    static std::vector<std::string> intitules_de(std::string_view texte);

    // The table text anew (title line, then one line per row), every column
    // read, or only those whose place in `colonnes` is true: a large table
    // opens at the cost of the columns shown.
    void charge(std::string_view texte, char separateur);
    void charge(std::string_view texte, char separateur, const std::vector<bool>& colonnes);
    // The table's text `texte` is the one last given, changed from byte
    // `depuis` on: the rows before it stay, those from it on are read again.
    void suite(std::string_view texte, std::size_t depuis);
    // Column `colonne` read over every row of `texte`, the text last given,
    // when it was not yet. A text whose rows are no longer those read is
    // read anew.
    void lit_colonne(std::string_view texte, std::size_t colonne);
    bool lue(std::size_t colonne) const { return colonne < lues_.size() && lues_[colonne]; }

    // The headings of the value columns (the table's columns 2 on).
    const std::vector<std::string>& intitules() const { return intitules_; }
    std::size_t nb_lignes() const { return temps_.size(); }
    char separateur() const { return separateur_; }
    // Whether the column holds at least one number (false while unread).
    bool a_des_nombres(std::size_t colonne) const;

    // The first and last times, NaN when no row has one.
    double debut() const;
    double fin() const;

    // Column `colonne` between the times t0 and t1 drawn on `largeur` pixel
    // columns: the points themselves while there are fewer than two a pixel
    // column, else for each pixel column its lowest and highest values (at
    // the middle of its points' times), or its one value. A pixel column
    // whose points all lack a value breaks the line; one without points
    // joins its neighbours.
    // The points just outside the range come too, so that the line reaches
    // the edges.
    std::vector<Point> decime(std::size_t colonne, double t0, double t1, int largeur) const;

    // The row whose time is nearest t, in table order; npos when none.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t ligne_proche(double t) const;
    double temps(std::size_t ligne) const { return temps_[ligne]; }
    // NaN in a column not read.
    double valeur(std::size_t colonne, std::size_t ligne) const {
        return lue(colonne) ? valeurs_[colonne][ligne] : std::numeric_limits<double>::quiet_NaN();
    }

private:
    // Where a pass over rows reads to: the rows' first bytes and times
    // (unless `temps` is null), and the values of the columns asked for.
    struct Lecture {
        Suite<std::uint64_t>* debuts;
        Suite<double>* temps;
        std::vector<Suite<float>>* valeurs;
    };
    // Where its rows are written, row after row: one place a column asked
    // for, in their order.
    struct Ecriture {
        std::uint64_t* debuts;
        double* temps;
        std::vector<float*> valeurs;
    };
    // The rows from byte `depuis` on, appended; a large run is read in two
    // halves at once.
    void lit_lignes(std::string_view texte, std::size_t depuis,
                    const std::vector<std::size_t>& colonnes, const Lecture& vers) const;
    // The rows of the bytes [depuis, jusqua).
    void lit_lignes(std::string_view texte, std::size_t depuis, std::size_t jusqua,
                    const std::vector<std::size_t>& colonnes, Ecriture& vers) const;
    std::vector<std::size_t> colonnes_lues() const;
    void range(std::size_t depuis);
    // The place of the k-th row in time order.
    std::size_t rang(std::size_t k) const { return dans_l_ordre_ ? k : ordre_[k]; }
    std::size_t nb_ranges() const { return dans_l_ordre_ ? temps_.size() : ordre_.size(); }
    double t_range(std::size_t k) const { return temps_[rang(k)]; }
    float v_range(std::size_t c, std::size_t k) const { return valeurs_[c][rang(k)]; }
    std::size_t premier_a_partir(double t) const;

    char separateur_;
    std::vector<std::string> intitules_;
    std::size_t fin_titre_ = 0;         // bytes of the title line, its CR LF included
    Suite<std::uint64_t> debuts_;       // each row's first byte in the text
    Suite<double> temps_;               // each row's time, NaN when unread
    std::vector<Suite<float>> valeurs_; // empty for a column not read
    std::vector<bool> lues_;
    // The rows with a time, in time order, when the table's order is not
    // (dates of several layouts, rows without a time).
    bool dans_l_ordre_ = true;
    std::vector<std::uint32_t> ordre_;
    std::vector<Pyramide> pyramides_; // one a column, over the rows in time order
};

} // namespace graphique
