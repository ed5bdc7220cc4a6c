// Where the lines of a text start: what a text box needs to show any line
// at once. Made by a box for its own text, or ahead on another thread for a
// large text about to be shown, then shared by the boxes that show it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace texte {

struct IndexLignes {
    // Line n starts at byte debuts[n]: 0, then one past every LF.
    std::vector<std::size_t> debuts{0};
    std::size_t plus_longue = 0; // the line with the most bytes (its CR apart)
};

// Goes on indexing t from byte `depuis` (past the last LF indexed), `plus`
// being the longest line's length so far. A text backed by a file
// (util::Adossement) is mapped in and let go of by pieces as it is read.
void indexe(std::string_view t, std::size_t depuis, IndexLignes& index, std::size_t plus);

// A whole text's index, into huge pages where offered.
IndexLignes index_de(std::string_view t);

} // namespace texte
