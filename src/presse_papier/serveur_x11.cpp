// The serving thread waits with poll() on the connection and on a wake-up
// descriptor; the window's thread hands it an order (take or leave the
// clipboard) and waits for the server's answer, which comes at once.
#include "serveur_x11.h"

#include "adosse.h"
#include "connexion_x11.h"
#include "texte.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using x11::horloge;
using x11::Reponse;

// A reader that takes no piece for this long is given up.
constexpr auto delai_transfert = std::chrono::seconds(10);
// How long the window's thread waits for the server's answer to an order.
constexpr auto delai_ordre = std::chrono::seconds(2);

enum Atome {
    clipboard,
    targets,
    timestamp,
    incr,
    utf8_string,
    texte_utf8,
    texte_brut,
    text,
    propriete_heure,
    nb_atomes
};

constexpr const char* noms_atomes[nb_atomes] = {
    "CLIPBOARD",  "TARGETS", "TIMESTAMP",      "INCR", "UTF8_STRING", "text/plain;charset=utf-8",
    "text/plain", "TEXT",    "GLANETTE_HEURE",
};

using Texte = std::shared_ptr<const std::string>;

// A text as we serve it: its bytes, sent with every CR LF as LF when
// `sans_cr`, piece by piece, so that no converted copy is ever made whole.
struct Servi {
    Texte octets;
    bool sans_cr = false;

    std::size_t taille() const {
        if (!sans_cr) return octets->size();
        std::size_t n = 0;
        util::Adossement::par_pieces(
            *octets, [&n](std::string_view p) { n += texte::taille_crlf_en_lf(p); });
        return n;
    }
    // The bytes served from byte `de` of the text up to byte `a`. The pages
    // of a text backed by a file (util::Adossement) are let go of every few
    // megabytes served.
    void morceau(std::size_t de, std::size_t a, std::string& sortie) const {
        sortie.clear();
        if (sans_cr)
            texte::ajoute_crlf_en_lf(*octets, de, a, sortie);
        else
            sortie.append(*octets, de, a - de);
        constexpr std::size_t lache = std::size_t{8} << 20;
        if (a / lache > de / lache)
            util::Adossement::relache(octets->data() + de / lache * lache,
                                      (a / lache - de / lache) * lache);
    }
};

// STRING is Latin-1: what it cannot hold becomes '?'.
Texte en_latin1(const std::string& utf8) {
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; }))
        return std::make_shared<const std::string>(utf8);
    const QByteArray l =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toLatin1();
    return std::make_shared<const std::string>(l.constData(), static_cast<std::size_t>(l.size()));
}

} // namespace

struct ServeurX11::Fil : x11::Connexion {
    xcb_atom_t atomes[nb_atomes] = {};
    std::size_t morceau = 0;
    std::atomic<bool> sert{false};
    std::atomic<bool> en_envoi{false}; // a reader is taking a text in pieces

    // The order handed over by the window's thread, and its answer.
    std::mutex m;
    std::condition_variable cv;
    struct Ordre {
        Servi texte; // no bytes: leave the clipboard to nobody
        uint64_t numero = 0;
    };
    std::optional<Ordre> ordre;
    uint64_t numero = 0, repondu = 0;
    bool resultat = false;

    // Touched by the serving thread only.
    std::optional<Ordre> en_cours; // waits for the server's time
    Servi texte;                   // what we serve while we own the clipboard
    xcb_timestamp_t depuis = XCB_CURRENT_TIME;
    struct Transfert {
        xcb_window_t lecteur;
        xcb_atom_t propriete;
        xcb_atom_t type;
        Servi texte;
        std::size_t envoyes = 0; // bytes of the text, before any conversion
        horloge::time_point echeance;
    };
    std::vector<Transfert> transferts;
    std::string piece; // the piece being sent, its room kept from one to the next

    ~Fil() { arrete_fil(); }

    bool ouvre() {
        if (!connecte() || !interne(noms_atomes, atomes, nb_atomes) || !cree_fenetre())
            return false;
        // A request's length is counted in 4-byte words (big requests
        // included); a piece leaves room for the request's own header. Each
        // piece goes to the server, then to the reader, before the next is
        // asked for: half a megabyte stays in the caches on the way, where
        // 4 MB pieces made a 48 MB table reach `xclip -o` 1.5 times slower.
        const std::size_t maximum = std::size_t{xcb_get_maximum_request_length(c)} * 4;
        morceau = std::clamp<std::size_t>(maximum / 32, 64 << 10, 512 << 10);
        if (!termine_ouverture()) return false;
        fil = std::thread([this] { boucle(); });
        return true;
    }

