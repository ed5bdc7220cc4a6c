// Replays every file of the folders given through one fuzz target, as an
// ordinary program: the seed corpus then runs with every `make test`, with no
// need for clang or libFuzzer. A failed check aborts, which fails the test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

namespace {
// A path as UTF-8 text for the messages: on Windows a path is wide characters.
std::string nom(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> fichiers;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) fichiers.push_back(e.path());
        } else {
            fichiers.push_back(p);
        }
    }
    if (fichiers.empty()) {
        std::fprintf(stderr, "rejoue : aucun fichier à rejouer\n");
        return 1;
    }
    std::sort(fichiers.begin(), fichiers.end());
    for (const auto& f : fichiers) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "rejoue : impossible de lire %s\n", nom(f).c_str());
            return 1;
        }
        const std::string octets{std::istreambuf_iterator<char>(in), {}};
        std::printf("%s (%zu octets)\n", nom(f).c_str(), octets.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
        // The same input less its last byte: a text cut short, such as a last
        // line with a CR and no LF.
        if (!octets.empty())
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()),
                                   octets.size() - 1);
    }
    std::printf("%zu fichiers rejoués\n", fichiers.size());
    return 0;
}
