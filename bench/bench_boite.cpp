// The text box alone with probe-like lines: a whole text set (10 and 100 MB),
// the cumul extended the way the watcher does it and appended to, one paint,
// the whole text copied out with Ctrl+C beside a plain memcpy of its bytes,
// the memory the box adds beside the bytes it holds, what undo keeps after
// typing into 100 MB, a find over 100 MB, and a line of a megabyte painted
// at its end.
#include "boite_texte.h"
#include "qt_offscreen.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

std::string lignes_de_sonde(std::size_t taille, char marque = ' ') {
    std::string bloc;
    for (int i = 0; i < 60; ++i) {
        bloc += "2021-03-04 10:" + std::to_string(i) + ":00\t1.52\t3.10\t12.4";
        bloc += marque;
        bloc += "\r\n";
    }
    std::string t;
    t.reserve(taille + bloc.size());
    while (t.size() < taille)
        t += bloc;
    return t;
}

double resident_mo() {
    std::ifstream statm("/proc/self/statm");
    long taille = 0, resident = 0;
    statm >> taille >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The box as the window has it: the cumul's size, scroll bars always on.
struct Boite {
    QApplication& app = application_hors_ecran(); // before any widget
    BoiteTexte b;
    Boite() {
        b.resize(280, 529);
        b.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        b.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
};

void BM_boite_set_texte(benchmark::State& etat) {
    Boite boite;
    const std::string source = lignes_de_sonde(static_cast<std::size_t>(etat.range(0)) << 20);
    for (auto _ : etat) {
        etat.PauseTiming();
        boite.b.set_texte("autre");
        std::string t = source;
        etat.ResumeTiming();
        boite.b.set_texte(std::move(t));
    }
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * source.size()));
    etat.counters["lignes"] = static_cast<double>(boite.b.nb_lignes());
}
BENCHMARK(BM_boite_set_texte)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);

// The watcher hands the box the whole cumul again, one copy longer.
void BM_boite_prolonge_5ko_sur_100mo(benchmark::State& etat) {
    Boite boite;
    boite.b.set_texte(lignes_de_sonde(100u << 20));
    const std::string copie = lignes_de_sonde(5u << 10, 'a');
    for (auto _ : etat) {
        etat.PauseTiming();
        std::string t;
        t.reserve(boite.b.texte().size() + copie.size());
        t = boite.b.texte();
        t += copie;
        etat.ResumeTiming();
        boite.b.set_texte(std::move(t));
    }
    etat.counters["Mo_fin"] = static_cast<double>(boite.b.texte().size()) / (1 << 20);
}
BENCHMARK(BM_boite_prolonge_5ko_sur_100mo)->Unit(benchmark::kMillisecond)->Iterations(10);

// Each append timed alone: the rare one that grows the string's buffer (a
// copy of the whole text) shows as the maximum.
void BM_boite_ajoute_5ko_sur_100mo(benchmark::State& etat) {
    Boite boite;
    boite.b.set_texte(lignes_de_sonde(100u << 20));
    boite.b.verticalScrollBar()->setValue(boite.b.verticalScrollBar()->maximum());
    const std::string copie = lignes_de_sonde(5u << 10, 'a');
    double plus_long = 0, total = 0;
    for (auto _ : etat) {
        const auto debut = std::chrono::steady_clock::now();
        boite.b.ajoute(copie);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        plus_long = std::max(plus_long, s);
        total += s;
        etat.SetIterationTime(s);
    }
    etat.counters["max_ms"] = plus_long * 1e3;
    etat.counters["moyenne_sans_max_us"] =
        (total - plus_long) * 1e6 /
        static_cast<double>(std::max<std::int64_t>(1, etat.iterations() - 1));
    if (boite.b.verticalScrollBar()->value() != boite.b.verticalScrollBar()->maximum())
        etat.SkipWithError("la vue a quitté le bout");
}
BENCHMARK(BM_boite_ajoute_5ko_sur_100mo)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

void BM_boite_peinture_100mo(benchmark::State& etat) {
    Boite boite;
    boite.b.set_texte(lignes_de_sonde(100u << 20));
    boite.b.verticalScrollBar()->setValue(boite.b.verticalScrollBar()->maximum() / 2);
    for (auto _ : etat)
        benchmark::DoNotOptimize(boite.b.grab());
}
BENCHMARK(BM_boite_peinture_100mo)->Unit(benchmark::kMicrosecond);

// A text pasted without line breaks: the box lays out only its shown part.
void BM_boite_peinture_ligne_de_1mo(benchmark::State& etat) {
    Boite boite;
    std::string t = lignes_de_sonde(1u << 20);
    for (int i = 0; i < 80000; ++i)
        t += "{\"cle\": 12.5},";
    t += "\r\n" + lignes_de_sonde(1u << 20);
    boite.b.set_texte(std::move(t));
    boite.b.verticalScrollBar()->setValue(boite.b.verticalScrollBar()->maximum() / 2);
    for (auto _ : etat)
        benchmark::DoNotOptimize(boite.b.grab());
}
BENCHMARK(BM_boite_peinture_ligne_de_1mo)->Unit(benchmark::kMillisecond);

// A key typed in the middle of 100 MB moves the half after it.
void BM_boite_frappe_au_milieu_100mo(benchmark::State& etat) {
    Boite boite;
    boite.b.set_texte(lignes_de_sonde(100u << 20));
    boite.b.place_curseur(boite.b.texte().size() / 2);
    for (auto _ : etat)
        boite.b.remplace_selection("x");
}
BENCHMARK(BM_boite_frappe_au_milieu_100mo)->Unit(benchmark::kMillisecond)->Iterations(50);

