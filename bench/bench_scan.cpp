// The SCAN table build on cumuls of 10 and 100 MB, next to a plain read of the
// same bytes from a file, and the peak memory of one build of 100 MB.
//
// Reading the figures: bytes_per_second of BM_construit_tableau against that
// of BM_lecture_fichier for the same size tells how far a build is from the
// cost of merely reading its input into fresh memory. Both pay for the first
// touch of every page they fill, which on a virtual machine can outweigh the
// work itself: running with GLIBC_TUNABLES=glibc.malloc.hugetlb=1 (huge
// pages for every large allocation) shows the figures without most of it.
// BM_pic_memoire runs one build in a child process and reports, in MB,
// `pic_Mo`: the cumul plus everything the build added at its peak (its
// resident high-water mark above what the child held before starting), and
// `rapport`, that peak over the cumul's size.
//
// BM_suite_5ko: a builder that has read 100 MB reads one more copy of 5 KB of
// probe lines and gives its table, as after each copy in the program;
// `lit_ms` and `tableau_ms` split the time. With 1, the previous table's text
// lends its room to the new one. BM_memoire_suite reports what a
// builder that has read 100 MB holds together with one table it gave
// (`tenu_Mo`, `tenu_rapport` over the cumul, the cumul itself not counted)
// and its peak on the way (`pic_Mo`). BM_meme_date_tiret: one date on every
// line, its values holding "_", so that every line makes the row longer;
// its MB/s is to be read next to the whole build's.
#include "colonnes.h"
#include "tableau.h"

#include <benchmark/benchmark.h>
#include <optional>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t mega = 1000 * 1000;

// xorshift: the same cumul on every run.
struct Alea {
    std::uint64_t x = 88172645463325252ull;
    std::uint32_t operator()(std::uint32_t n) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<std::uint32_t>(x % n);
    }
};

// "YYYY-MM-DD HH:MM:SS" for a number of quarter hours after 2021-01-01 00:00.
std::string horodatage(long quarts) {
    long jours = quarts / 96 + 18628; // days from 1970-01-01 to 2021-01-01
    const long minutes = quarts % 96 * 15;
    // Civil date from a day count (H. Hinnant's algorithm).
    jours += 719468;
    const long ere = jours / 146097;
    const long jour_ere = jours - ere * 146097;
    const long annee_ere =
        (jour_ere - jour_ere / 1460 + jour_ere / 36524 - jour_ere / 146096) / 365;
    const long jour_annee = jour_ere - (365 * annee_ere + annee_ere / 4 - annee_ere / 100);
    const long mp = (5 * jour_annee + 2) / 153;
    const long jour = jour_annee - (153 * mp + 2) / 5 + 1;
    const long mois = mp < 10 ? mp + 3 : mp - 9;
    const long annee = annee_ere + ere * 400 + (mois <= 2 ? 1 : 0);
    char t[96];
    std::snprintf(t, sizeof t, "%04ld-%02ld-%02ld %02ld:%02ld:00", annee, mois, jour, minutes / 60,
                  minutes % 60);
    return t;
}

struct Bloc {
    long debut; // in quarter hours
    int longueur;
    std::size_t triple;
    bool saut_final;
};

// A cumul as weeks of copying make one: blocks of one to two days of
// quarter-hour measurements, each under its heading line naming three of the
// measurement columns; each block starts inside the one before and shows
// other columns, so that a timestamp comes in about two blocks; a third of
// the blocks were copied with their final line break, which leaves an empty
// line after them. `desordre` copies the same blocks in a shuffled order.
std::string cumul_realiste(std::size_t taille, bool desordre) {
    constexpr std::array<std::array<std::size_t, 3>, 4> triples = {
        {{2, 3, 4}, {5, 6, 7}, {8, 9, 11}, {10, 2, 8}}};
    constexpr std::size_t octets_par_ligne = 36;
    Alea alea;
    std::vector<Bloc> blocs;
    std::size_t estime = 0;
    for (long debut = 0; estime < taille;) {
        const Bloc b{debut, 96 + static_cast<int>(alea(96)), blocs.size() % triples.size(),
                     alea(3) == 0};
        estime += static_cast<std::size_t>(b.longueur) * octets_par_ligne;
        debut += b.longueur / 4 + alea(static_cast<std::uint32_t>(b.longueur / 2));
        blocs.push_back(b);
    }
    if (desordre)
        for (std::size_t i = blocs.size() - 1; i > 0; --i)
            std::swap(blocs[i], blocs[alea(static_cast<std::uint32_t>(i + 1))]);

    std::string cumul;
    cumul.reserve(estime + estime / 8);
    char valeur[16];
    for (const Bloc& b : blocs) {
        cumul += "Timestamp";
        for (const std::size_t k : triples[b.triple])
            (cumul += '\t') += scan::intitules_scan[k - 1];
        cumul += "\r\n";
        for (long q = b.debut; q < b.debut + b.longueur; ++q) {
            cumul += horodatage(q);
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t v = alea(2000);
                std::snprintf(valeur, sizeof valeur, "\t%u.%02u", v / 100, v % 100);
                cumul += valeur;
            }
            cumul += "\r\n";
        }
        if (b.saut_final) cumul += "\r\n";
    }
    return cumul;
}

