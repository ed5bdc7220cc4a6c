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
// texts it lacks wait in memory. The wait within one call is short and
// bounded, so the window barely pauses; a file still changing after it is
// looked at again at the next call, without waiting again while it goes on
// changing.
#pragma once

#include "fichiers.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace core {

class Relecture {
public:
    using duree = std::chrono::milliseconds;
    // How long a file must have stayed the same to be taken as whole.
    duree repos{150};
    // The longest a call waits for it, in steps of `pas`.
    duree attente_max{150};
    duree pas{30};
    // How a wait is spent (tests change the file there).
    std::function<void(duree)> attend;

    // The file read whole once it is at rest; nothing while it is still
    // changing or is gone. Throws Erreur when it cannot be read.
    std::optional<LectureStable> relit(const std::string& chemin);
    // True when this state has been at rest long enough, without waiting.
    bool au_repos(const EtatFichier& etat);
    // The file is the program's own again: the next change starts afresh.
    void oublie() {
        vu_.reset();
        en_attente_ = false;
    }
    // The last call left a file still changing.
    bool en_attente() const { return en_attente_; }

private:
    // How long the file has been known to stay in this state.
    duree calme(const EtatFichier& etat);
    void pause(duree d);

    std::optional<EtatFichier> vu_;
    std::chrono::steady_clock::time_point vu_depuis_{};
    bool en_attente_ = false;
};

} // namespace core
