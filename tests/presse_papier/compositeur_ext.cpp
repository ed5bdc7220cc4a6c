// A stand-in for a compositor that offers the clipboard through
// ext_data_control_manager_v1 alone (and a seat), as newer compositors do:
//   compositeur_ext NOM   listens on $XDG_RUNTIME_DIR/NOM, says "prêt", runs
//                         until SIGTERM.
// One seat, one clipboard: a source set by one client is offered to every
// data device, its owner is told when another takes its place, and the
// clipboard empties when the source goes. The primary selection is ignored.
#include "ext-data-control-v1-server.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include <wayland-server.h>

namespace {

// Holds one clipboard for its Wayland clients without ever holding the bytes: read requests are
// passed on to the client that owns the source. A source made by cree_source() reaches pose()
// through appareil_pose(), and pose() has annonce() give each device a fresh offer. A reader's
// request on such an offer is led back to the source through offres, and the owner writes straight
// into the reader's descriptor. The state is shared in appareils, selection and offres; the
// destroy callbacks take out what goes, both when a client asks for it and when it disconnects.
struct Source {
    wl_resource* ressource;
    std::vector<std::string> types;
};

std::vector<wl_resource*> appareils;
// Does not own the Source, which lives and dies with its resource; null means an empty clipboard.
Source* selection = nullptr;

// --- Offers: each one names the source it came from, while it lives ------

std::vector<std::pair<wl_resource*, Source*>> offres;

// Null has two causes, treated alike by the caller: the offer is not in the list, or its source
// has gone since it was made.
Source* source_de(wl_resource* offre) {
    for (auto& [o, s] : offres)
        if (o == offre) return s;
    return nullptr;
}

void offre_recoit(wl_client*, wl_resource* offre, const char* type, int32_t fd) {
    // With the source gone nothing is sent, and the close below gives the reader an end of file at
    // once. Otherwise libwayland duplicates the descriptor for the event, so this copy must be
    // closed too: left open, it would keep the reader waiting after the owner has finished.
    if (Source* s = source_de(offre)) ext_data_control_source_v1_send_send(s->ressource, type, fd);
    close(fd);
}
// Shared by the destroy requests. The cleaning is left to each resource's destroy callback, which
// libwayland also runs when a client disconnects without asking.
void detruit_ressource(wl_client*, wl_resource* r) {
    wl_resource_destroy(r);
}
const struct ext_data_control_offer_v1_interface impl_offre { offre_recoit, detruit_ressource };
void offre_detruite(wl_resource* offre) {
    std::erase_if(offres, [&](const auto& p) { return p.first == offre; });
}

// Tells one device what the clipboard holds now.
void annonce(wl_resource* appareil) {
    if (!selection) return ext_data_control_device_v1_send_selection(appareil, nullptr);
    // Id 0 lets the server choose the id, since this object is created by an event and not by a
    // client's request.
    wl_resource* offre =
        wl_resource_create(wl_resource_get_client(appareil), &ext_data_control_offer_v1_interface,
                           wl_resource_get_version(appareil), 0);
    wl_resource_set_implementation(offre, &impl_offre, nullptr, offre_detruite);
    offres.push_back({offre, selection});
    // The order matters: the client must learn of the offer object before its types, and have the
    // types before the offer is named as the selection.
    ext_data_control_device_v1_send_data_offer(appareil, offre);
    for (const auto& t : selection->types)
        ext_data_control_offer_v1_send_offer(offre, t.c_str());
    ext_data_control_device_v1_send_selection(appareil, offre);
}

void pose(Source* s) {
    // Setting the same source again must do nothing, or its owner would be told that it was
    // replaced by itself.
    if (s == selection) return;
    // Offers already made from the old source still name it, so a read begun on one of them can be
    // served until that source is destroyed.
    if (selection) ext_data_control_source_v1_send_cancelled(selection->ressource);
    selection = s;
    for (wl_resource* a : appareils)
        annonce(a);
}

// --- Sources --------------------------------------------------------------

void source_offre(wl_client*, wl_resource* r, const char* type) {
    static_cast<Source*>(wl_resource_get_user_data(r))->types.emplace_back(type);
}
const struct ext_data_control_source_v1_interface impl_source { source_offre, detruit_ressource };
void source_detruite(wl_resource* r) {
    auto* s = static_cast<Source*>(wl_resource_get_user_data(r));
    // Offers can outlive their source in the readers' hands. They are cut from it before the
    // delete, so that a late request finds null in source_de() and not a freed Source.
    for (auto& p : offres)
        if (p.second == s) p.second = nullptr;
    // Only the current source empties the clipboard. One already replaced goes without a word to
    // the devices.
    if (selection == s) {
        selection = nullptr;
        for (wl_resource* a : appareils)
            annonce(a);
    }
    delete s;
}

// --- Devices --------------------------------------------------------------

void appareil_pose(wl_client*, wl_resource*, wl_resource* source) {
    pose(source ? static_cast<Source*>(wl_resource_get_user_data(source)) : nullptr);
}
void appareil_primaire(wl_client*, wl_resource*, wl_resource*) {}
// libwayland calls these by position, so the order is that of the protocol's requests and the
// ignored one still needs its function.
const struct ext_data_control_device_v1_interface impl_appareil {
    appareil_pose, detruit_ressource, appareil_primaire
};
void appareil_detruit(wl_resource* r) {
    std::erase(appareils, r);
}

// --- The manager and the seat -----------------------------------------------

void cree_source(wl_client* client, wl_resource* g, uint32_t id) {
    wl_resource* r = wl_resource_create(client, &ext_data_control_source_v1_interface,
                                        wl_resource_get_version(g), id);
    // Owned by the resource through its user data and freed in source_detruite(). The types come
    // later, one request each, through source_offre().
    auto* s = new Source{r, {}};
    wl_resource_set_implementation(r, &impl_source, s, source_detruite);
}
void donne_appareil(wl_client* client, wl_resource* g, uint32_t id, wl_resource*) {
    wl_resource* r = wl_resource_create(client, &ext_data_control_device_v1_interface,
                                        wl_resource_get_version(g), id);
    wl_resource_set_implementation(r, &impl_appareil, nullptr, appareil_detruit);
    appareils.push_back(r);
    // A device that arrives late is told the present state at once, a null selection if the
    // clipboard is empty, without waiting for the next change.
    annonce(r);
}
const struct ext_data_control_manager_v1_interface impl_gestionnaire {
    cree_source, donne_appareil, detruit_ressource
};
void lie_gestionnaire(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* r =
        wl_resource_create(client, &ext_data_control_manager_v1_interface, int(version), id);
    wl_resource_set_implementation(r, &impl_gestionnaire, nullptr, nullptr);
}

// A seat with no pointer, keyboard or touch: the clients here ask for none.
void rien_demande(wl_client*, wl_resource*, uint32_t) {}
const struct wl_seat_interface impl_siege {
    rien_demande, rien_demande, rien_demande, detruit_ressource
};
void lie_siege(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* r = wl_resource_create(client, &wl_seat_interface, int(version), id);
    wl_resource_set_implementation(r, &impl_siege, nullptr, nullptr);
    wl_seat_send_capabilities(r, 0);
}

// Called from the event loop and not from a signal handler, so it may use the display;
// wl_display_run() then returns and main() cleans up.
int arrete(int, void* d) {
    wl_display_terminate(static_cast<wl_display*>(d));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: compositeur_ext NOM\n", stderr);
        return 2;
    }
    wl_display* d = wl_display_create();
    if (!d || wl_display_add_socket(d, argv[1]) < 0) {
        std::fputs("compositeur_ext: la prise ne peut être créée\n", stderr);
        return 1;
    }
    wl_global_create(d, &wl_seat_interface, 1, nullptr, lie_siege);
    wl_global_create(d, &ext_data_control_manager_v1_interface, 1, nullptr, lie_gestionnaire);
    wl_event_loop_add_signal(wl_display_get_event_loop(d), SIGTERM, arrete, d);
    // Said only once the socket and both globals exist, so a client started on this word finds
    // them. The flush is needed because a piped stdout is buffered.
    std::printf("prêt\n");
    std::fflush(stdout);
    wl_display_run(d);
    wl_display_destroy_clients(d);
    wl_display_destroy(d);
    return 0;
}
