// The core on real files in a temporary folder, with a scripted desktop and
// the boxes held in memory.
#pragma once

#include "bureau_script.h"
#include "dossier_temp.h"
#include "noyau.h"
#include "vue_memoire.h"

#include <gtest/gtest.h>
#include <thread>

// Runs the ticks the core asked for, each once its time has come (a file
// another program has just written is waited for).
inline void suit_les_rappels(BureauScript& b, core::Noyau& n) {
    while (!b.rappels.empty()) {
        const auto delai = b.rappels.back();
        b.rappels.clear();
        std::this_thread::sleep_for(delai);
        n.tick();
    }
}

class NoyauEnDossier : public ::testing::Test {
protected:
    DossierTemp d;
    BureauScript b;
    VueMemoire v;
    core::Noyau n{b, v};

    explicit NoyauEnDossier(int specificite = core::specif_scan) {
        n.dossier_choisi = d.chemin();
        n.derive_chemins_cumul("pp_cumul.txt");
        n.derive_chemin_tableau("pp_tableau.txt");
        n.applique_specif(specificite);
    }
    // A text copied to the clipboard, then one tick, and the ticks it asks
    // for, as the window runs them.
    void copie(const std::string& t) {
        b.presse_papier = t;
        n.tick();
        suit_les_rappels(b, n);
    }
};
