#include "relecture.h"

#include <algorithm>
#include <thread>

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

void Relecture::pause(duree d) {
    if (attend)
        attend(d);
    else
        std::this_thread::sleep_for(d);
}

std::optional<LectureStable> Relecture::relit(const std::string& chemin) {
    // A file that went on changing through the last call's wait is not
    // waited for again: the window would pause at every copy for as long as
    // the other program keeps saving.
    duree reste = en_attente_ ? duree(0) : attente_max;
    while (true) {
        const auto etat = etat_fichier(chemin);
        if (!etat) {
            vu_.reset();
            en_attente_ = false;
            return std::nullopt;
        }
        const duree calme_ = calme(*etat);
        if (calme_ >= repos) {
            auto lu = lire_stable(chemin);
            if (lu && lu->etat == *etat) {
                en_attente_ = false;
                return lu;
            }
            vu_.reset(); // changed while it was read
        }
        if (reste <= duree(0)) break;
        const duree d = std::min({reste, pas, std::max(repos - calme_, duree(1))});
        pause(d);
        reste -= d;
    }
    en_attente_ = true;
    return std::nullopt;
}

} // namespace core
