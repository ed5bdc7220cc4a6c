// The thread that speaks to the compositor for the Wayland route, and what
// it needs. Private to presse_papier_wayland.cpp, which includes it once
// where the route is built with Wayland.
#pragma once

#include "presse_papier_wayland.h"

#include "data_control.h"
#include "grandes_pages.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string_view>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using horloge = std::chrono::steady_clock;

// A read whose owner sends nothing for this long is given up. A reader of
// our texts is given longer: it may be slow to take a big one.
constexpr auto delai_lecture = std::chrono::seconds(1);
constexpr auto delai_ecriture = std::chrono::seconds(10);

// KDE's mark, which password managers put beside a secret.
constexpr std::string_view indice_secret = "x-kde-passwordManagerHint";

// Text types, best first; the first is also the one the desktop's own
// programs ask for first.
constexpr std::string_view types_texte[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                                            "TEXT", "STRING"};

// Our sources carry one more type, unique to each, by which the offer that
// comes back for one of them is known as ours.
constexpr std::string_view prefixe_jeton = "application/x-glanette-source-";

bool meme_type(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto bas = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return bas(x) == bas(y);
    });
}

const std::string* trouve_type(const std::vector<std::string>& types, std::string_view voulu) {
    for (const auto& t : types)
        if (meme_type(t, voulu)) return &t;
    return nullptr;
}

wl_proxy* proxy(void* objet) {
    return static_cast<wl_proxy*>(objet);
}

// A pipe's reader that went away must not kill the program: SIGPIPE is held
// on this thread, and the one a failed write left pending is taken back.
void oublie_sigpipe() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGPIPE);
    timespec zero{};
    while (sigtimedwait(&s, nullptr, &zero) > 0) {
    }
}

} // namespace

// Everything that speaks to the compositor. The connection is used by the
// thread alone once started; the window's thread only queues commands.
class FilWayland {
public:
    FilWayland(wl_display* affichage, PressePapierWayland* proprietaire)
        : affichage_(affichage), proprietaire_(proprietaire),
          reveil_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    virtual ~FilWayland() {
        if (reveil_ >= 0) close(reveil_);
        if (affichage_) wl_display_disconnect(affichage_);
    }

    // Binds the manager and the seat, asks for the seat's clipboard and takes
    // its present state, quietly: only changes after this are announced.
    bool lie(wl_registry* registre, std::uint32_t nom_gestionnaire, std::uint32_t version,
             std::uint32_t nom_siege) {
        if (reveil_ < 0) return false;
        siege_ =
            static_cast<wl_seat*>(wl_registry_bind(registre, nom_siege, &wl_seat_interface, 1));
        lie_gestionnaire(registre, nom_gestionnaire, version);
        return wl_display_roundtrip(affichage_) >= 0 && !rompu_;
    }

    void demarre() {
        annonce_ = true;
        fil_ = std::thread([this] { tourne(); });
    }

    // Stops the thread, then lets go of every object and of the connection.
    void arrete() {
        if (fil_.joinable()) {
            envoie({Commande::arrete, nullptr, 0});
            fil_.join();
        }
        libere();
    }

    bool rompu() const { return rompu_public_.load(); }
    virtual const char* protocole() const = 0;

    struct Commande {
        enum Genre { lire, met, vide, arrete } genre;
        std::shared_ptr<const std::string> texte;
        std::uint64_t generation;
    };

    void envoie(Commande c) {
        {
            std::lock_guard<std::mutex> g(verrou_);
            commandes_.push_back(std::move(c));
        }
        const std::uint64_t un = 1;
        [[maybe_unused]] auto n = write(reveil_, &un, sizeof un);
    }

protected:
    // What differs between the two protocols: the names of the messages.
    virtual void lie_gestionnaire(wl_registry* registre, std::uint32_t nom,
                                  std::uint32_t version) = 0;
    virtual void recoit(wl_proxy* offre, const char* type, int fd) = 0;
    virtual void detruit_offre(wl_proxy* offre) = 0;
    virtual wl_proxy* cree_source() = 0;
    virtual void offre_type(wl_proxy* source, const char* type) = 0;
    virtual void detruit_source(wl_proxy* source) = 0;
    virtual void pose_selection(wl_proxy* source) = 0;
    virtual void detruit_appareil() = 0;

