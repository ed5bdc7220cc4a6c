/*
 * Brings the held folder locks in step with the list given at each call: folders no longer listed
 * are given back, then those not yet held are tried. A refusal by another holder makes the call
 * return false, but the locks obtained stay held.
 */
#include "verrou_dossier.h"

#include "chemins.h"

#include <algorithm>

namespace core {

bool VerrousDossiers::suit(const std::vector<std::string>& dossiers) {
    nouveaux_.clear();
    occupe_.reset();
    std::erase_if(tenus_, [&](const Tenu& t) {
        return std::find(dossiers.begin(), dossiers.end(), t.dossier) == dossiers.end();
    });
    for (const std::string& d : dossiers) {
        if (d.empty()) continue;
        // A folder listed twice is found here the second time; taking it again would clash with
        // our own lock.
        const auto tenu = std::find_if(tenus_.begin(), tenus_.end(),
                                       [&](const Tenu& t) { return t.dossier == d; });
        if (tenu != tenus_.end()) continue;
        Verrou v;
        const Verrou::Etat e = v.prend(joint(d, nom_verrou_dossier));
        if (e == Verrou::pris) {
            tenus_.push_back({d, std::move(v)});
            nouveaux_.push_back(d);
        } else if (e == Verrou::tenu_ailleurs && !occupe_) {
            occupe_ = d;
        }
    }
    return !occupe_;
}

std::string message_dossier_occupe(const std::string& dossier) {
    return "Le dossier " + dossier +
           " est déjà utilisé par une autre Glanette : aucun texte n'y sera pris tant "
           "qu'elle l'utilisera. Fermez-la, ou choisissez un autre dossier avec « répertoire -> ».";
}

} // namespace core
