// The reader thread speaks to the X server on a connection of its own and
// waits for the owner with poll(), never inside a blocking call that only the
// owner can end: the server itself always answers at once, the owner may not.
#include "presse_papier_x11.h"
#include "adosse.h"
#include "grandes_pages.h"
#include "texte.h"

#include <QGuiApplication>

#if defined(GLANETTE_X11) && QT_CONFIG(xcb)

#include "connexion_x11.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <langinfo.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace {

using x11::horloge;
using x11::Reponse;

// The largest piece asked for in one GetProperty, in 32-bit units. A property
// is at most one request long (16 MB with big requests), so one read takes it
// whole; the loop that follows is for owners that append.
constexpr uint32_t mots_par_lecture = 0x1000000;

// A sane ceiling for the size an INCR owner announces before reserving it.
constexpr uint64_t reserve_maximale = uint64_t{1} << 31;

enum Atome {
    clipboard,
    targets,
    incr,
    utf8_string,
    texte_utf8,
    indice_secret,
    propriete_recu,
    propriete_heure,
    nb_atomes
};

constexpr const char* noms_atomes[nb_atomes] = {
    "CLIPBOARD",
    "TARGETS",
    "INCR",
    "UTF8_STRING",
    "text/plain;charset=utf-8",
    "x-kde-passwordManagerHint",
    "GLANETTE_LECTURE",
    "GLANETTE_HEURE",
};

bool locale_en_utf8() {
    const char* jeu = nl_langinfo(CODESET);
    return jeu && (std::strcmp(jeu, "UTF-8") == 0 || std::strcmp(jeu, "utf8") == 0);
}

// Appends, growing big texts into huge pages: on some machines the first
// write to each small page of a fresh buffer costs more than the copy. A
// text that a file keeps already (see adosse_recu) goes to the larger
// buffer backed as it is copied, so that it is never whole in memory.
void ajoute(std::string& s, const char* octets, size_t n) {
    constexpr size_t grand = size_t{1} << 20;
    if (s.size() + n > s.capacity() && s.size() + n >= grand) {
        std::string plus;
        util::reserve_grand(plus, std::max(2 * s.capacity(), s.size() + n));
        util::copie_adossee(plus, s);
        s.swap(plus);
    }
    s.append(octets, n);
}

bool tout_ascii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

struct PressePapierX11::Lecteur : x11::Connexion {
    PressePapierX11* objet;
    xcb_atom_t atomes[nb_atomes] = {};
    uint8_t premier_evenement_xfixes = 0;
    bool utf8 = true;

    std::atomic<bool> lecture_demandee{false};
    // Each owner change read at once; the window through which our own
    // texts are served, never read back then.
    std::atomic<bool> de_lui_meme{false};
    std::atomic<xcb_window_t> a_nous{XCB_NONE};
    std::atomic<bool> marque_demandee{false};

    // The state of the running read, touched by the reader thread only.
    enum class Etape { repos, heure, cibles, indice, texte, incr };
    Etape etape = Etape::repos;
    xcb_timestamp_t heure = XCB_CURRENT_TIME;
    xcb_atom_t cible = XCB_NONE;
    std::vector<xcb_atom_t> candidats; // text targets still to try, best last
    std::string recu;
    // A large text goes to a file of the program's own as it comes
    // (util::Adossement): it is never whole in memory, not even once read.
    util::Adossement adosse_recu;
    std::size_t adosse_jusqua = 0;
    horloge::time_point echeance;
    // Counts the owner changes, so that a give-up blames only the owner that
    // was asked.
    uint64_t generation = 0;
    uint64_t generation_lue = 0;
    bool bloque = false;
    // A read for the mark only, and whether the mark said secret.
    bool marque_seule = false;
    bool secret_vu = false;

    explicit Lecteur(PressePapierX11* o) : objet(o) {}

    ~Lecteur() { arrete_fil(); }

    bool ouvre() {
        if (!connecte()) return false;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!ext || !ext->present) return false;
        premier_evenement_xfixes = ext->first_event;
        Reponse<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (!version || version->major_version < 1) return false;

        if (!interne(noms_atomes, atomes, nb_atomes) || !cree_fenetre()) return false;
        xcb_xfixes_select_selection_input(
            c, fenetre, atomes[clipboard],
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        if (!termine_ouverture()) return false;
        utf8 = locale_en_utf8();
        fil = std::thread([this] { boucle(); });
        return true;
    }

    void demande(bool marque) {
        marque_demandee = marque;
        lecture_demandee = true;
        reveille();
    }

