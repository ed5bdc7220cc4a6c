// Free routines on texts: shortening for display, trimming spaces, reading and
// replacing a field of a separated line. A space here is code 32 alone: a tab
// is an ordinary character.
#pragma once

#include <string>
#include <string_view>

namespace util {

// The text itself when it has at most `max` characters; otherwise its first
// max/2 - 2 characters, "..." and its last max/2 - 1 characters. Characters,
// not bytes: a multi-byte UTF-8 character is never cut in two. For the
// program's own texts and paths, which are UTF-8 on every system.
std::string raccourcit(std::string_view t, int max);

std::string sup_blancs_fin(std::string_view t);

// Leading spaces go, but the last character always stays: "   " gives " ".
std::string sup_blancs_debut(std::string_view t);

std::string sup_blancs(std::string_view t);

// Walks the fields of a line as `champ_n` numbers them: a run of separators
// counts as one, a separator at either end is ignored, and every field comes
// trimmed of its spaces (so a field of spaces alone is empty but still counts).
class Champs {
public:
    Champs(std::string_view t, char sep) : reste_(t), sep_(sep) {}
    // Gives the next field; false once none is left.
    bool suivant(std::string_view& champ);

private:
    std::string_view reste_;
    char sep_;
};

// Field n (from 1) of t, trimmed; empty for n = 0 and past the last field. The
// view points into t and reading stops at field n, however long the line.
std::string_view champ_n_vue(std::string_view t, int n, char sep);

inline std::string champ_n(std::string_view t, int n, char sep) {
    return std::string(champ_n_vue(t, n, sep));
}

void remplace_car(char a, char b, std::string& t);

// Replaces field n (from 1) of a row by `valeur`. Unlike `champ_n`, empty
// fields count and nothing is trimmed. n = 0 changes nothing; n past the last
// field appends `valeur` to the row with no separator in between.
void remplace_champ(std::string_view valeur, std::string& ligne, char sep, int n);

} // namespace util
