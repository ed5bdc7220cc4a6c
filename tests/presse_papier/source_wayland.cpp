// A clipboard owner for the tests, on the compositor's data-control protocol:
// offers each TYPE=VALEUR given (split at the last "="), says "prêt" once the
// compositor has its source, "envoi TYPE" at each request, and ends when its
// source is replaced or on SIGTERM. Some values stand for others:
//   @muet    the type is offered but its pipe is held open and never written
//   @png     the bytes of a picture
//   @latin1  "café" in Latin-1
#include "data_control.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

std::map<std::string, std::string> valeurs;
std::vector<int> muets;
bool fini = false;

template <class P> struct Source {
    static void sur_envoi(void*, typename P::source*, const char* type, std::int32_t fd) {
        std::printf("envoi %s\n", type);
        std::fflush(stdout);
        std::string v = valeurs[type];
        if (v == "@muet") {
            muets.push_back(fd);
            return;
        }
        if (v == "@png") v = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        if (v == "@latin1") v = "caf\xe9";
        for (std::size_t fait = 0; fait < v.size();) {
            auto n = write(fd, v.data() + fait, v.size() - fait);
            if (n <= 0) break;
            fait += std::size_t(n);
        }
        close(fd);
    }
    static void sur_annulation(void*, typename P::source*) { fini = true; }
    static constexpr typename P::ecoute_source ecoute{sur_envoi, sur_annulation};

    static int sert(wl_display* d, wl_registry* r, std::uint32_t nom, wl_seat* siege) {
        auto* g = static_cast<typename P::gestionnaire*>(
            wl_registry_bind(r, nom, P::interface_gestionnaire(), 1));
        auto* appareil = P::appareil_de(g, siege);
        auto* s = P::cree_source(g);
        P::ecoute(s, &ecoute, nullptr);
        for (const auto& [type, valeur] : valeurs)
            P::offre_type(s, type.c_str());
        P::pose_selection(appareil, s);
        if (wl_display_roundtrip(d) < 0) return 1;
        std::printf("prêt\n");
        std::fflush(stdout);
        while (!fini && wl_display_dispatch(d) >= 0) {
        }
        return 0;
    }
};

struct Globaux {
    std::uint32_t siege = 0, ext = 0, wlr = 0;
};

void sur_global(void* d, wl_registry*, std::uint32_t nom, const char* interface, std::uint32_t) {
    auto& g = *static_cast<Globaux*>(d);
    const std::string_view i = interface;
    if (i == "wl_seat" && !g.siege) g.siege = nom;
    if (i == ext_data_control_manager_v1_interface.name) g.ext = nom;
    if (i == zwlr_data_control_manager_v1_interface.name) g.wlr = nom;
}
void sur_retrait(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener ecoute_registre{sur_global, sur_retrait};

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* egal = std::strrchr(argv[i], '=');
        if (!egal) return 2;
        valeurs[std::string(argv[i], std::size_t(egal - argv[i]))] = egal + 1;
    }
    wl_display* d = wl_display_connect(nullptr);
    if (!d) return 1;
    Globaux g;
    wl_registry* r = wl_display_get_registry(d);
    wl_registry_add_listener(r, &ecoute_registre, &g);
    if (wl_display_roundtrip(d) < 0 || !g.siege || (!g.ext && !g.wlr)) return 1;
    auto* siege = static_cast<wl_seat*>(wl_registry_bind(r, g.siege, &wl_seat_interface, 1));
    return g.ext ? Source<data_control_ext>::sert(d, r, g.ext, siege)
                 : Source<data_control_wlr>::sert(d, r, g.wlr, siege);
}