const std::string& cumul(std::size_t mo, bool desordre = false) {
    static std::map<std::pair<std::size_t, bool>, std::string> faits;
    std::string& c = faits[{mo, desordre}];
    if (c.empty()) c = cumul_realiste(mo * mega, desordre);
    return c;
}

const scan::Colonnes& colonnes() {
    static const scan::Colonnes c = [] {
        scan::Colonnes r;
        scan::applique_scan(r);
        return r;
    }();
    return c;
}

void construit(benchmark::State& etat, bool desordre) {
    const std::string& c = cumul(static_cast<std::size_t>(etat.range(0)), desordre);
    int nb_dates = 0;
    for (auto _ : etat) {
        scan::Tableau t = scan::construit_tableau(c, colonnes(), ',');
        nb_dates = t.nb_dates;
        benchmark::DoNotOptimize(t);
    }
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * c.size()));
    etat.counters["dates"] = nb_dates;
}

void BM_construit_tableau(benchmark::State& etat) {
    construit(etat, false);
}
BENCHMARK(BM_construit_tableau)
    ->Arg(10)
    ->Arg(100)
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Blocks copied in any order: most new dates then come below the latest one
// and the final sort does real work.
void BM_construit_tableau_desordre(benchmark::State& etat) {
    construit(etat, true);
}
BENCHMARK(BM_construit_tableau_desordre)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes read back whole from a file (in the page cache after the
// first pass): the least any build of them could cost.
void BM_lecture_fichier(benchmark::State& etat) {
    const std::string& c = cumul(static_cast<std::size_t>(etat.range(0)));
    const auto chemin = std::filesystem::temp_directory_path() /
                        ("bench_scan_" + std::to_string(std::random_device{}()) + ".txt");
    std::ofstream(chemin, std::ios::binary).write(c.data(), static_cast<std::streamsize>(c.size()));
    for (auto _ : etat) {
        std::ifstream f(chemin, std::ios::binary);
        std::string lu(c.size(), '\0');
        f.read(lu.data(), static_cast<std::streamsize>(lu.size()));
        benchmark::DoNotOptimize(lu);
    }
    std::filesystem::remove(chemin);
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * c.size()));
}
BENCHMARK(BM_lecture_fichier)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 100 MB cumul cut at a line start, and the copies of about 5 KB that
// follow it in the same campaign, each beginning at a line start.
struct CumulEtSuites {
    std::string cumul;
    std::vector<std::string> suites;
};

const CumulEtSuites& cumul_et_suites() {
    static const CumulEtSuites r = [] {
        const std::string tout = cumul_realiste(102 * mega, false);
        CumulEtSuites c;
        std::size_t p = tout.find("\r\n", 100 * mega) + 2;
        c.cumul = tout.substr(0, p);
        while (p < tout.size()) {
            std::size_t f = tout.find("\r\n", std::min(tout.size(), p + 5000));
            f = f == std::string::npos ? tout.size() : f + 2;
            c.suites.push_back(tout.substr(p, f - p));
            p = f;
        }
        return c;
    }();
    return r;
}

