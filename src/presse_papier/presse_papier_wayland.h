// The clipboard through Wayland's data-control protocol, the one made for
// clipboard managers: a connection of our own to the compositor, apart from
// whatever platform Qt uses, served by a thread of its own. It reads and sets
// the seat's clipboard with no window and no focus, which KWin and the
// wlroots compositors grant to X clients only while one of their windows is
// active.
#pragma once

#include "presse_papier.h"

#include <cstdint>
#include <memory>

class FilWayland;

// changement() comes at each new selection after the route is made, ours
// included; what the clipboard held before is read on demand only. Our own
// texts are read back from memory, never through the compositor.
class PressePapierWayland final : public PressePapier {
    Q_OBJECT
public:
    ~PressePapierWayland() override;

    bool signale_changements() const override { return true; }
    void demande_lecture() override;
    bool met_texte(std::string texte) override;
    bool vide() override;
    bool possede() const override { return possede_; }

    // The compositor's interface in use, e.g. "ext_data_control_manager_v1".
    const char* protocole() const;

private:
    friend std::unique_ptr<PressePapier> cree_presse_papier_wayland(QObject* parent);
    friend class FilWayland;

    explicit PressePapierWayland(QObject* parent);
    // The compositor dropped the source of this generation of our texts.
    void source_annulee(std::uint64_t generation);

    std::unique_ptr<FilWayland> fil_;
    std::uint64_t generation_ = 0;
    bool possede_ = false;
};
