// Finding a text in the box's bytes, without decoding them: a hundred
// megabytes are searched in a fraction of a second.
//
// Letter case is ignored for the ASCII letters and for the accented
// capitals of Latin-1 (À to Þ against à to þ, which French needs), in UTF-8
// and in the code page; every other character must match byte for byte. A
// match never begins inside a multi-byte character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace boite {

class Motif {
public:
    // `utf8`: the text's bytes are UTF-8 (else one byte, one character, as in
    // Windows-1252).
    Motif(std::string_view octets, bool utf8);

    bool vide() const { return motif_.empty(); }
    std::size_t taille() const { return motif_.size(); }

    // The first match that starts at or after `de` and ends at or before `a`;
    // npos when there is none.
    std::size_t premier(std::string_view texte, std::size_t de, std::size_t a) const;
    // The last match that ends at or before `a` and starts at or after `de`.
    std::size_t dernier(std::string_view texte, std::size_t de, std::size_t a) const;

private:
    bool confirme(const unsigned char* t) const;

    std::string motif_, plie_; // as given, and folded
    unsigned char pli_[256];
    std::size_t saut_[256];
    unsigned char premiers_[2] = {0, 0};
    int nb_premiers_ = 0;
    bool utf8_;
};

} // namespace boite
