// One tick of the watcher on a 10 MB cumul, through the real window: the
// cumul file is read and written whole, and the cumul box is kept in step by
// appending the new text. Next to it, the idle tick and a plain read and write
// of the same bytes. Then a cumul of 10 and 100 MB put on the clipboard (the
// "PP" button), beside a plain memcpy of its bytes.
#include "bureau_qt.h"
#include "bureau_script.h"
#include "fichiers.h"
#include "qt_offscreen.h"
#include "tform1.h"

#include <QClipboard>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>

namespace {

constexpr std::size_t taille_cumul = 10u << 20;

std::string bloc(std::size_t taille, char marque) {
    std::string t;
    std::size_t i = 0;
    while (t.size() < taille) {
        t += "2021-03-04 10:" + std::to_string(i++ % 60) + ":00\t1.52\t3.10\t12.4";
        t += marque;
        t += "\r\n";
    }
    return t;
}

struct Banc {
    QApplication& app = application_hors_ecran(); // before any widget
    QTemporaryDir dossier;
    TForm1 fenetre{cree_bureau_qt};
    BureauScript* bureau = nullptr;

    Banc() {
        fenetre.Timer1->stop();
        auto b = std::make_unique<BureauScript>();
        bureau = b.get();
        fenetre.remplace_bureau(std::move(b));
        const std::string d = dossier.path().toStdString();
        fenetre.chemin_executable = d + "/glanette";
        std::ofstream(d + "/pp_cumul.txt", std::ios::binary) << bloc(taille_cumul, ' ');
        fenetre.FormCreate();
        fenetre.set_specif_index(core::specif_aucune);
    }
};

void BM_top_accumule_5ko_sur_10mo(benchmark::State& etat) {
    Banc banc;
    const std::string textes[2] = {bloc(5 << 10, 'a'), bloc(5 << 10, 'b')};
    int i = 0;
    for (auto _ : etat) {
        banc.bureau->presse_papier = textes[i++ % 2];
        banc.fenetre.Timer1Timer();
    }
    if (banc.fenetre.noyau().nb_cumuls != i) etat.SkipWithError("accumulation manquée");
    etat.counters["cumul_Mo_fin"] =
        static_cast<double>(banc.fenetre.texte(core::Boite::cumul).size()) / (1 << 20);
}
BENCHMARK(BM_top_accumule_5ko_sur_10mo)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_top_sans_changement(benchmark::State& etat) {
    Banc banc;
    banc.bureau->presse_papier = bloc(5 << 10, 'a');
    banc.fenetre.Timer1Timer();
    for (auto _ : etat)
        banc.fenetre.Timer1Timer();
    if (banc.fenetre.noyau().nb_cumuls != 1) etat.SkipWithError("accumulation inattendue");
}
BENCHMARK(BM_top_sans_changement)->Unit(benchmark::kMicrosecond);

void BM_lecture_ecriture_simples_10mo(benchmark::State& etat) {
    QTemporaryDir dossier;
    const std::string f = dossier.path().toStdString() + "/c.txt";
    const std::string t = bloc(taille_cumul, ' ');
    std::ofstream(f, std::ios::binary) << t;
    for (auto _ : etat) {
        std::ifstream in(f, std::ios::binary);
        std::string lu(t.size(), '\0');
        in.read(lu.data(), static_cast<std::streamsize>(lu.size()));
        std::ofstream(f, std::ios::binary | std::ios::trunc) << lu;
        benchmark::DoNotOptimize(lu.data());
    }
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * t.size()));
}
BENCHMARK(BM_lecture_ecriture_simples_10mo)->Unit(benchmark::kMillisecond);

// The desktop's own clipboard put: LF breaks, the bytes checked, decoded
// once and handed to the clipboard (the offscreen platform's, through Qt's
// route), the text kept to know it when it comes back.
void BM_met_presse_papier(benchmark::State& etat) {
    application_hors_ecran();
    BureauQt bureau(nullptr, nullptr, cree_presse_papier_qt(nullptr));
    const std::string cumul = bloc(static_cast<std::size_t>(etat.range(0)) << 20, ' ');
    for (auto _ : etat)
        bureau.met_presse_papier(cumul);
    if (QGuiApplication::clipboard()->text().isEmpty()) etat.SkipWithError("rien de mis");
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * cumul.size()));
}
BENCHMARK(BM_met_presse_papier)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_memcpy_cumul(benchmark::State& etat) {
    const std::string source = bloc(static_cast<std::size_t>(etat.range(0)) << 20, ' ');
    std::string copie(source.size(), '\0');
    for (auto _ : etat) {
        std::memcpy(copie.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * source.size()));
}
BENCHMARK(BM_memcpy_cumul)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