    // From the object's thread: a round trip with the server only, which
    // answers at once whatever the owner does.
    xcb_window_t proprietaire() {
        Reponse<xcb_get_selection_owner_reply_t> r(xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, atomes[clipboard]), nullptr));
        // Events read from the socket meanwhile wait in xcb's queue, where
        // the reader, asleep in poll(), would not see them.
        reveille();
        return r ? r->owner : XCB_NONE;
    }

    // --- Answers, handed to the object's thread -------------------------

    void annonce_changement() {
        QMetaObject::invokeMethod(
            objet, [o = objet] { emit o->changement(); }, Qt::QueuedConnection);
    }

    void repond(std::optional<Lecture> l) {
        etape = Etape::repos;
        recu = {};
        candidats.clear();
        QMetaObject::invokeMethod(
            objet, [o = objet, l = std::move(l)]() mutable { o->termine(std::move(l)); },
            Qt::QueuedConnection);
    }

    // --- The loop ----------------------------------------------------------

    void boucle() {
        while (!arret) {
            if (!distribue([this](const xcb_generic_event_t* ev) { traite(ev); })) break;

            attend(etape != Etape::repos ? x11::attente_jusqua(echeance) : -1);
            if (arret) break;
            if (lecture_demandee.exchange(false)) commence();
            if (etape != Etape::repos && horloge::now() >= echeance) abandonne();
        }
        // The server is gone: every read from now on gives up at once.
        while (!arret) {
            if (lecture_demandee.exchange(false)) repond(std::nullopt);
            attend_reveil();
        }
    }

    void traite(const xcb_generic_event_t* ev) {
        const uint8_t type = ev->response_type & 0x7f;
        if (type == premier_evenement_xfixes + XCB_XFIXES_SELECTION_NOTIFY) {
            ++generation;
            bloque = false;
            annonce_changement();
            // A read running asks an owner that has given way, and may never
            // hear from it (a bridge drops the requests of a source replaced):
            // it starts again with the new one.
            if (etape != Etape::repos)
                recommence();
            else if (de_lui_meme)
                commence();
        } else if (type == XCB_SELECTION_NOTIFY) {
            selection_recue(reinterpret_cast<const xcb_selection_notify_event_t*>(ev));
        } else if (type == XCB_PROPERTY_NOTIFY) {
            propriete_changee(reinterpret_cast<const xcb_property_notify_event_t*>(ev));
        }
    }

    void patiente() { echeance = horloge::now() + std::chrono::milliseconds(delai_ms); }

    void commence() {
        if (etape != Etape::repos) return; // the running read answers
        marque_seule = marque_demandee.exchange(false);
        secret_vu = false;
        if (bloque) {
            repond(std::nullopt);
            return;
        }
        Reponse<xcb_get_selection_owner_reply_t> proprio(xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, atomes[clipboard]), nullptr));
        if (!proprio) {
            repond(std::nullopt);
            return;
        }
        if (proprio->owner == XCB_NONE) {
            repond(Lecture{});
            return;
        }
        if (de_lui_meme && proprio->owner == a_nous) {
            repond(Lecture{{}, false, true});
            return;
        }
        generation_lue = generation;
        // The conversion needs the server's time of now: appending nothing to
        // a property of ours brings it back in the PropertyNotify.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, fenetre, atomes[propriete_heure],
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        etape = Etape::heure;
        patiente();
    }

    void recommence() {
        if (etape == Etape::incr) xcb_delete_property(c, fenetre, atomes[propriete_recu]);
        etape = Etape::repos;
        recu = {};
        candidats.clear();
        marque_demandee = marque_seule;
        commence();
    }

    void abandonne() {
        // An owner that changed meanwhile is not the one that failed.
        bloque = generation == generation_lue;
        if (etape == Etape::incr) xcb_delete_property(c, fenetre, atomes[propriete_recu]);
        xcb_flush(c);
        repond(std::nullopt);
    }

    void convertit(xcb_atom_t quoi) {
        cible = quoi;
        xcb_delete_property(c, fenetre, atomes[propriete_recu]);
        xcb_convert_selection(c, fenetre, atomes[clipboard], quoi, atomes[propriete_recu], heure);
        xcb_flush(c);
        patiente();
    }

    // Reads the property whole and deletes it; appends to `dans`.
    bool lit_propriete(std::string& dans, xcb_atom_t& type, uint8_t& format) {
        uint32_t decalage = 0;
        for (;;) {
            Reponse<xcb_get_property_reply_t> r(xcb_get_property_reply(
                c,
                xcb_get_property(c, 1, fenetre, atomes[propriete_recu], XCB_GET_PROPERTY_TYPE_ANY,
                                 decalage, mots_par_lecture),
                nullptr));
            if (!r) return false;
            type = r->type;
            format = r->format;
            const int n = xcb_get_property_value_length(r.get());
            ajoute(dans, static_cast<const char*>(xcb_get_property_value(r.get())),
                   static_cast<size_t>(n));
            if (r->bytes_after == 0) return true;
            decalage += static_cast<uint32_t>(n) / 4;
        }
    }

    void propriete_changee(const xcb_property_notify_event_t* ev) {
        if (ev->window != fenetre || ev->state != XCB_PROPERTY_NEW_VALUE) return;
        if (etape == Etape::heure && ev->atom == atomes[propriete_heure]) {
            heure = ev->time;
            etape = Etape::cibles;
            convertit(atomes[targets]);
        } else if (etape == Etape::incr && ev->atom == atomes[propriete_recu]) {
            xcb_atom_t type;
            uint8_t format;
            const size_t avant = recu.size();
            if (!lit_propriete(recu, type, format)) return abandonne();
            if (recu.size() == avant) return termine_texte();
            if (recu.size() >= adosse_jusqua + util::Adossement::pas) {
                adosse_recu.avance(recu, SIZE_MAX);
                adosse_jusqua = recu.size();
            }
            patiente(); // progress keeps the read alive
        }
    }

    void selection_recue(const xcb_selection_notify_event_t* ev) {
        if (ev->requestor != fenetre || ev->selection != atomes[clipboard] || ev->target != cible)
            return;
        // An answer to an older request (a late owner) carries another time.
        if (ev->time != heure && ev->time != XCB_CURRENT_TIME) return;
        const bool refuse = ev->property == XCB_NONE;
        std::string valeur;
        xcb_atom_t type = XCB_NONE;
        uint8_t format = 0;
        if (!refuse && !lit_propriete(valeur, type, format)) return abandonne();

        switch (etape) {
        case Etape::cibles:
            if (refuse || type != XCB_ATOM_ATOM || format != 32)
                choisit_parmi(nullptr, 0);
            else
                choisit_parmi(reinterpret_cast<const xcb_atom_t*>(valeur.data()),
                              valeur.size() / sizeof(xcb_atom_t));
            break;
        case Etape::indice:
            if (!refuse && type != atomes[incr] && valeur == "secret") {
                if (!marque_seule) return repond(Lecture{{}, true});
                secret_vu = true; // the text follows, for the caller to compare
            } else if (marque_seule) {
                return repond(Lecture{});
            }
            essaie_suivant();
            break;
        case Etape::texte:
            if (refuse) return essaie_suivant();
            if (type == atomes[incr]) {
                // The value is a lower bound of the size.
                if (valeur.size() >= 4) {
                    uint32_t taille;
                    std::memcpy(&taille, valeur.data(), 4);
                    if (taille <= reserve_maximale) util::reserve_grand(recu, taille);
                }
                etape = Etape::incr;
                adosse_jusqua = 0;
                patiente();
                return;
            }
            recu = std::move(valeur);
            termine_texte();
            break;
        default:
            break;
        }
    }

    // From the owner's TARGETS (none when it did not give them), the text
    // targets to try in order, after the password manager's hint if any.
    void choisit_parmi(const xcb_atom_t* liste, size_t n) {
        const xcb_atom_t voulus[] = {atomes[utf8_string], atomes[texte_utf8], XCB_ATOM_STRING};
        candidats.clear();
        bool indice_offert = false;
        if (!liste) {
            // An owner that does not list its targets: ask for each.
            candidats.assign(std::rbegin(voulus), std::rend(voulus));
        } else {
            for (auto it = std::rbegin(voulus); it != std::rend(voulus); ++it)
                if (std::find(liste, liste + n, *it) != liste + n) candidats.push_back(*it);
            indice_offert = std::find(liste, liste + n, atomes[indice_secret]) != liste + n;
        }
        if (indice_offert) {
            etape = Etape::indice;
            convertit(atomes[indice_secret]);
        } else if (marque_seule) {
            repond(Lecture{});
        } else {
            essaie_suivant();
        }
    }

    void essaie_suivant() {
        if (candidats.empty()) return repond(Lecture{}); // a picture, files: no text
        etape = Etape::texte;
        const xcb_atom_t a = candidats.back();
        candidats.pop_back();
        convertit(a);
    }

    void termine_texte() {
        const bool latin1 = cible == XCB_ATOM_STRING;
        // Bytes that are no text, whatever the target said (a bridge serving
        // a picture under UTF8_STRING), are a clipboard without text.
        // Looked at by pieces: a text backed stays so.
        bool de_texte = true, normaux = true;
        util::Adossement::par_pieces(recu, [&](std::string_view p) {
            de_texte = de_texte && (latin1 ? octets_de_texte_latin1(p) : octets_de_texte(p));
            normaux = normaux && texte::sauts_normaux(p);
        });
        if (!de_texte) return repond(Lecture{});
        Lecture l;
        l.sauts_normaux = normaux;
        l.secret = secret_vu;
        if (latin1) {
            if (tout_ascii(recu))
                l.texte = std::move(recu);
            else
                l.texte = QString::fromLatin1(recu.data(), static_cast<qsizetype>(recu.size()))
                              .toLocal8Bit()
                              .toStdString();
        } else if (utf8) {
            l.texte = std::move(recu);
        } else {
            l.texte = QString::fromUtf8(recu.data(), static_cast<qsizetype>(recu.size()))
                          .toLocal8Bit()
                          .toStdString();
        }
        repond(std::move(l));
    }
};

