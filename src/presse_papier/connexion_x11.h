// What the X11 reader and server share: a connection of their own to the X
// server, a hidden window that hears its own property changes (how a client
// learns the server's time), the atoms they name, and a descriptor that wakes
// their thread from poll().
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace x11 {

// Replies of xcb are malloc'ed.
template <class T> struct Libere {
    void operator()(T* p) const { std::free(p); }
};
template <class T> using Reponse = std::unique_ptr<T, Libere<T>>;

using horloge = std::chrono::steady_clock;

// Milliseconds for poll() until that moment, none when it is past.
inline int attente_jusqua(horloge::time_point echeance) {
    const auto reste =
        std::chrono::duration_cast<std::chrono::milliseconds>(echeance - horloge::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, reste.count() + 1));
}

struct Connexion {
    xcb_connection_t* c = nullptr;
    xcb_window_t fenetre = XCB_NONE;
    int reveil = -1;
    // The thread that waits on the connection, and what tells it to end.
    std::thread fil;
    std::atomic<bool> arret{false};

    Connexion() = default;
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;
    // The owner stops the thread (arrete_fil) while what it uses still stands.
    ~Connexion() {
        if (c) xcb_disconnect(c);
        if (reveil >= 0) ::close(reveil);
    }

    bool connecte() {
        c = xcb_connect(nullptr, nullptr);
        return c && !xcb_connection_has_error(c);
    }

    // The atoms named, in one round trip; false when the server refuses.
    bool interne(const char* const* noms, xcb_atom_t* atomes, int n) {
        auto cookies = std::make_unique<xcb_intern_atom_cookie_t[]>(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            cookies[i] =
                xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(noms[i])), noms[i]);
        bool ok = true;
        for (int i = 0; i < n; ++i) {
            Reponse<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
            if (r)
                atomes[i] = r->atom;
            else
                ok = false;
        }
        return ok;
    }

    bool cree_fenetre() {
        const xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!ecran) return false;
        fenetre = xcb_generate_id(c);
        const uint32_t masque = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, 0, fenetre, ecran->root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &masque);
        return true;
    }

    // A round trip, so that a refused request shows now rather than later;
    // then the wake-up descriptor. False when either fails.
    bool termine_ouverture() {
        Reponse<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (!sync || xcb_connection_has_error(c)) return false;
        reveil = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        return reveil >= 0;
    }

    // Hands each event waiting to `traite`; false once the server is gone.
    template <class F> bool distribue(F&& traite) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            traite(ev);
            std::free(ev);
        }
        return !xcb_connection_has_error(c);
    }

    void arrete_fil() {
        if (!fil.joinable()) return;
        arret = true;
        reveille();
        fil.join();
    }

    void reveille() const {
        const uint64_t un = 1;
        [[maybe_unused]] auto n = ::write(reveil, &un, sizeof un);
    }

    // Waits for the server or a wake-up, `attente` ms at most (-1: no limit);
    // a wake-up is used up.
    void attend(int attente) const {
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {reveil, POLLIN, 0}};
        ::poll(fds, 2, attente);
        if (fds[1].revents & POLLIN) {
            uint64_t n;
            [[maybe_unused]] auto lus = ::read(reveil, &n, sizeof n);
        }
    }

    // Once the server is gone: waits for wake-ups alone.
    void attend_reveil() const {
        pollfd fd = {reveil, POLLIN, 0};
        ::poll(&fd, 1, -1);
        uint64_t n;
        [[maybe_unused]] auto lus = ::read(reveil, &n, sizeof n);
    }
};

} // namespace x11