    // The compositor's events, as both protocols give them.
    void offre_annoncee(wl_proxy* offre) { annoncees_.push_back({offre, {}}); }

    void type_annonce(wl_proxy* offre, const char* type) {
        for (auto& a : annoncees_)
            if (a.offre == offre) a.types.emplace_back(type);
    }

    void selection_recue(wl_proxy* offre) {
        if (offre && offre == selection_.offre) return;
        std::vector<std::string> types;
        for (auto a = annoncees_.begin(); a != annoncees_.end(); ++a)
            if (a->offre == offre) {
                types = std::move(a->types);
                annoncees_.erase(a);
                break;
            }
        oublie_selection();
        abandonne_ = false;
        if (offre)
            if (const auto* propre = source_de(types)) {
                // Ours: read from the text itself, never through a pipe that
                // this very thread would have to fill.
                detruit_offre(offre);
                selection_.propre = propre->texte;
                offre = nullptr;
            }
        selection_.offre = offre;
        selection_.types = std::move(types);
        if (annonce_)
            QMetaObject::invokeMethod(
                proprietaire_, [o = proprietaire_] { emit o->changement(); }, Qt::QueuedConnection);
        recommence_lecture();
    }

    // An offer for a selection we do not follow (the primary one).
    void offre_ignoree(wl_proxy* offre) {
        std::erase_if(annoncees_, [&](const Annoncee& a) { return a.offre == offre; });
        detruit_offre(offre);
    }

    void appareil_fini() { rupture(); }