PressePapierX11::PressePapierX11(QObject* parent) : PressePapier(parent) {}

PressePapierX11::~PressePapierX11() = default;

void PressePapierX11::demande_lecture() {
    if (en_cours_) return;
    en_cours_ = true;
    lecteur_->demande(false);
}

void PressePapierX11::demande_marque() {
    if (en_cours_) return;
    en_cours_ = true;
    lecteur_->demande(true);
}

void PressePapierX11::lit_de_lui_meme() {
    de_lui_meme_ = true;
    lecteur_->a_nous = serveur_->fenetre();
    lecteur_->de_lui_meme = true;
}

uint32_t PressePapierX11::proprietaire() const {
    return lecteur_->proprietaire();
}

void PressePapierX11::termine(std::optional<Lecture> lecture) {
    en_cours_ = false;
    if (lecture)
        livre(std::move(*lecture));
    else
        emit illisible();
}

std::unique_ptr<PressePapier> cree_presse_papier_x11(QObject* parent) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return nullptr;
    std::unique_ptr<PressePapierX11> p(new PressePapierX11(parent));
    p->serveur_ = ServeurX11::ouvre();
    if (!p->serveur_) return nullptr;
    p->lecteur_ = std::make_unique<PressePapierX11::Lecteur>(p.get());
    if (!p->lecteur_->ouvre()) return nullptr;
    return p;
}