    // From the window's thread.
    bool ordonne(Servi t) {
        std::unique_lock verrou(m);
        const uint64_t n = ++numero;
        ordre = Ordre{std::move(t), n};
        reveille();
        if (!cv.wait_for(verrou, delai_ordre, [&] { return repondu >= n; })) return false;
        return repondu == n && resultat;
    }

    // --- The serving thread ----------------------------------------------

    void boucle() {
        while (!arret) {
            if (!distribue([this](const xcb_generic_event_t* ev) { traite(ev); })) break;
            int attente = -1;
            if (!transferts.empty()) {
                auto premiere = transferts.front().echeance;
                for (const Transfert& t : transferts)
                    premiere = std::min(premiere, t.echeance);
                attente = x11::attente_jusqua(premiere);
            }
            attend(attente);
            prend_ordre();
            abandonne_les_muets();
        }
        // The server is gone: every order fails at once.
        sert = false;
        while (!arret) {
            {
                std::lock_guard verrou(m);
                if (ordre) {
                    repondu = ordre->numero;
                    resultat = false;
                    ordre.reset();
                    cv.notify_all();
                }
            }
            attend_reveil();
        }
    }

    void prend_ordre() {
        {
            std::lock_guard verrou(m);
            if (!ordre) return;
            en_cours = std::move(ordre);
            ordre.reset();
        }
        // Taking the selection needs the server's time of now: appending
        // nothing to a property of ours brings it back in a PropertyNotify.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, fenetre, atomes[propriete_heure],
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
    }

    void repond(uint64_t n, bool ok) {
        std::lock_guard verrou(m);
        repondu = n;
        resultat = ok;
        cv.notify_all();
    }

    void traite(const xcb_generic_event_t* ev) {
        switch (ev->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY:
            return propriete(reinterpret_cast<const xcb_property_notify_event_t*>(ev));
        case XCB_SELECTION_REQUEST:
            return demande(reinterpret_cast<const xcb_selection_request_event_t*>(ev));
        case XCB_SELECTION_CLEAR: {
            const auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(ev);
            if (e->selection == atomes[clipboard] && e->owner == fenetre) {
                texte = {};
                sert = false;
            }
            return;
        }
        default:
            return; // errors about a reader's window that went away, and the rest
        }
    }

