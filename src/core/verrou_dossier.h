// One working folder, one writer. Two Glanettes writing the same files lose
// and double texts (each appends what it took to a file the other has just
// changed), so each holds a lock on the folders it writes in while it runs:
// the file ".glanette.verrou" there, locked as verrou.h locks (the file
// stays; only the lock matters).
#pragma once

#include "verrou.h"

#include <optional>
#include <string>
#include <vector>

namespace core {

inline constexpr const char* nom_verrou_dossier = ".glanette.verrou";

class VerrousDossiers {
public:
    // Holds the locks of these folders and gives back those of the others.
    // True when no other holder keeps one of them: writing there is ours.
    // A lock that cannot be made at all (a folder gone, a folder where no
    // file can be created, a file system without locks) keeps nobody out:
    // it is tried again at the next call.
    bool suit(const std::vector<std::string>& dossiers);
    // The folder another holder kept at the last call.
    const std::optional<std::string>& occupe() const { return occupe_; }
    // Folders taken by the last call that were not held before it.
    const std::vector<std::string>& nouveaux() const { return nouveaux_; }
    void rend_tout() {
        tenus_.clear();
        occupe_.reset();
    }

private:
    struct Tenu {
        std::string dossier;
        Verrou verrou;
    };
    std::vector<Tenu> tenus_;
    std::optional<std::string> occupe_;
    std::vector<std::string> nouveaux_;
};

// What the window says once when another Glanette holds the folder.
std::string message_dossier_occupe(const std::string& dossier);

} // namespace core
