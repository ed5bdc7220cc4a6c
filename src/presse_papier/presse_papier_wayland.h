// The clipboard through Wayland's data-control protocol, the one made for
// clipboard managers: a connection of our own to the compositor, apart from
// whatever platform Qt uses, served by a thread of its own. It reads and sets
// the seat's clipboard with no window and no focus, which KWin and the
// wlroots compositors grant to X clients only while one of their windows is
// active.
#pragma once

#include "presse_papier.h"

#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

class FilWayland;

// changement() comes at each new selection after the route is made, ours
// included; what the clipboard held before is read on demand only. Our own
// texts are read back from memory, never through the compositor.
//
// A connection lost while the compositor lives on is said once
// (avertissement()) and made again, every second until it takes; meanwhile
// the X11 reader stands in where the program has an X connection, and reads
// give up elsewhere. Once connected again, the clipboard counts as changed.
//
// Where the program has an X connection, a text that another program offers
// through the compositor is taken only once the X side's owner was asked for
// the password managers' mark: a secret copied in an X program loses its
// mark crossing XWayland's bridge.
class PressePapierWayland final : public PressePapier {
    Q_OBJECT
public:
    ~PressePapierWayland() override;

    bool signale_changements() const override { return true; }
    void demande_lecture() override;
    bool met_texte(std::string texte) override;
    bool met_texte_crlf(std::shared_ptr<const std::string> texte) override;
    bool vide() override;
    bool possede() const override;
    bool envoie_encore() const override;

    // The compositor's interface in use, e.g. "ext_data_control_manager_v1";
    // empty while the connection is lost.
    const char* protocole() const;

private:
    friend std::unique_ptr<PressePapier> cree_presse_papier_wayland(QObject* parent);
    friend class FilWayland;

    explicit PressePapierWayland(QObject* parent);
    // A connection of our own to the compositor, bound and running, or
    // nothing when it cannot be had now.
    bool connecte();
    // The compositor dropped the source of this generation of our texts.
    void source_annulee(std::uint64_t generation);
    // A read through the compositor ended; `etrangere` when another
    // program's offer was read.
    void lu_par_wayland(Lecture l, bool etrangere);
    // The connection broke while its thread ran.
    void connexion_perdue();
    // The X11 reader answered: no value when it gave up.
    void reponse_x11(std::optional<Lecture> l);

    std::unique_ptr<FilWayland> fil_;
    std::uint64_t generation_ = 0;
    bool possede_ = false;
    // The X11 reader, where the program has an X connection.
    std::unique_ptr<PressePapier> x11_;
    bool lecture_x11_ = false;          // a read asked of it in our stead
    std::optional<Lecture> en_attente_; // a text waiting for the X side's mark
    QTimer* reconnexion_ = nullptr;
};