    void propriete(const xcb_property_notify_event_t* ev) {
        if (ev->window == fenetre) {
            if (ev->atom == atomes[propriete_heure] && ev->state == XCB_PROPERTY_NEW_VALUE &&
                en_cours)
                execute(ev->time);
            return;
        }
        if (ev->state != XCB_PROPERTY_DELETE) return;
        // A reader took the last piece: the next one.
        for (auto it = transferts.begin(); it != transferts.end(); ++it) {
            if (it->lecteur != ev->window || it->propriete != ev->atom) continue;
            const std::size_t taille = it->texte.octets->size();
            // A piece converted may come out shorter, never empty before the end.
            piece.clear();
            while (piece.empty() && it->envoyes < taille) {
                const std::size_t a = std::min(taille, it->envoyes + morceau);
                it->texte.morceau(it->envoyes, a, piece);
                it->envoyes = a;
            }
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, it->lecteur, it->propriete, it->type, 8,
                                static_cast<uint32_t>(piece.size()), piece.data());
            it->echeance = horloge::now() + delai_transfert;
            // The empty piece ends the transfer.
            if (piece.empty()) termine(it);
            xcb_flush(c);
            return;
        }
    }

    void execute(xcb_timestamp_t heure) {
        Ordre o = std::move(*en_cours);
        en_cours.reset();
        const bool prendre = o.texte.octets != nullptr;
        xcb_set_selection_owner(c, prendre ? fenetre : XCB_NONE, atomes[clipboard], heure);
        Reponse<xcb_get_selection_owner_reply_t> r(xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, atomes[clipboard]), nullptr));
        const xcb_window_t proprietaire = r ? r->owner : fenetre;
        const bool ok = r && proprietaire == (prendre ? fenetre : XCB_NONE);
        if (prendre && ok) {
            texte = std::move(o.texte);
            depuis = heure;
            sert = true;
        } else if (!prendre || proprietaire != fenetre) {
            texte = {};
            sert = false;
        }
        repond(o.numero, ok);
    }

    void demande(const xcb_selection_request_event_t* ev) {
        // Readers from before ICCCM name no property: the target's name is used.
        const xcb_atom_t propriete = ev->property == XCB_NONE ? ev->target : ev->property;
        const bool a_nous = texte.octets && ev->selection == atomes[clipboard] &&
                            (ev->time == XCB_CURRENT_TIME || ev->time >= depuis);
        bool servi = false;
        if (a_nous) {
            if (ev->target == atomes[targets]) {
                const xcb_atom_t offerts[] = {
                    atomes[targets],    atomes[timestamp], atomes[utf8_string], atomes[texte_utf8],
                    atomes[texte_brut], atomes[text],      XCB_ATOM_STRING};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, ev->requestor, propriete,
                                    XCB_ATOM_ATOM, 32, std::size(offerts), offerts);
                servi = true;
            } else if (ev->target == atomes[timestamp]) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, ev->requestor, propriete,
                                    XCB_ATOM_INTEGER, 32, 1, &depuis);
                servi = true;
            } else if (ev->target == atomes[utf8_string] || ev->target == atomes[text]) {
                servi = envoie(ev->requestor, propriete, atomes[utf8_string], texte);
            } else if (ev->target == atomes[texte_utf8] || ev->target == atomes[texte_brut]) {
                servi = envoie(ev->requestor, propriete, ev->target, texte);
            } else if (ev->target == XCB_ATOM_STRING) {
                const Texte latin1 = texte.sans_cr ? en_latin1(texte::crlf_en_lf(*texte.octets))
                                                   : en_latin1(*texte.octets);
                servi = envoie(ev->requestor, propriete, XCB_ATOM_STRING, {latin1});
            }
        }
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = ev->time;
        n.requestor = ev->requestor;
        n.selection = ev->selection;
        n.target = ev->target;
        n.property = servi ? propriete : XCB_NONE;
        xcb_send_event(c, 0, ev->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&n));
        xcb_flush(c);
    }

    bool envoie(xcb_window_t lecteur, xcb_atom_t propriete, xcb_atom_t type, Servi t) {
        if (t.octets->size() <= morceau) {
            t.morceau(0, t.octets->size(), piece);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, lecteur, propriete, type, 8,
                                static_cast<uint32_t>(piece.size()), piece.data());
            return true;
        }
        // In pieces: each one goes once the reader deleted the last. The
        // size announced is the exact count, which readers reserve.
        const auto taille = static_cast<uint32_t>(std::min<std::size_t>(t.taille(), UINT32_MAX));
        const uint32_t masque = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, lecteur, XCB_CW_EVENT_MASK, &masque);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, lecteur, propriete, atomes[incr], 32, 1,
                            &taille);
        // A reader asking again on the same property starts over.
        std::erase_if(transferts, [&](const Transfert& autre) {
            return autre.lecteur == lecteur && autre.propriete == propriete;
        });
        transferts.push_back(
            {lecteur, propriete, type, std::move(t), 0, horloge::now() + delai_transfert});
        en_envoi = true;
        return true;
    }

    void termine(std::vector<Transfert>::iterator it) {
        const xcb_window_t lecteur = it->lecteur;
        transferts.erase(it);
        en_envoi = !transferts.empty();
        // The reader's window is left as we found it once nothing is sent there.
        if (std::none_of(transferts.begin(), transferts.end(),
                         [&](const Transfert& t) { return t.lecteur == lecteur; })) {
            const uint32_t aucun = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(c, lecteur, XCB_CW_EVENT_MASK, &aucun);
        }
    }

    void abandonne_les_muets() {
        const auto maintenant = horloge::now();
        for (auto it = transferts.begin(); it != transferts.end();) {
            if (it->echeance > maintenant) {
                ++it;
                continue;
            }
            const auto rang = it - transferts.begin();
            termine(it);
            it = transferts.begin() + rang;
        }
        xcb_flush(c);
    }
};

ServeurX11::ServeurX11(std::unique_ptr<Fil> fil) : fil_(std::move(fil)) {}
ServeurX11::~ServeurX11() = default;

std::unique_ptr<ServeurX11> ServeurX11::ouvre() {
    auto fil = std::make_unique<Fil>();
    if (!fil->ouvre()) return nullptr;
    return std::unique_ptr<ServeurX11>(new ServeurX11(std::move(fil)));
}

bool ServeurX11::met(std::string utf8) {
    return fil_->ordonne({std::make_shared<const std::string>(std::move(utf8))});
}

bool ServeurX11::met_crlf(std::shared_ptr<const std::string> utf8) {
    return fil_->ordonne({std::move(utf8), true});
}

bool ServeurX11::vide() {
    return fil_->ordonne({});
}

uint32_t ServeurX11::fenetre() const {
    return fil_->fenetre;
}

bool ServeurX11::sert() const {
    return fil_->sert;
}

bool ServeurX11::envoie_encore() const {
    return fil_->en_envoi;
}