    void envoi_demande(wl_proxy* source, const char* type, int fd) {
        auto s = std::find_if(sources_.begin(), sources_.end(),
                              [&](const Source& x) { return x.proxy == source; });
        bool texte = false;
        for (auto t : types_texte)
            texte = texte || meme_type(t, type);
        if (s == sources_.end() || !texte) {
            close(fd);
            return;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        // The reader's pipe made bigger, as ours when we read: a big text
        // then goes in fewer turns of both programs.
        fcntl(fd, F_SETPIPE_SZ, 1 << 20);
        ecritures_.push_back({fd, s->texte, 0, horloge::now()});
        if (ecrit(ecritures_.back())) ecritures_.pop_back();
    }

    void source_perdue(wl_proxy* source) {
        auto s = std::find_if(sources_.begin(), sources_.end(),
                              [&](const Source& x) { return x.proxy == source; });
        if (s == sources_.end()) return;
        const auto generation = s->generation;
        detruit_source(s->proxy);
        sources_.erase(s);
        QMetaObject::invokeMethod(
            proprietaire_, [o = proprietaire_, generation] { o->source_annulee(generation); },
            Qt::QueuedConnection);
    }

    void synchro_faite(wl_callback* rappel) {
        wl_callback_destroy(rappel);
        if (lecture_ && lecture_->synchro == rappel) {
            lecture_->synchro = nullptr;
            poursuit_lecture();
        }
    }

    wl_display* affichage_;
    wl_seat* siege_ = nullptr;

private:
    struct Annoncee {
        wl_proxy* offre;
        std::vector<std::string> types;
    };
    // What the clipboard holds as far as the compositor told us: another
    // client's offer, our own text, or nothing.
    struct Selection {
        wl_proxy* offre = nullptr;
        std::vector<std::string> types;
        std::shared_ptr<const std::string> propre;
    };
    struct Source {
        wl_proxy* proxy;
        std::shared_ptr<const std::string> texte;
        std::string jeton;
        std::uint64_t generation;
    };
    struct Ecriture {
        int fd;
        std::shared_ptr<const std::string> texte;
        std::size_t fait;
        horloge::time_point progres;
    };
    struct LectureEnCours {
        enum Etape { synchro_, indice, texte } etape = synchro_;
        wl_callback* synchro = nullptr;
        int fd = -1;
        std::string donnees;
        std::size_t taille = 0;
        horloge::time_point progres = horloge::now();
    };

    const Source* source_de(const std::vector<std::string>& types) const {
        for (const auto& s : sources_)
            if (trouve_type(types, s.jeton)) return &s;
        return nullptr;
    }

    void oublie_selection() {
        if (selection_.offre) detruit_offre(selection_.offre);
        selection_ = {};
    }

    void tourne() {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &s, nullptr);

        while (!arret_) {
            bool ecrire_affichage = false;
            bool lire_affichage = false;
            if (!rompu_) {
                while (wl_display_prepare_read(affichage_) != 0)
                    if (wl_display_dispatch_pending(affichage_) < 0) {
                        rupture();
                        break;
                    }
                if (!rompu_) {
                    lire_affichage = true;
                    if (wl_display_flush(affichage_) < 0) {
                        if (errno == EAGAIN)
                            ecrire_affichage = true;
                        else {
                            wl_display_cancel_read(affichage_);
                            lire_affichage = false;
                            rupture();
                        }
                    }
                }
            }

            std::vector<pollfd> attentes;
            attentes.push_back({reveil_, POLLIN, 0});
            const std::size_t i_affichage = attentes.size();
            if (lire_affichage)
                attentes.push_back({wl_display_get_fd(affichage_),
                                    short(POLLIN | (ecrire_affichage ? POLLOUT : 0)), 0});
            const std::size_t i_lecture = attentes.size();
            if (lecture_ && lecture_->fd >= 0) attentes.push_back({lecture_->fd, POLLIN, 0});
            const std::size_t i_ecritures = attentes.size();
            for (const auto& e : ecritures_)
                attentes.push_back({e.fd, POLLOUT, 0});

            int r = poll(attentes.data(), attentes.size(), attente_ms());
            if (r < 0 && errno != EINTR) {
                if (lire_affichage) wl_display_cancel_read(affichage_);
                rupture();
                continue;
            }

            if (lire_affichage) {
                if (r > 0 && (attentes[i_affichage].revents & (POLLIN | POLLERR | POLLHUP))) {
                    if (wl_display_read_events(affichage_) < 0) rupture();
                } else
                    wl_display_cancel_read(affichage_);
                if (!rompu_ && wl_display_dispatch_pending(affichage_) < 0) rupture();
            }
            if (r > 0 && lecture_ && lecture_->fd >= 0 && i_lecture < attentes.size() &&
                attentes[i_lecture].fd == lecture_->fd && attentes[i_lecture].revents)
                lit_tuyau();
            if (r > 0) {
                std::vector<int> prets;
                for (std::size_t i = i_ecritures; i < attentes.size(); ++i)
                    if (attentes[i].revents) prets.push_back(attentes[i].fd);
                std::erase_if(ecritures_, [&](Ecriture& e) {
                    return std::find(prets.begin(), prets.end(), e.fd) != prets.end() && ecrit(e);
                });
            }
            if (r > 0 && attentes[0].revents) traite_commandes();
            verifie_delais();
        }
    }

