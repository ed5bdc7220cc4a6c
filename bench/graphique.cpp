// The table's chart on a probe cumul (bench/genere_cumul.sh): the cumul made
// into its table by the real builder, then the real chart window, on the
// offscreen platform, painted as the screen would be:
//   opening:  a new chart window given the table, shown and painted once;
//   frames:   one wheel notch in or out, or one step of a drag, to the view
//             painted again;
// each next to the same measures on the table's first thousand rows, the
// chart's floor, in the same run. Usage: bench_graphique CUMUL; REPETITIONS
// (3 by default) openings, each followed by 15 frames of each kind.
#include "graphique.h"
#include "colonnes.h"
#include "tableau.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using horloge = std::chrono::steady_clock;

double ms(horloge::time_point depuis) {
    return std::chrono::duration<double, std::milli>(horloge::now() - depuis).count();
}

struct Mesures {
    std::vector<double> ouverture, lecture, zoom, deplacement, decimation, peinture, cochee;
};

// The events of a frame, then the view painted.
template <class F> double image(graphique::FenetreGraphique& g, F evenement) {
    const auto t = horloge::now();
    evenement();
    QApplication::processEvents();
    g.vue->viewport()->repaint();
    return ms(t);
}

Mesures mesure(const std::string& table, int repetitions) {
    Mesures m;
    for (int r = 0; r < repetitions; ++r) {
        const auto t = horloge::now();
        auto* g = new graphique::FenetreGraphique;
        g->resize(1200, 700);
        g->source = [&table] { return std::string_view(table); };
        const auto l = horloge::now();
        g->charge(table, '.');
        m.lecture.push_back(ms(l));
        g->show();
        QApplication::processEvents();
        g->vue->viewport()->repaint();
        m.ouverture.push_back(ms(t));

        QWidget* vue = g->vue->viewport();
        const QPointF milieu(vue->width() / 2.0, vue->height() / 2.0);
        const auto roue = [&](int cran) {
            QWheelEvent e(milieu, vue->mapToGlobal(milieu), {}, {0, 120 * cran}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vue, &e);
        };
        const auto souris = [&](QEvent::Type type, QPointF ou) {
            QMouseEvent e(type, ou, vue->mapToGlobal(ou), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(vue, &e);
        };
        for (int i = 0; i < 15; ++i) {
            m.zoom.push_back(image(*g, [&] { roue(1); }));
            // The decimation alone, for the same view.
            const auto d = horloge::now();
            for (const std::size_t c : g->colonnes_montrees())
                g->donnees().decime(c, g->vue_debut(), g->vue_fin(), 1100);
            m.decimation.push_back(ms(d));
            // The view painted again, nothing changed.
            m.peinture.push_back(image(*g, [] {}));
        }
        souris(QEvent::MouseButtonPress, milieu);
        for (int i = 1; i <= 15; ++i)
            m.deplacement.push_back(image(*g, [&] {
                souris(QEvent::MouseMove, milieu + QPointF(i % 2 ? 40.0 * i : -40.0 * i, 0));
            }));
        souris(QEvent::MouseButtonRelease, milieu);
        for (int i = 0; i < 15; ++i)
            m.zoom.push_back(image(*g, [&] { roue(-1); }));
        // A column not shown at the opening ticked: read then, and drawn.
        const std::size_t derniere = g->cases.size() - 1;
        if (!g->donnees().lue(derniere))
            m.cochee.push_back(image(*g, [&] { g->cases[derniere]->setChecked(true); }));
        delete g;
        QApplication::processEvents();
    }
    return m;
}

std::string resume(std::vector<double> v) {
    if (v.empty()) return "-";
    std::sort(v.begin(), v.end());
    const double mediane =
        v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    char t[96];
    std::snprintf(t, sizeof t, "min %.1f ms, médiane %.1f ms, max %.1f ms", v.front(), mediane,
                  v.back());
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_graphique CUMUL\n");
        return 2;
    }
    QApplication application(argc, argv);
    std::ifstream f(argv[1], std::ios::binary);
    const std::string cumul{std::istreambuf_iterator<char>(f), {}};
    scan::Colonnes c;
    scan::applique_scan(c);
    const std::string table = scan::construit_tableau(cumul, c, '.').texte;
    std::size_t lignes = 0, fin_petite = 0;
    for (std::size_t k = 0; (k = table.find('\n', k)) != std::string::npos; ++k)
        if (++lignes == 1001) fin_petite = k + 1;
    const char* r = std::getenv("REPETITIONS");
    const int repetitions = r ? std::max(1, std::atoi(r)) : 3;
    const Mesures petite =
        mesure(table.substr(0, fin_petite ? fin_petite : table.size()), repetitions);
    const Mesures grande = mesure(table, repetitions);
    std::printf("== graphique du tableau: %zu lignes (%zu octets), cumul de %zu octets, %d fois\n",
                lignes - 1, table.size(), cumul.size(), repetitions);
    std::printf("  ouverture: %s; 1000 lignes: %s\n", resume(grande.ouverture).c_str(),
                resume(petite.ouverture).c_str());
    std::printf("  dont la lecture du tableau (ses colonnes montrées): %s; 1000 lignes: %s\n",
                resume(grande.lecture).c_str(), resume(petite.lecture).c_str());
    std::printf("  image d'un cran de molette: %s; 1000 lignes: %s\n", resume(grande.zoom).c_str(),
                resume(petite.zoom).c_str());
    std::printf("  dont la décimation des trois colonnes: %s; 1000 lignes: %s\n",
                resume(grande.decimation).c_str(), resume(petite.decimation).c_str());
    std::printf("  la même vue peinte à nouveau: %s; 1000 lignes: %s\n",
                resume(grande.peinture).c_str(), resume(petite.peinture).c_str());
    std::printf("  image d'un pas de glissé: %s; 1000 lignes: %s\n",
                resume(grande.deplacement).c_str(), resume(petite.deplacement).c_str());
    std::printf("  une colonne de plus cochée, lue et dessinée: %s; 1000 lignes: %s\n",
                resume(grande.cochee).c_str(), resume(petite.cochee).c_str());
}
