// Reading again a cumul file that another program changed: an editor the
// user opened it in, saving it while copies arrive. An editor that saves in
// place empties the file, then writes it, sometimes with a pause between;
// one that saves by renaming puts its new file there at once. A file read in
// the middle of a save is not the user's text, and anything written from it
// (or over it) loses that save: measured, a 4.8 MB cumul left with 8 bytes.
//
// So a changed file is only taken once it is at rest: its state unchanged
// for `repos` (seen so across two looks that far apart, or its date that
// old), and unchanged across the read itself (lire_stable). Until then the
// texts it lacks wait in memory. Nothing here waits: the watcher looks
// again at a later tick, which it asks for after `attente()`, so that the
// window never pauses while another program keeps saving.
#pragma once

#include "fichiers.h"

#include <chrono>
#include <optional>
#include <string>

namespace core {

class Relecture {
public:
    using duree = std::chrono::milliseconds;
    // How long a file must have stayed the same to be taken as whole.
    duree repos{150};

    // The file read whole if it is at rest; nothing while it is still
    // changing (en_attente()) or is gone. Throws Erreur when it cannot be read.
    std::optional<LectureStable> relit(const std::string& chemin);
    // True when this state has been at rest long enough.
    bool au_repos(const EtatFichier& etat);
    // The last call found the file still changing.
    bool en_attente() const { return en_attente_; }
    // How long, from the last call, until the file would be at rest if it
    // changes no more.
    duree attente() const { return attente_; }

private:
    // How long the file has been known to stay in this state.
    duree calme(const EtatFichier& etat);

    std::optional<EtatFichier> vu_;
    std::chrono::steady_clock::time_point vu_depuis_{};
    bool en_attente_ = false;
    duree attente_{0};
};

} // namespace core
