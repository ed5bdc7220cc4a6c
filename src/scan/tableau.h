// The SCAN table builder: merges the measurement blocks of a cumul into one
// row per timestamp over the eleven columns of the SCAN set.
#pragma once

#include "colonnes.h"
#include "liste.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace scan {

// What one build gives. Nothing of an earlier build survives into it.
struct Tableau {
    // `lignes_par_date`: its keys (the date list) and its rows (the row list)
    // in the map's order, keys compared with letter case ignored. The first
    // entry is the title: key and row both "0" followed by `titre`. A date
    // row is the date and ten values joined by "_", the values as copied.
    Liste cles;
    Liste lignes;
    // Date entries made, those left out of the table text included.
    int nb_dates = 0;
    // The table box's text and the table file's bytes: the title line, then
    // the line of every row that begins with "2", cells separated by tabs,
    // each line followed by CR LF.
    std::string texte;
    // Where `texte` begins in the whole table text: 0, except for a table
    // given by `Constructeur::suite_du_tableau`, whose text is the whole
    // text's end from this byte on, the bytes before being the last table's.
    std::size_t texte_depuis = 0;
};

// A cumul line is read up to this many characters (not bytes: a multi-byte
// character is never cut); the rest of the line is not read.
inline constexpr std::size_t longueur_max_ligne = 4096;

class Construction;

// A build that keeps its state and can go on with the lines that a copy
// appends to the cumul, instead of reading the whole cumul again. It keeps
// its own copy of the keys and rows: the text it was given may change or go
// once `lit` returns.
class Constructeur {
public:
    // `prevu_octets`: the size of cumul foreseen, which sizes reservations.
    explicit Constructeur(const Colonnes& c, std::size_t prevu_octets = 0);
    ~Constructeur();
    Constructeur(Constructeur&&) noexcept;
    Constructeur& operator=(Constructeur&&) noexcept;

    // Reads the lines of `suite`, the text that follows what was read before.
    // It must begin at a line start: what was read before is empty or ends
    // with CR LF, or `suite` is empty or begins with CR LF (the end of the
    // last line read). Otherwise nothing is read and the result is false: the
    // whole text must then be read by a new builder.
    [[nodiscard]] bool lit(std::string_view suite);

    // The table of all the text read so far, the same as `construit_tableau`
    // gives for it; more lines can follow. The lists of a table given out
    // stay as they are for as long as they are kept, whatever is read
    // afterwards: the rows they show are never written over while any list
    // shows them. Costs about the size of the table, never that of the text
    // read. `tampon`: a text whose room the table text may take, such as the
    // text of the table this one replaces: its pages are already the
    // process's, and the two texts are not held at once.
    Tableau tableau(char separateur_decimal, std::string tampon = {});

    // The same table, but its text only from the first line that differs
    // from the last table's text made by this builder (`texte_depuis`): a
    // copy of new dates costs their lines, not the whole text. The whole text
    // after a first table, or with another decimal separator.
    Tableau suite_du_tableau(char separateur_decimal);

    // The same table, spending the builder: its state goes before the table
    // text is made, so that a one-off build holds less at its peak.
    Tableau termine(char separateur_decimal) &&;

    // Lets the pages of rows kept by a file go back to the system once a
    // pass has read many of them (see Magasin).
    void relache();

    std::size_t octets_lus() const;
    const Colonnes& colonnes() const;
    // Bytes written to rows so far: the work lines have cost, which grows as
    // the lines read, whatever the rows they fill.
    std::uint64_t octets_ecrits() const;
    // Bytes of the store that holds the rows, those that old tables may
    // still show included.
    std::size_t octets_magasin() const;

private:
    std::unique_ptr<Construction> c_;
};

// Reads the whole cumul; linear in its size. A comma as `separateur_decimal`
// writes every "." of the table text as "," (the lists keep the points); any
// other separator leaves them.
Tableau construit_tableau(std::string_view cumul, const Colonnes& c, char separateur_decimal);

} // namespace scan
