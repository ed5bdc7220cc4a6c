// Rules on the program's texts: byte strings in the system's 8-bit encoding
// (UTF-8 on Linux, the ANSI code page on Windows), lines separated by CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace texte {

inline constexpr std::string_view crlf = "\r\n";

// True when the program's 8-bit texts are UTF-8, so that a character may take
// several bytes. On Windows the ANSI code page has one byte per character.
#ifdef _WIN32
inline constexpr bool utf8 = false;
#else
inline constexpr bool utf8 = true;
#endif

// Every lone CR and every lone LF becomes CR LF; CR LF pairs stay.
std::string normalise_sauts(std::string_view t);
// The same on a text given away: one that has only CR LF pairs comes back
// as it is, without a copy.
std::string normalise_sauts(std::string&& t);
// True when every CR and every LF of t is in a CR LF pair.
bool sauts_normaux(std::string_view t);

// The breaks other programs expect on Linux: every CR LF pair becomes LF; a
// lone CR and a lone LF stay as they are. One pass, one copy, whatever the
// size.
std::string crlf_en_lf(std::string_view t);
// The same for bytes `de` to `a` of t, appended to r: the pieces of a text
// converted one after the other make the whole text's conversion.
void ajoute_crlf_en_lf(std::string_view t, std::size_t de, std::size_t a, std::string& r);
// The size of crlf_en_lf(t), counted without making it.
std::size_t taille_crlf_en_lf(std::string_view t);

// True when t is well-formed UTF-8: no stray continuation byte, no cut or
// overlong sequence, no surrogate, nothing above U+10FFFF.
bool utf8_bien_forme(std::string_view t);

// Number of lines: pieces between CR LF; an empty text has none, and the empty
// piece after a final CR LF is not a line.
std::size_t nb_lignes(std::string_view t);

// Number of characters (a CR LF counts two). `en_utf8`: the text is UTF-8
// (by default the users' texts are in the system's 8-bit encoding; the
// program's own texts and paths are UTF-8 on every system).
std::size_t nb_caracteres(std::string_view t, bool en_utf8 = utf8);

// How many bytes of t are c: eight at a time, several times faster than
// std::count on a large text.
std::size_t compte(std::string_view t, char c);

// Byte length of the first n characters of t (all of t when it has fewer).
std::size_t octets_debut(std::string_view t, std::size_t n, bool en_utf8 = utf8);

// Byte offset where the last n characters of t begin (0 when it has fewer).
std::size_t octets_fin(std::string_view t, std::size_t n, bool en_utf8 = utf8);

// True when t has at least one line and its last line is not empty.
bool derniere_ligne_pleine(std::string_view t);

// Appends s as a new line at the end of t: when t is empty or ends with CR LF,
// s and CR LF; otherwise CR LF and s.
void ajoute_ligne(std::string& t, std::string_view s);

// Walks the lines of a text without copying them.
class Lignes {
public:
    explicit Lignes(std::string_view t) : reste_(t), fini_(t.empty()) {}
    // Gives the next line (without its CR LF); false once every line is read.
    bool suivante(std::string_view& ligne);

private:
    std::string_view reste_;
    bool fini_;
};

} // namespace texte