bool PressePapierX11::met_texte(std::string texte) {
    if (!serveur_) return false;
    if (!lecteur_->utf8)
        texte = QString::fromLocal8Bit(texte.data(), static_cast<qsizetype>(texte.size()))
                    .toUtf8()
                    .toStdString();
    return serveur_->met(std::move(texte));
}

bool PressePapierX11::met_texte_crlf(std::shared_ptr<const std::string> texte) {
    if (!serveur_ || !lecteur_->utf8) return PressePapier::met_texte_crlf(std::move(texte));
    return serveur_->met_crlf(std::move(texte));
}

bool PressePapierX11::vide() {
    return serveur_ && serveur_->vide();
}

// A box's Copy goes through Qt's clipboard, on Qt's own connection: the
// server then names another owner, and the text is read like any other.
bool PressePapierX11::possede() const {
    return serveur_ && serveur_->sert() && proprietaire() == serveur_->fenetre();
}

bool PressePapierX11::envoie_encore() const {
    return serveur_ && serveur_->envoie_encore();
}

#else // no X11 in this build

struct PressePapierX11::Lecteur {};

PressePapierX11::PressePapierX11(QObject* parent) : PressePapier(parent) {}
PressePapierX11::~PressePapierX11() = default;
void PressePapierX11::demande_lecture() {
    emit illisible();
}
void PressePapierX11::demande_marque() {
    emit illisible();
}
void PressePapierX11::termine(std::optional<Lecture>) {}
uint32_t PressePapierX11::proprietaire() const {
    return 0;
}

std::unique_ptr<PressePapier> cree_presse_papier_x11(QObject*) {
    return nullptr;
}

bool PressePapierX11::met_texte(std::string) {
    return false;
}
bool PressePapierX11::met_texte_crlf(std::shared_ptr<const std::string>) {
    return false;
}
bool PressePapierX11::vide() {
    return false;
}
bool PressePapierX11::possede() const {
    return false;
}
bool PressePapierX11::envoie_encore() const {
    return false;
}
void PressePapierX11::lit_de_lui_meme() {}
struct ServeurX11::Fil {};
ServeurX11::~ServeurX11() = default;

#endif