// Keys typed in the middle of 100 MB, then undone: the history keeps the
// bytes typed, not the text (counted in bytes by the box itself).
void BM_boite_annule_frappe_100mo(benchmark::State& etat) {
    Boite boite;
    boite.b.set_texte(lignes_de_sonde(100u << 20));
    std::size_t garde = 0;
    for (auto _ : etat) {
        etat.PauseTiming();
        boite.b.place_curseur(boite.b.texte().size() / 2);
        for (int i = 0; i < 1000; ++i)
            boite.b.remplace_selection("x");
        garde = boite.b.octets_historique();
        etat.ResumeTiming();
        QKeyEvent annule(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(&boite.b, &annule);
    }
    etat.counters["historique_octets"] = static_cast<double>(garde);
    etat.counters["apres_annulation_octets"] = static_cast<double>(boite.b.octets_historique());
}
BENCHMARK(BM_boite_annule_frappe_100mo)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ctrl+A, one key, Ctrl+Z on 100 MB: the text moves into the history and
// back, never copied.
void BM_boite_tout_remplace_puis_annule_100mo(benchmark::State& etat) {
    Boite boite;
    boite.b.set_texte(lignes_de_sonde(100u << 20));
    QKeyEvent tout(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent annule(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    double historique = 0;
    for (auto _ : etat) {
        QApplication::sendEvent(&boite.b, &tout);
        QApplication::sendEvent(&boite.b, &x);
        historique = static_cast<double>(boite.b.octets_historique());
        QApplication::sendEvent(&boite.b, &annule);
    }
    etat.counters["historique_Mo"] = historique / (1 << 20);
}
BENCHMARK(BM_boite_tout_remplace_puis_annule_100mo)->Unit(benchmark::kMillisecond)->Iterations(5);

// A word that is not there: the whole 100 MB searched, letter case folded.
void BM_boite_recherche_100mo(benchmark::State& etat) {
    Boite boite;
    boite.b.set_texte(lignes_de_sonde(100u << 20));
    const QString motif = etat.range(0) == 1 ? QStringLiteral("Z") : QStringLiteral("Absente");
    for (auto _ : etat)
        if (boite.b.cherche(motif)) etat.SkipWithError("trouvé");
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * boite.b.texte().size()));
}
BENCHMARK(BM_boite_recherche_100mo)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(5);

// A line of 1 MB shown at its end (End pressed), painted: the pieces before
// the view are measured once, by their characters' advances.
void BM_boite_fin_de_ligne_de_1mo(benchmark::State& etat) {
    Boite boite;
    std::string t;
    for (int i = 0; i < 80000; ++i)
        t += "{\"cle\": 12.5},";
    boite.b.set_texte(std::move(t));
    boite.b.place_curseur(0);
    QKeyEvent fin(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QKeyEvent debut(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    for (auto _ : etat) {
        QApplication::sendEvent(&boite.b, &fin);
        benchmark::DoNotOptimize(boite.b.grab());
        QApplication::sendEvent(&boite.b, &debut);
    }
}
BENCHMARK(BM_boite_fin_de_ligne_de_1mo)->Unit(benchmark::kMillisecond);

// Ctrl+C of the whole box: its bytes with LF breaks, decoded once, handed to
// the clipboard (here the offscreen platform's, inside the process).
void BM_boite_copie_tout(benchmark::State& etat) {
    Boite boite;
    boite.b.set_texte(lignes_de_sonde(static_cast<std::size_t>(etat.range(0)) << 20));
    QKeyEvent tout(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(&boite.b, &tout);
    QKeyEvent copie(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    for (auto _ : etat)
        QApplication::sendEvent(&boite.b, &copie);
    const qsizetype attendu =
        static_cast<qsizetype>(boite.b.texte().size() - boite.b.nb_lignes() + 1);
    if (QApplication::clipboard()->text().size() != attendu) etat.SkipWithError("copie incomplète");
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * boite.b.texte().size()));
}
BENCHMARK(BM_boite_copie_tout)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor of a copy out: the same bytes copied once, nothing else.
void BM_memcpy(benchmark::State& etat) {
    const std::string source = lignes_de_sonde(static_cast<std::size_t>(etat.range(0)) << 20);
    std::string copie(source.size(), '\0');
    for (auto _ : etat) {
        std::memcpy(copie.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * source.size()));
}
BENCHMARK(BM_memcpy)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Resident memory: the 100 MB text made, then given to the box and painted.
void BM_boite_memoire_100mo(benchmark::State& etat) {
    Boite boite;
    double texte = 0, index = 0, peinture = 0;
    for (auto _ : etat) {
        const double r0 = resident_mo();
        std::string t = lignes_de_sonde(100u << 20);
        const double r1 = resident_mo();
        boite.b.set_texte(std::move(t));
        const double r2 = resident_mo();
        benchmark::DoNotOptimize(boite.b.grab());
        const double r3 = resident_mo();
        texte = r1 - r0;
        index = r2 - r1;
        peinture = r3 - r2;
    }
    etat.counters["texte_Mo"] = texte;
    etat.counters["index_Mo"] = index;
    // The first paint of the process also loads the font.
    etat.counters["peinture_Mo"] = peinture;
}
BENCHMARK(BM_boite_memoire_100mo)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