double ms_depuis(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void BM_suite_5ko(benchmark::State& etat) {
    const CumulEtSuites& c = cumul_et_suites();
    scan::Constructeur k(colonnes(), c.cumul.size());
    static_cast<void>(k.lit(c.cumul));
    scan::Tableau montre = k.tableau(','); // the table the window shows
    std::size_t i = 0;
    double lit_ms = 0, tableau_ms = 0;
    for (auto _ : etat) {
        const auto t0 = std::chrono::steady_clock::now();
        static_cast<void>(k.lit(c.suites[i++ % c.suites.size()]));
        lit_ms += ms_depuis(t0);
        const auto t1 = std::chrono::steady_clock::now();
        // Arg 1: the text of the table shown lends its room to the next.
        montre = etat.range(0) ? k.tableau(',', std::move(montre.texte)) : k.tableau(',');
        tableau_ms += ms_depuis(t1);
    }
    const auto n = static_cast<double>(etat.iterations());
    etat.counters["lit_ms"] = lit_ms / n;
    etat.counters["tableau_ms"] = tableau_ms / n;
    etat.counters["dates"] = montre.nb_dates;
}
BENCHMARK(BM_suite_5ko)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One date on every line, each value holding "_": `ko` KB of such lines.
std::string meme_date_tiret(std::size_t ko) {
    std::string c = "Timestamp\tTurbidity\tDOCeq\tNO3eq\r\n";
    for (int i = 0; c.size() < ko * 1000; ++i)
        c += "2021-01-01 00:00:00\ta_" + std::to_string(i % 10) + "\tb_c\t_\r\n";
    return c;
}

void BM_meme_date_tiret(benchmark::State& etat) {
    const std::string c = meme_date_tiret(static_cast<std::size_t>(etat.range(0)));
    std::size_t longueur = 0;
    for (auto _ : etat) {
        scan::Tableau t = scan::construit_tableau(c, colonnes(), ',');
        longueur = t.lignes[1].size();
        benchmark::DoNotOptimize(t);
    }
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * c.size()));
    etat.counters["rangee_Ko"] = static_cast<double>(longueur) / 1000;
}
BENCHMARK(BM_meme_date_tiret)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(__linux__)
// A field of /proc/self/status, in kB.
long statut_ko(const char* champ) {
    std::ifstream f("/proc/self/status");
    for (std::string l; std::getline(f, l);)
        if (l.rfind(champ, 0) == 0) return std::stol(l.substr(l.find(':') + 1));
    return -1;
}

// Runs `mesure` in a child process, which starts with the parent's pages,
// the cumul's among them; freed heap is given back and the high-water mark
// reset first, so that the mark then measures `mesure`'s work alone. It is
// given the resident size at its start; what it returns comes back here.
template <class F> std::optional<std::array<long, 2>> dans_un_enfant(F&& mesure) {
    int tube[2];
    if (pipe(tube) != 0) return std::nullopt;
    if (fork() == 0) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::array<long, 2> r = mesure(statut_ko("VmRSS:"));
        [[maybe_unused]] const auto n = write(tube[1], r.data(), sizeof r);
        _exit(0);
    }
    close(tube[1]);
    std::array<long, 2> r{};
    const bool lu = read(tube[0], r.data(), sizeof r) == static_cast<ssize_t>(sizeof r);
    close(tube[0]);
    wait(nullptr);
    if (!lu) return std::nullopt;
    return r;
}

void BM_pic_memoire(benchmark::State& etat) {
    const std::string& c = cumul(static_cast<std::size_t>(etat.range(0)));
    std::optional<std::array<long, 2>> r;
    for (auto _ : etat)
        r = dans_un_enfant([&c](long avant) {
            benchmark::DoNotOptimize(scan::construit_tableau(c, colonnes(), ','));
            return std::array<long, 2>{statut_ko("VmHWM:") - avant, 0};
        });
    if (!r) {
        etat.SkipWithError("no measure from the child process");
        return;
    }
    const double pic = static_cast<double>(c.size()) + static_cast<double>((*r)[0]) * 1024;
    etat.counters["pic_Mo"] = pic / mega;
    etat.counters["rapport"] = pic / static_cast<double>(c.size());
}
BENCHMARK(BM_pic_memoire)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a builder that has read the 100 MB cumul holds, with the one table it
// gave and a copy read since, the table of that copy replacing the first as
// the window's would, in the room of the first one's text.
void BM_memoire_suite(benchmark::State& etat) {
    const CumulEtSuites& c = cumul_et_suites();
    std::optional<std::array<long, 2>> mesures;
    for (auto _ : etat)
        mesures = dans_un_enfant([&c](long avant) {
            scan::Constructeur k(colonnes(), c.cumul.size());
            static_cast<void>(k.lit(c.cumul));
            scan::Tableau montre = k.tableau(',');
            static_cast<void>(k.lit(c.suites[0]));
            montre = k.tableau(',', std::move(montre.texte));
            benchmark::DoNotOptimize(montre);
            return std::array<long, 2>{statut_ko("VmRSS:") - avant, statut_ko("VmHWM:") - avant};
        });
    if (!mesures) {
        etat.SkipWithError("no measure from the child process");
        return;
    }
    const double tenu = static_cast<double>((*mesures)[0]) * 1024;
    etat.counters["tenu_Mo"] = tenu / mega;
    etat.counters["tenu_rapport"] = tenu / static_cast<double>(c.cumul.size());
    etat.counters["pic_Mo"] = static_cast<double>((*mesures)[1]) * 1024 / mega;
}
BENCHMARK(BM_memoire_suite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