    int attente_ms() const {
        std::optional<horloge::time_point> echeance;
        auto retient = [&](horloge::time_point t) {
            if (!echeance || t < *echeance) echeance = t;
        };
        if (lecture_) retient(lecture_->progres + delai_lecture);
        for (const auto& e : ecritures_)
            retient(e.progres + delai_ecriture);
        if (!echeance) return -1;
        auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(*echeance - horloge::now());
        return int(std::clamp<std::chrono::milliseconds::rep>(reste.count() + 1, 0, 60'000));
    }

    void verifie_delais() {
        const auto maintenant = horloge::now();
        if (lecture_ && maintenant - lecture_->progres >= delai_lecture) {
            // Until the clipboard changes, the same owner would not answer
            // either: later reads give up at once.
            abandonne_ = true;
            fin_lecture();
            annonce_illisible();
        }
        std::erase_if(ecritures_, [&](Ecriture& e) {
            if (maintenant - e.progres < delai_ecriture) return false;
            close(e.fd);
            return true;
        });
    }

    void traite_commandes() {
        std::uint64_t n;
        [[maybe_unused]] auto lus = read(reveil_, &n, sizeof n);
        std::deque<Commande> a_faire;
        {
            std::lock_guard<std::mutex> g(verrou_);
            a_faire.swap(commandes_);
        }
        for (auto& c : a_faire)
            switch (c.genre) {
            case Commande::lire:
                if (!lecture_) commence_lecture();
                break;
            case Commande::met:
                met(std::move(c.texte), c.generation);
                break;
            case Commande::vide:
                if (rompu_) break;
                pose_selection(nullptr);
                oublie_selection();
                abandonne_ = false;
                recommence_lecture();
                break;
            case Commande::arrete:
                arret_ = true;
                break;
            }
    }

    void met(std::shared_ptr<const std::string> texte, std::uint64_t generation) {
        if (rompu_) return;
        Source s{cree_source(), texte,
                 std::string(prefixe_jeton) + std::to_string(getpid()) + "-" +
                     std::to_string(++jetons_),
                 generation};
        for (auto t : types_texte)
            offre_type(s.proxy, std::string(t).c_str());
        offre_type(s.proxy, s.jeton.c_str());
        pose_selection(s.proxy);
        sources_.push_back(std::move(s));
        // Ours from now on, as far as this program knows; the compositor's
        // word follows as a selection event.
        oublie_selection();
        selection_.propre = std::move(texte);
        abandonne_ = false;
        recommence_lecture();
    }

    // A read always starts with a round trip to the compositor, so that it
    // answers from the clipboard as it is now, not from an event still on
    // its way (an emptied clipboard followed at once by a new text).
    void commence_lecture() {
        if (rompu_ || abandonne_) {
            annonce_illisible();
            return;
        }
        lecture_.emplace();
        lecture_->synchro = wl_display_sync(affichage_);
        wl_callback_add_listener(lecture_->synchro, &ecoute_synchro, this);
    }

    void recommence_lecture() {
        if (!lecture_) return;
        fin_lecture();
        commence_lecture();
    }

    void poursuit_lecture() {
        if (selection_.propre) return termine(Lecture{*selection_.propre, false});
        if (!selection_.offre) return termine(Lecture{});
        if (lecture_->etape == LectureEnCours::synchro_)
            if (const auto* t = trouve_type(selection_.types, indice_secret))
                return ouvre_tuyau(*t, LectureEnCours::indice);
        for (auto voulu : types_texte)
            if (const auto* t = trouve_type(selection_.types, voulu))
                return ouvre_tuyau(*t, LectureEnCours::texte);
        // A picture, files: nothing to take.
        termine(Lecture{});
    }

    void ouvre_tuyau(const std::string& type, LectureEnCours::Etape etape) {
        // Only our end is made non-blocking: the owner gets the other one
        // as it is, and writes to it the way it always does.
        int bouts[2];
        if (pipe2(bouts, O_CLOEXEC) < 0) {
            fin_lecture();
            annonce_illisible();
            return;
        }
        fcntl(bouts[0], F_SETFL, O_NONBLOCK);
        // A bigger pipe lets a big text come in fewer turns.
        fcntl(bouts[0], F_SETPIPE_SZ, 1 << 20);
        recoit(selection_.offre, type.c_str(), bouts[1]);
        close(bouts[1]);
        lecture_->etape = etape;
        lecture_->fd = bouts[0];
        lecture_->donnees.clear();
        lecture_->taille = 0;
        lecture_->progres = horloge::now();
    }

    // Twice the room, with the huge-page advice given before the first
    // write: on virtual machines, touching a big fresh buffer page by page
    // costs more than the pipe itself.
    static void agrandit(LectureEnCours& l) {
        std::string plus;
        util::reserve_grand(plus, std::max<std::size_t>(2 * l.donnees.size(), 1u << 20));
        plus.append(l.donnees, 0, l.taille);
        plus.resize(plus.capacity());
        l.donnees.swap(plus);
    }

    void lit_tuyau() {
        auto& l = *lecture_;
        for (;;) {
            if (l.donnees.size() - l.taille < (64u << 10)) agrandit(l);
            ssize_t n = read(l.fd, l.donnees.data() + l.taille, l.donnees.size() - l.taille);
            if (n > 0) {
                l.taille += std::size_t(n);
                l.progres = horloge::now();
                continue;
            }
            if (n == 0) break;
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return;
            fin_lecture();
            return annonce_illisible();
        }
        close(l.fd);
        l.fd = -1;
        l.donnees.resize(l.taille);
        if (l.etape == LectureEnCours::indice) {
            if (l.donnees == "secret") return termine(Lecture{{}, true});
            return poursuit_lecture();
        }
        // Bytes that are no text, whatever the type said, are no text.
        if (!octets_de_texte(l.donnees)) return termine(Lecture{});
        termine(Lecture{std::move(l.donnees), false}, true);
    }

    // `etrangere`: the text of another program's offer.
    void termine(Lecture lecture, bool etrangere = false) {
        fin_lecture();
        auto l = std::make_shared<Lecture>(std::move(lecture));
        QMetaObject::invokeMethod(
            proprietaire_,
            [o = proprietaire_, l, etrangere] { o->lu_par_wayland(std::move(*l), etrangere); },
            Qt::QueuedConnection);
    }

    void fin_lecture() {
        if (!lecture_) return;
        if (lecture_->fd >= 0) close(lecture_->fd);
        if (lecture_->synchro) wl_callback_destroy(lecture_->synchro);
        lecture_.reset();
    }

    void annonce_illisible() {
        QMetaObject::invokeMethod(
            proprietaire_, [o = proprietaire_] { emit o->illisible(); }, Qt::QueuedConnection);
    }

    // True when this writing is over, done or failed.
    static bool ecrit(Ecriture& e) {
        const auto& t = *e.texte;
        while (e.fait < t.size()) {
            ssize_t n =
                write(e.fd, t.data() + e.fait, std::min<std::size_t>(t.size() - e.fait, 1u << 22));
            if (n > 0) {
                e.fait += std::size_t(n);
                e.progres = horloge::now();
            } else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && errno == EAGAIN)
                return false;
            else {
                if (errno == EPIPE) oublie_sigpipe();
                break;
            }
        }
        close(e.fd);
        return true;
    }

    void rupture() {
        if (rompu_) return;
        rompu_ = true;
        rompu_public_ = true;
        if (lecture_) {
            fin_lecture();
            annonce_illisible();
        }
        if (annonce_)
            QMetaObject::invokeMethod(
                proprietaire_, [o = proprietaire_] { o->connexion_perdue(); },
                Qt::QueuedConnection);
    }

    void libere() {
        fin_lecture();
        for (auto& e : ecritures_)
            close(e.fd);
        ecritures_.clear();
        if (!affichage_) return;
        for (auto& a : annoncees_)
            detruit_offre(a.offre);
        annoncees_.clear();
        oublie_selection();
        for (auto& s : sources_)
            detruit_source(s.proxy);
        sources_.clear();
        detruit_appareil();
        if (siege_) wl_seat_destroy(siege_);
        siege_ = nullptr;
        if (!rompu_) wl_display_flush(affichage_);
    }

    static void sur_synchro(void* d, wl_callback* rappel, std::uint32_t) {
        static_cast<FilWayland*>(d)->synchro_faite(rappel);
    }
    static constexpr wl_callback_listener ecoute_synchro{sur_synchro};

    PressePapierWayland* proprietaire_;
    int reveil_;
    std::thread fil_;
    std::mutex verrou_;
    std::deque<Commande> commandes_;
    std::atomic<bool> rompu_public_{false};
    bool rompu_ = false;
    bool arret_ = false;
    bool annonce_ = false;
    bool abandonne_ = false;
    std::vector<Annoncee> annoncees_;
    Selection selection_;
    std::vector<Source> sources_;
    std::uint64_t jetons_ = 0;
    std::vector<Ecriture> ecritures_;
    std::optional<LectureEnCours> lecture_;
};
