// A clipboard owner for tests, in plain xcb, that behaves as asked:
//   proprietaire muet                              takes the clipboard, never answers
//   proprietaire rafale N intervalle_ms prefixe    prefixe1..prefixeN, one every interval
//   proprietaire double N intervalle_ms prefixe    the same, each copy taken twice 5 ms
//                                                  apart by two windows of ours, as XWayland
//                                                  on Weston does: the first never answers,
//                                                  the second serves the text
//   proprietaire secret TEXTE                      a text marked secret by a password manager
//   proprietaire image                             a picture only, no text
//   proprietaire image_en_texte                    a picture offered as image/png and as
//                                                  UTF8_STRING, answered with its bytes under
//                                                  both (as a bridge may do)
//   proprietaire ping FENETRE LIMITE_MS            _NET_WM_PING to a window: prints the
//                                                  answer's time in ms, fails past the limit
// It runs until killed and prints nothing unless it cannot work.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* c;
xcb_window_t fenetre, fenetre2;
xcb_window_t muette = XCB_NONE; // a window of ours that answers nothing
xcb_atom_t clipboard, targets;

struct Offre {
    xcb_atom_t cible;
    std::string octets;
};
std::vector<Offre> offres;

[[noreturn]] void meurt(const char* message) {
    std::fprintf(stderr, "proprietaire: %s\n", message);
    std::exit(2);
}

xcb_atom_t atome(const char* nom) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nom)), nom), nullptr);
    if (!r) meurt("atome refusé");
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
}

// Takes the clipboard again, which tells every watcher that it changed.
void prend(xcb_window_t par = fenetre) {
    xcb_set_selection_owner(c, par, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (!r || r->owner != par) meurt("le presse-papiers ne peut être pris");
    std::free(r);
}

void sert(const xcb_selection_request_event_t* req) {
    xcb_selection_notify_event_t rep = {};
    rep.response_type = XCB_SELECTION_NOTIFY;
    rep.time = req->time;
    rep.requestor = req->requestor;
    rep.selection = req->selection;
    rep.target = req->target;
    rep.property = XCB_NONE;
    const xcb_atom_t propriete = req->property != XCB_NONE ? req->property : req->target;
    if (req->selection == clipboard && req->target == targets) {
        std::vector<xcb_atom_t> liste{targets};
        for (const Offre& o : offres)
            liste.push_back(o.cible);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, propriete, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(liste.size()), liste.data());
        rep.property = propriete;
    } else if (req->selection == clipboard) {
        for (const Offre& o : offres) {
            if (o.cible != req->target) continue;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, propriete, o.cible, 8,
                                static_cast<uint32_t>(o.octets.size()), o.octets.data());
            rep.property = propriete;
        }
    }
    xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&rep));
    xcb_flush(c);
}

// Serves requests (or ignores them when mute) until `jusqua`, or forever.
void attend(bool muet, const std::chrono::steady_clock::time_point* jusqua) {
    for (;;) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const auto* req = reinterpret_cast<const xcb_selection_request_event_t*>(ev);
            if ((ev->response_type & 0x7f) == XCB_SELECTION_REQUEST && !muet &&
                req->owner != muette)
                sert(req);
            std::free(ev);
        }
        if (xcb_connection_has_error(c)) std::exit(0); // the server is gone
        int attente = -1;
        if (jusqua) {
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
                *jusqua - std::chrono::steady_clock::now());
            if (reste.count() <= 0) return;
            attente = static_cast<int>(reste.count());
        }
        pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
        if (::poll(&fd, 1, attente) < 0 && errno != EINTR) meurt("poll");
    }
}

long entier(const char* s) {
    char* fin;
    const long n = std::strtol(s, &fin, 10);
    if (*s == '\0' || *fin != '\0' || n < 0) meurt("nombre attendu");
    return n;
}

[[noreturn]] void usage() {
    std::fputs(
        "usage: proprietaire muet | rafale|double N intervalle_ms prefixe | secret TEXTE | image | "
        "image_en_texte | "
        "ping FENETRE LIMITE_MS\n",
        stderr);
    std::exit(2);
}

// The window manager's question "are you alive?": the window's own event
// loop answers it, so the round trip shows whether the window answers.
int ping(xcb_window_t cible, long limite_ms) {
    const xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The answer goes to the root window for clients that watch its structure.
    const uint32_t masque = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, ecran->root, XCB_CW_EVENT_MASK, &masque);
    const xcb_atom_t protocoles = atome("WM_PROTOCOLS"), ping = atome("_NET_WM_PING");
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = cible;
    e.type = protocoles;
    e.data.data32[0] = ping;
    e.data.data32[1] = XCB_CURRENT_TIME;
    e.data.data32[2] = cible;
    const auto debut = std::chrono::steady_clock::now();
    xcb_send_event(c, 0, cible, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c);
    for (;;) {
        const auto passe = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - debut)
                               .count();
        if (passe > limite_ms) {
            std::printf("%ld\n", static_cast<long>(passe));
            return 1;
        }
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, 20);
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const bool reponse =
                (ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<xcb_client_message_event_t*>(ev)->data.data32[0] == ping &&
                reinterpret_cast<xcb_client_message_event_t*>(ev)->window == ecran->root;
            std::free(ev);
            if (reponse) {
                std::printf("%ld\n",
                            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - debut)
                                                  .count()));
                return 0;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) usage();
    const std::string mode = argv[1];
    if (!((mode == "muet" && argc == 2) || ((mode == "rafale" || mode == "double") && argc == 5) ||
          (mode == "secret" && argc == 3) ||
          ((mode == "image" || mode == "image_en_texte") && argc == 2) ||
          (mode == "ping" && argc == 4)))
        usage();

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) meurt("pas de serveur X");
    const xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    fenetre = xcb_generate_id(c);
    xcb_create_window(c, 0, fenetre, ecran->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    fenetre2 = xcb_generate_id(c);
    xcb_create_window(c, 0, fenetre2, ecran->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    clipboard = atome("CLIPBOARD");
    targets = atome("TARGETS");
    const xcb_atom_t utf8 = atome("UTF8_STRING");

    if (mode == "ping") return ping(static_cast<xcb_window_t>(entier(argv[2])), entier(argv[3]));
    if (mode == "muet") {
        prend();
        attend(true, nullptr);
    } else if (mode == "secret") {
        offres = {{utf8, argv[2]}, {atome("x-kde-passwordManagerHint"), "secret"}};
        prend();
        attend(false, nullptr);
    } else if (mode == "image" || mode == "image_en_texte") {
        const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        offres = {{atome("image/png"), png}};
        if (mode == "image_en_texte") offres.push_back({utf8, png});
        prend();
        attend(false, nullptr);
    } else {
        const long n = entier(argv[2]);
        const auto intervalle = std::chrono::milliseconds(entier(argv[3]));
        const xcb_atom_t texte_utf8 = atome("text/plain;charset=utf-8");
        if (mode == "double") muette = fenetre;
        auto prochaine = std::chrono::steady_clock::now();
        for (long i = 1; i <= n; ++i) {
            const std::string texte = argv[4] + std::to_string(i);
            offres = {{utf8, texte}, {texte_utf8, texte}, {XCB_ATOM_STRING, texte}};
            prend();
            if (mode == "double") {
                const auto peu_apres =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
                attend(false, &peu_apres);
                prend(fenetre2);
            }
            prochaine += intervalle;
            if (i < n) attend(false, &prochaine);
        }
        attend(false, nullptr);
    }
}
