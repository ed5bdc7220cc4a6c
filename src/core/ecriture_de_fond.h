// A write of the working files that would hold the window for long (a copy
// of a hundred megabytes takes a second to reach the disk), made on a thread
// of its own while the window answers.
//
// Until the window's thread has taken its end (prend), the write has the
// boxes it reads and what the files owe to itself: the window's thread
// changes none of them, and the boxes refuse the user's edits meanwhile.
#pragma once

#include "erreur.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace core {

class EcritureDeFond {
public:
    struct Resultat {
        // False when the cumul file was found changed by another program:
        // nothing was counted as written, and it must be read first.
        bool ecrit = false;
        // The first failure's message; what came before it stays written.
        std::optional<std::string> erreur;
    };

    explicit EcritureDeFond(std::function<bool()> ecrit) {
        fil_ = std::thread([this, ecrit = std::move(ecrit)] {
            try {
                r_.ecrit = ecrit();
            } catch (const Erreur& e) {
                r_.erreur = e.what();
            }
            fini_.store(true, std::memory_order_release);
        });
    }
    ~EcritureDeFond() { attend(); }
    EcritureDeFond(const EcritureDeFond&) = delete;
    EcritureDeFond& operator=(const EcritureDeFond&) = delete;

    bool fini() const { return fini_.load(std::memory_order_acquire); }
    // Waits for the end of the write and gives its result.
    Resultat prend() {
        attend();
        return r_;
    }

private:
    void attend() {
        if (fil_.joinable()) fil_.join();
    }

    Resultat r_;
    std::atomic<bool> fini_{false};
    std::thread fil_;
};

} // namespace core
