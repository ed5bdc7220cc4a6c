// The window's boxes and lists held as plain texts, for the core's tests.
#pragma once

#include "vue.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

class VueMemoire : public core::Vue {
public:
    std::array<std::string, 4> boites;
    std::vector<std::string> cles, lignes;
    std::array<bool, 4> edites{};
    int affichages = 0; // calls of the status display

    static std::size_t i(core::Boite b) { return static_cast<std::size_t>(b); }

    // What a test reaches through here counts as typed by the user.
    std::string& operator[](core::Boite b) {
        edites[i(b)] = true;
        return boites[i(b)];
    }

    const std::string& texte(core::Boite b) override { return boites[i(b)]; }
    void set_texte(core::Boite b, std::string t) override {
        boites[i(b)] = std::move(t);
        edites[i(b)] = false;
    }
    void ajoute_texte(core::Boite b, std::string_view fin) override {
        boites[i(b)].append(fin);
        edites[i(b)] = false;
    }
    void remplace_fin(core::Boite b, std::size_t depuis, std::string_view fin) override {
        boites[i(b)].resize(std::min(depuis, boites[i(b)].size()));
        boites[i(b)].append(fin);
        edites[i(b)] = false;
    }
    bool edite(core::Boite b) override { return edites[i(b)]; }
    void remplit_listes(scan::Liste c, scan::Liste l) override {
        cles.assign(c.begin(), c.end());
        lignes.assign(l.begin(), l.end());
    }
    void vide_listes() override {
        cles.clear();
        lignes.clear();
    }
    void affiche_compteurs() override { ++affichages; }
    bool fige = false; // the boxes refuse the user's edits
    void fige_boites(bool f) override { fige = f; }
};
