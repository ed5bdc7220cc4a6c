// The window's boxes and lists held as plain texts, for the core's tests.
#pragma once

#include "vue.h"

#include <array>
#include <string>
#include <vector>

class VueMemoire : public core::Vue {
public:
    std::array<std::string, 4> boites;
    std::vector<std::string> cles, lignes;
    int affichages = 0; // calls of the status display

    std::string& operator[](core::Boite b) { return boites[static_cast<std::size_t>(b)]; }

    const std::string& texte(core::Boite b) override { return (*this)[b]; }
    void set_texte(core::Boite b, std::string t) override { (*this)[b] = std::move(t); }
    void remplit_listes(scan::Liste c, scan::Liste l) override {
        cles.assign(c.begin(), c.end());
        lignes.assign(l.begin(), l.end());
    }
    void vide_listes() override {
        cles.clear();
        lignes.clear();
    }
    void affiche_compteurs() override { ++affichages; }
};
