#include "relecture.h"

#include <algorithm>

namespace core {

namespace {
std::int64_t maintenant_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

Relecture::duree Relecture::calme(const EtatFichier& etat) {
    const auto maintenant = std::chrono::steady_clock::now();
    if (vu_ != etat) {
        vu_ = etat;
        vu_depuis_ = maintenant;
    }
    const auto vu = std::chrono::duration_cast<duree>(maintenant - vu_depuis_);
    // The file's own date tells how long it has stayed so, when it lies in
    // the past: a file changed an hour ago is taken at the first look. A
    // date in the future (another clock, a share) says nothing.
    const std::int64_t age_ns = maintenant_ns() - etat.date_ns;
    const duree age = age_ns > 0 ? duree(age_ns / 1000000) : duree(0);
    return std::max(vu, age);
}

bool Relecture::au_repos(const EtatFichier& etat) {
    return calme(etat) >= repos;
}

std::optional<LectureStable> Relecture::relit(const std::string& chemin) {
    en_attente_ = false;
    const auto etat = etat_fichier(chemin);
    if (!etat) {
        vu_.reset();
        return std::nullopt;
    }
    const duree c = calme(*etat);
    if (c >= repos) {
        auto lu = lire_stable(chemin);
        if (lu && lu->etat == *etat) return lu;
        // Changed while it was read: at rest no more.
        vu_.reset();
        attente_ = repos;
    } else {
        attente_ = repos - c;
    }
    en_attente_ = true;
    return std::nullopt;
}

} // namespace core
