// A lock that the system holds for this process: an flock on Linux,
// LockFileEx on Windows. The system drops it when its holder ends, however
// it ends, so what a dead holder left in the file (nothing at all after a
// kill during its first write, or the id of a process long gone) never
// keeps the next taker out. The file is never removed: a taker could
// otherwise lock a new file while the holder still holds the old one.
//
// Two takes in one process exclude each other as two processes do: the
// lock belongs to the open file, not to the process.
#pragma once

#include <string>

namespace core {

class Verrou {
public:
    enum Etat {
        libre,         // not taken, or given back
        pris,          // held by this object
        tenu_ailleurs, // another holder has it
        impossible,    // the file cannot be made or locked: erreur() says why
    };

    Verrou() = default;
    ~Verrou();
    Verrou(Verrou&& autre) noexcept;
    Verrou& operator=(Verrou&& autre) noexcept;
    Verrou(const Verrou&) = delete;
    Verrou& operator=(const Verrou&) = delete;

    // Takes the lock on this file, made when missing, without waiting, and
    // writes the holder's process id in it for whoever looks (the lock does
    // not depend on it, so a full disk that refuses it changes nothing).
    Etat prend(const std::string& fichier);
    void rend();
    Etat etat() const { return etat_; }
    // The system's error number of the failure, for `impossible`.
    int erreur() const { return erreur_; }
    // Held until the process ends: the file is left open on purpose.
    void garde_jusqua_la_fin();

private:
    Etat etat_ = libre;
    int erreur_ = 0;
#ifdef _WIN32
    void* poignee_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace core
