#include "presse_papier_wayland.h"

#ifndef GLANETTE_WAYLAND

// Built without Wayland: the other routes stay.
class FilWayland {};
std::unique_ptr<PressePapier> cree_presse_papier_wayland(QObject*) {
    return nullptr;
}
PressePapierWayland::PressePapierWayland(QObject* parent) : PressePapier(parent) {}
PressePapierWayland::~PressePapierWayland() = default;
void PressePapierWayland::demande_lecture() {}
bool PressePapierWayland::met_texte(std::string) {
    return false;
}
bool PressePapierWayland::met_texte_crlf(std::shared_ptr<const std::string>) {
    return false;
}
bool PressePapierWayland::vide() {
    return false;
}
bool PressePapierWayland::possede() const {
    return false;
}
bool PressePapierWayland::envoie_encore() const {
    return false;
}
const char* PressePapierWayland::protocole() const {
    return "";
}
void PressePapierWayland::source_annulee(std::uint64_t) {}

#else

#include "fil_wayland.h"
#include "presse_papier_x11.h"

#include <cstdlib>
#include <string_view>

namespace {

template <class P> class Liaison final : public FilWayland {
public:
    using FilWayland::FilWayland;
    const char* protocole() const override { return P::nom; }

private:
    using Offre = typename P::offre;
    using Source = typename P::source;
    using Appareil = typename P::appareil;

    void lie_gestionnaire(wl_registry* registre, std::uint32_t nom,
                          std::uint32_t version) override {
        gestionnaire_ = static_cast<typename P::gestionnaire*>(wl_registry_bind(
            registre, nom, P::interface_gestionnaire(), std::min(version, P::version)));
        appareil_ = P::appareil_de(gestionnaire_, siege_);
        P::ecoute(appareil_, &ecoute_appareil, this);
    }
    void recoit(wl_proxy* o, const char* type, int fd) override {
        P::recoit(reinterpret_cast<Offre*>(o), type, fd);
    }
    void detruit_offre(wl_proxy* o) override { P::detruit(reinterpret_cast<Offre*>(o)); }
    wl_proxy* cree_source() override {
        auto* s = P::cree_source(gestionnaire_);
        P::ecoute(s, &ecoute_source, this);
        return proxy(s);
    }
    void offre_type(wl_proxy* s, const char* type) override {
        P::offre_type(reinterpret_cast<Source*>(s), type);
    }
    void detruit_source(wl_proxy* s) override { P::detruit(reinterpret_cast<Source*>(s)); }
    void pose_selection(wl_proxy* s) override {
        P::pose_selection(appareil_, reinterpret_cast<Source*>(s));
    }
    void detruit_appareil() override {
        if (appareil_) P::detruit(appareil_);
        if (gestionnaire_) P::detruit(gestionnaire_);
        appareil_ = nullptr;
        gestionnaire_ = nullptr;
    }

    static Liaison* de(void* d) { return static_cast<Liaison*>(d); }
    static void sur_offre(void* d, Appareil*, Offre* o) {
        P::ecoute(o, &ecoute_offre, d);
        de(d)->offre_annoncee(proxy(o));
    }
    static void sur_selection(void* d, Appareil*, Offre* o) { de(d)->selection_recue(proxy(o)); }
    static void sur_fin(void* d, Appareil*) { de(d)->appareil_fini(); }
    static void sur_primaire(void* d, Appareil*, Offre* o) {
        if (o) de(d)->offre_ignoree(proxy(o));
    }
    static void sur_type(void* d, Offre* o, const char* type) {
        de(d)->type_annonce(proxy(o), type);
    }
    static void sur_envoi(void* d, Source* s, const char* type, std::int32_t fd) {
        de(d)->envoi_demande(proxy(s), type, fd);
    }
    static void sur_annulation(void* d, Source* s) { de(d)->source_perdue(proxy(s)); }

    static constexpr typename P::ecoute_appareil ecoute_appareil{sur_offre, sur_selection, sur_fin,
                                                                 sur_primaire};
    static constexpr typename P::ecoute_offre ecoute_offre{sur_type};
    static constexpr typename P::ecoute_source ecoute_source{sur_envoi, sur_annulation};

    typename P::gestionnaire* gestionnaire_ = nullptr;
    Appareil* appareil_ = nullptr;
};

// The globals the compositor offers that this route can use.
struct Globaux {
    std::uint32_t siege = 0;
    std::uint32_t ext = 0, version_ext = 0;
    std::uint32_t wlr = 0, version_wlr = 0;
};

void sur_global(void* d, wl_registry*, std::uint32_t nom, const char* interface,
                std::uint32_t version) {
    auto& g = *static_cast<Globaux*>(d);
    const std::string_view i = interface;
    if (i == wl_seat_interface.name && !g.siege)
        g.siege = nom;
    else if (i == ext_data_control_manager_v1_interface.name) {
        g.ext = nom;
        g.version_ext = version;
    } else if (i == zwlr_data_control_manager_v1_interface.name) {
        g.wlr = nom;
        g.version_wlr = version;
    }
}
void sur_global_retire(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener ecoute_registre{sur_global, sur_global_retire};

// Said once when the connection to the compositor is lost.
const std::string message_connexion_perdue =
    "Connexion au Presse-papiers de Wayland perdue, reconnexion en cours";

} // namespace

std::unique_ptr<PressePapier> cree_presse_papier_wayland(QObject* parent) {
    const char* nom = std::getenv("WAYLAND_DISPLAY");
    if (!nom || !*nom) return nullptr;
    std::unique_ptr<PressePapierWayland> pp(new PressePapierWayland(parent));
    if (!pp->connecte()) return nullptr;
    if (auto x11 = cree_presse_papier_x11(pp.get())) {
        pp->x11_ = std::move(x11);
        auto* x = pp->x11_.get();
        auto* o = pp.get();
        QObject::connect(x, &PressePapier::changement, o, [o] {
            if (!o->fil_) emit o->changement();
        });
        QObject::connect(x, &PressePapier::lu, o, [o, x] {
            while (auto l = x->prend_lecture())
                o->reponse_x11(std::move(l));
        });
        QObject::connect(x, &PressePapier::illisible, o, [o] { o->reponse_x11(std::nullopt); });
    }
    return pp;
}

bool PressePapierWayland::connecte() {
    wl_display* affichage = wl_display_connect(nullptr);
    if (!affichage) return false;

    Globaux g;
    wl_registry* registre = wl_display_get_registry(affichage);
    wl_registry_add_listener(registre, &ecoute_registre, &g);
    if (wl_display_roundtrip(affichage) < 0 || !g.siege || (!g.ext && !g.wlr)) {
        wl_registry_destroy(registre);
        wl_display_disconnect(affichage);
        return false;
    }
    // The connection belongs to the thread's object from here on.
    std::unique_ptr<FilWayland> fil;
    if (g.ext)
        fil = std::make_unique<Liaison<data_control_ext>>(affichage, this);
    else
        fil = std::make_unique<Liaison<data_control_wlr>>(affichage, this);
    const bool lie = g.ext ? fil->lie(registre, g.ext, g.version_ext, g.siege)
                           : fil->lie(registre, g.wlr, g.version_wlr, g.siege);
    wl_registry_destroy(registre);
    if (!lie) {
        fil->arrete();
        return false;
    }
    fil->demarre();
    fil_ = std::move(fil);
    return true;
}

PressePapierWayland::PressePapierWayland(QObject* parent) : PressePapier(parent) {}

PressePapierWayland::~PressePapierWayland() {
    if (fil_) fil_->arrete();
}

void PressePapierWayland::demande_lecture() {
    if (fil_) return fil_->envoie({FilWayland::Commande::lire, nullptr, 0});
    if (x11_) {
        lecture_x11_ = true;
        return x11_->demande_lecture();
    }
    QMetaObject::invokeMethod(
        this, [this] { emit illisible(); }, Qt::QueuedConnection);
}

bool PressePapierWayland::met_texte(std::string texte) {
    if (!fil_) return x11_ && x11_->met_texte(std::move(texte));
    if (fil_->rompu()) return false;
    possede_ = true;
    fil_->envoie({FilWayland::Commande::met, std::make_shared<const std::string>(std::move(texte)),
                  ++generation_});
    return true;
}

bool PressePapierWayland::met_texte_crlf(std::shared_ptr<const std::string> texte) {
    if (!fil_) return x11_ && x11_->met_texte_crlf(std::move(texte));
    return PressePapier::met_texte_crlf(std::move(texte));
}

bool PressePapierWayland::vide() {
    if (!fil_) return x11_ && x11_->vide();
    if (fil_->rompu()) return false;
    possede_ = false;
    fil_->envoie({FilWayland::Commande::vide, nullptr, ++generation_});
    return true;
}

bool PressePapierWayland::possede() const {
    if (!fil_) return x11_ && x11_->possede();
    return possede_;
}

bool PressePapierWayland::envoie_encore() const {
    return !fil_ && x11_ && x11_->envoie_encore();
}

const char* PressePapierWayland::protocole() const {
    return fil_ ? fil_->protocole() : "";
}

void PressePapierWayland::source_annulee(std::uint64_t generation) {
    if (generation == generation_) possede_ = false;
}

void PressePapierWayland::lu_par_wayland(Lecture l, bool etrangere) {
    auto* x11 = static_cast<PressePapierX11*>(x11_.get());
    if (!etrangere || !x11 || l.texte.empty()) return livre(std::move(l));
    en_attente_ = std::move(l);
    x11->demande_marque();
}

void PressePapierWayland::reponse_x11(std::optional<Lecture> l) {
    if (en_attente_) {
        // A secret only when the X side's marked text is the one read: the
        // X side may still hold the clipboard before this one.
        Lecture t = std::move(*en_attente_);
        en_attente_.reset();
        if (l && l->secret && l->texte == t.texte) t = Lecture{{}, true};
        livre(std::move(t));
    }
    if (lecture_x11_) {
        lecture_x11_ = false;
        if (l)
            livre(std::move(*l));
        else
            emit illisible();
    }
}

void PressePapierWayland::connexion_perdue() {
    if (!fil_) return;
    fil_->arrete();
    fil_.reset();
    possede_ = false;
    if (!reconnexion_) {
        reconnexion_ = new QTimer(this);
        reconnexion_->setInterval(1000);
        connect(reconnexion_, &QTimer::timeout, this, [this] {
            if (!connecte()) return;
            reconnexion_->stop();
            // Whatever was copied meanwhile is read now.
            emit changement();
        });
    }
    reconnexion_->start();
    // The X side holds what was copied last, maybe meanwhile.
    if (x11_) emit changement();
    emit avertissement(message_connexion_perdue);
}
#endif
