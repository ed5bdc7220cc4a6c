// The clipboard watcher: a clipboard text that differs from the last text
// taken is appended to the cumul, and both are kept in their files.
#include "adosse.h"
#include "ajout.h"
#include "chemins.h"
#include "fichiers.h"
#include "grandes_pages.h"
#include "index_lignes.h"
#include "noyau.h"
#include "texte.h"

#include <algorithm>
#include <utility>

namespace core {

namespace {
// How often a tick looks whether the write on its thread is done.
constexpr std::chrono::milliseconds ecoute_ecriture{20};

// A text read, with the same line-break rule as a file, so that it equals
// its own copy read back from the snapshot file: one with only CR LF pairs
// (the program's own, a Windows program's) stays the text already shared.
// A large one goes to a file of the program's own as it is kept.
std::shared_ptr<const std::string> lu_normalise(std::shared_ptr<const std::string> lu,
                                                const Bureau& bureau) {
    // Looked at by pieces: a text backed stays so. The desktop may know it
    // already, from the reading of a large text on its own thread.
    bool normaux = bureau.sauts_normaux_connus(*lu);
    if (!normaux) {
        normaux = true;
        util::Adossement::par_pieces(*lu, [&normaux](std::string_view p) {
            normaux = normaux && texte::sauts_normaux(p);
        });
    }
    if (!normaux)
        lu = std::make_shared<const std::string>(texte::normalise_sauts(std::string_view(*lu)));
    return util::partage_adosse(std::move(lu));
}
} // namespace

void Noyau::tick() {
    // A modal box opened from the tick itself lets further ticks through on
    // some platforms; the first failure's box must be answered first.
    if (boite_erreur_veilleur_ || fichier_cumul.empty() || chargement_) return;
    if (ecriture_ && !ecriture_->fini()) {
        // The texts read meanwhile wait their turn.
        guette_ecriture();
        return;
    }
    erreur_tick_.reset();
    // A write that failed is tried again at the next tick, not at once.
    const bool echec_au_fond = termine_ecriture();
    if (ecriture_) {
        // What followed it (the text that waited for room, a table's end)
        // started another: the clipboard is read once that one is done.
        guette_ecriture();
        if (erreur_tick_) signale_au_veilleur(*erreur_tick_);
        return;
    }
    suit_tableau();
    // A text just read goes to its box once it is kept in the files, and in
    // any case before the tick ends: a later tick that knows the clipboard
    // unchanged takes it from there.
    std::shared_ptr<const std::string> lu_texte;
    try {
        if (!tient_dossiers()) {
            // Texts copied meanwhile are not taken, not even in memory: the
            // other Glanette takes them. The clipboard box still shows them,
            // and the read is not left waiting to be taken later.
            if (!bureau_->presse_papier_inchange() || vue_.edite(Boite::pp))
                if (auto lu = bureau_->lit_presse_papier())
                    vue_.set_texte_partage(Boite::pp, lu_normalise(std::move(lu), *bureau_));
            throw Erreur(message_dossier_occupe(*verrous_.occupe()));
        }
        // The clipboard box already holds the clipboard's text when the
        // desktop knows it has not changed.
        const bool inchange = bureau_->presse_papier_inchange() && !vue_.edite(Boite::pp);
        // Nothing changed on the clipboard, in the snapshot file or in the
        // boxes: nothing to read, only the writes still owed to retry.
        const bool rien_de_neuf = inchange && !ecritures_.instantane_du() &&
                                  !vue_.edite(Boite::anc_pp) &&
                                  ecritures_.instantane_connu(etat_fichier(fichier_anc_pp));
        bool lisible = !rien_de_neuf;
        if (lisible && !inchange) {
            // A clipboard that cannot be read now is not an empty text.
            lu_texte = bureau_->lit_presse_papier();
            if (lu_texte)
                lu_texte = lu_normalise(std::move(lu_texte), *bureau_);
            else
                lisible = false;
        }
        // Writes owed from earlier ticks are tried again, unless an
        // accumulation has just tried them with its own.
        bool ecrit = false;
        if (lisible) {
            const std::string& courant = lu_texte ? *lu_texte : vue_.texte(Boite::pp);
            charge_instantane();
            if (courant != vue_.texte(Boite::anc_pp)) {
                if (tick_interrompu(courant)) {
                    vue_.set_texte(Boite::anc_pp, util::copie_grande(courant));
                    ecritures_.instantane_de_la_boite();
                } else {
                    accumule(courant, std::exchange(lu_texte, nullptr)); // its box has it
                    ecrit = true;
                }
            }
            if (lu_texte) vue_.set_texte_partage(Boite::pp, std::move(lu_texte));
        }
        if (!ecrit && !echec_au_fond) tente([this] { ecrit_en_attente(nullptr, true); });
        // The cumul file another program saved became the box: the table
        // and the counts follow it.
        if (cumul_repris_) {
            cumul_repris_ = false;
            tente([this] { traite_specificite(); });
            vue_.affiche_compteurs();
        }
        // A snapshot still owed is kept apart from its box, which the user
        // may type into (the write under way has it to itself).
        if (!ecriture_) ecritures_.garde_instantane(vue_.texte(Boite::anc_pp));
        if (erreur_tick_) throw Erreur(*erreur_tick_);
        // A write left on its thread has not succeeded yet: a failure it
        // repeats is still shown once.
        if (!ecriture_) erreur_veilleur_.clear();
    } catch (const Erreur& e) {
        if (lu_texte) vue_.set_texte_partage(Boite::pp, std::move(lu_texte));
        signale_au_veilleur(e.what());
    }
    if (ecriture_) guette_ecriture();
}

void Noyau::prepare_place(Boite b, std::size_t fin, std::string_view avant,
                          std::string_view suite) {
    place_preparee_ = b;
    const std::string& t = vue_.texte(b);
    // Its line index too, for lines of some 16 bytes at least.
    std::function<void()> index = vue_.agrandit_index(b, (fin - t.size()) / 16 + 16);
    if (fin <= t.capacity()) {
        // The box's own room past its text's end, which nothing reads.
        lance_ecriture(
            [debut = const_cast<char*>(t.data()) + t.size(), n = fin - t.size(), index] {
                util::prepare_pages(debut, n);
                if (index) index();
                return true;
            });
        return;
    }
    agrandi_.emplace();
    lance_ecriture([this, &t, fin, avant, suite, index] {
        util::reserve_grand(*agrandi_, 2 * fin);
        util::copie_adossee(*agrandi_, t);
        util::copie_adossee(*agrandi_, avant);
        util::copie_adossee(*agrandi_, suite);
        util::prepare_pages(agrandi_->data() + agrandi_->size(), fin - agrandi_->size());
        if (index) index();
        return true;
    });
}

void Noyau::guette_ecriture() {
    // A tick soon looks whether the write on its thread is done.
    const auto maintenant = std::chrono::steady_clock::now();
    if (maintenant < rappel_ecriture_) return;
    rappel_ecriture_ = maintenant + ecoute_ecriture;
    bureau_->rappelle(ecoute_ecriture);
}

void Noyau::signale_au_veilleur(const std::string& message) {
    // The same failure at every retry is shown once, until a tick succeeds.
    if (message == erreur_veilleur_) return;
    erreur_veilleur_ = message;
    boite_erreur_veilleur_ = true;
    montre_erreur(erreur_veilleur_);
    boite_erreur_veilleur_ = false;
}

void Noyau::attend_ecriture() {
    if (!ecriture_) return;
    const auto erreur = std::exchange(erreur_tick_, std::nullopt);
    // The end of a copy into a larger buffer starts the text's write.
    while (ecriture_)
        termine_ecriture();
    if (erreur_tick_) signale_au_veilleur(*erreur_tick_);
    erreur_tick_ = erreur;
}

void Noyau::lance_ecriture(std::function<bool()> ecrit) {
    vue_.fige_boites(true);
    ecriture_ = std::make_unique<EcritureDeFond>(std::move(ecrit));
}

bool Noyau::termine_ecriture() {
    if (!ecriture_) return false;
    const EcritureDeFond::Resultat r = ecriture_->prend();
    ecriture_.reset();
    vue_.fige_boites(false);
    if (const auto b = std::exchange(place_preparee_, std::nullopt)) {
        // The same text, with room for what waited for it, which is taken
        // now (its files are written on their thread in turn).
        // The cumul's larger buffer holds the text waiting too, and is
        // taken with it (prend_texte).
        if (agrandi_ && *b == Boite::tableau) vue_.agrandit(*b, std::move(*agrandi_));
        vue_.index_agrandi(*b);
        if (*b == Boite::tableau) {
            agrandi_.reset();
            tableau_prepare_ = true;
            adopte_tableau();
        } else {
            place_prete_ = true;
            Pris p = std::move(*pris_);
            pris_.reset();
            prend_texte(std::move(p));
            agrandi_.reset(); // not taken: the text went another way
        }
        return false;
    }
    montre_pris();
    vue_.affiche_compteurs();
    if (r.erreur) {
        if (!erreur_tick_) erreur_tick_ = r.erreur;
    } else if (r.ecrit) {
        rappels_ = 0;
    } else {
        // Another program saved the cumul file meanwhile: it is read, and
        // the texts follow it.
        tente([this] { ecrit_en_attente(); });
    }
    if (std::exchange(specificite_apres_ecriture_, false)) {
        cumul_repris_ = false;
        tente([this] { traite_specificite(); });
    }
    ecritures_.garde_instantane(vue_.texte(Boite::anc_pp));
    return r.erreur.has_value();
}

void Noyau::montre_pris() {
    if (!pris_) return;
    Pris p = std::move(*pris_);
    pris_.reset();
    if (p.prepare.valid()) {
        const Vue::Prepare& prepare = p.prepare.get();
        vue_.set_texte_prepare(Boite::anc_pp, p.texte, prepare);
        if (p.pour_pp) vue_.set_texte_prepare(Boite::pp, std::move(p.texte), prepare);
        return;
    }
    vue_.set_texte_partage(Boite::anc_pp, p.texte);
    if (p.pour_pp) vue_.set_texte_partage(Boite::pp, std::move(p.texte));
}

void Noyau::charge_instantane() {
    if (ecritures_.instantane_du()) {
        const auto& garde = ecritures_.instantane_garde();
        if (garde && vue_.texte(Boite::anc_pp) != *garde) vue_.set_texte(Boite::anc_pp, *garde);
        return;
    }
    const auto etat = etat_fichier(fichier_anc_pp);
    if (!etat) {
        ecritures_.oublie_instantane();
        // A snapshot file deleted by hand makes the text taken again; a
        // working folder gone whole (a network share that dropped, a folder
        // being moved) does not: the last text taken stands until it is back.
        if (dossier_existe(dossier_de(fichier_anc_pp))) vue_.set_texte(Boite::anc_pp, {});
        return;
    }
    if (ecritures_.instantane_connu(etat) && !vue_.edite(Boite::anc_pp)) return;
    vue_.set_texte(Boite::anc_pp, lire_fichier(fichier_anc_pp));
    ecritures_.instantane_lu(etat);
}

bool Noyau::tick_interrompu(const std::string& courant) {
    const auto cumul = etat_fichier(fichier_cumul);
    const auto anc_pp = etat_fichier(fichier_anc_pp);
    if (!cumul || !anc_pp || cumul->date_ns <= anc_pp->date_ns) return false;
    // Appended text always begins the cumul or follows a CR LF.
    const std::string fin = lire_fin(fichier_cumul, courant.size() + texte::crlf.size());
    return fin == courant || fin == std::string(texte::crlf) + courant;
}

void Noyau::accumule(const std::string& courant, std::shared_ptr<const std::string> lu) {
    // One copy of the text, which its two boxes, the write and the cumul
    // file's debt share. (courant may be the text given here.)
    const bool pour_pp = lu != nullptr;
    Pris p{pour_pp ? std::move(lu) : std::make_shared<const std::string>(util::copie_grande(courant)),
           pour_pp, {}};
    // Its boxes show a large text once its files are written: its index and
    // counts are made meanwhile, rather than on the window's thread then.
    if (p.texte->size() >= seuil_ecriture_de_fond)
        p.prepare = std::async(std::launch::async, [t = p.texte] {
                        Vue::Prepare r;
                        r.index = std::make_shared<texte::IndexLignes>(texte::index_de(*t));
                        r.mesure.mesure(*t);
                        return r;
                    }).share();
    prend_texte(std::move(p));
}

void Noyau::prend_texte(Pris p) {
    // The cumul file replaces the box's text, unless the box holds texts the
    // file lacks: a box typed into is given the file's text back, read
    // before the write (reprend_cumul), as a file changed by another program
    // is.
    if (!ecritures_.cumul_du() && vue_.edite(Boite::cumul) && fichier_existe(fichier_cumul))
        ecritures_.oublie_cumul();
    // Text typed into the box goes out with it: the table starts again, and
    // the file is written whole.
    if (vue_.edite(Boite::cumul)) {
        oublie_constructeur();
        ecritures_.cumul_change();
    }
    const std::string& cumul = vue_.texte(Boite::cumul);
    const bool saut = texte::derniere_ligne_pleine(cumul);
    const std::size_t ajout = p.texte->size() + (saut ? texte::crlf.size() : 0);
    const bool au_fond = p.texte->size() >= seuil_ecriture_de_fond;
    // A large text goes into pages made ready on the write's thread (the
    // first write to a fresh page costs more than the copy), and a large
    // cumul box without room for a text is copied into a larger buffer
    // there: the text waits in pris_ meanwhile, then comes here again.
    const bool prete = std::exchange(place_prete_, false);
    const bool sans_place = cumul.capacity() - cumul.size() < ajout;
    if (!prete && !exclu_ && !vue_.edite(Boite::cumul) &&
        (sans_place ? cumul.size() >= seuil_ecriture_de_fond : au_fond)) {
        pris_ = std::move(p);
        prepare_place(Boite::cumul, cumul.size() + ajout, saut ? texte::crlf : std::string_view(),
                      *pris_->texte);
        return;
    }
    std::optional<std::string> agrandi = std::exchange(agrandi_, std::nullopt);
    if (agrandi && prete && agrandi->size() == cumul.size() + ajout) {
        vue_.ajoute_agrandi(Boite::cumul, std::move(*agrandi), saut ? texte::crlf.size() : 0,
                            p.prepare.valid() ? &p.prepare.get() : nullptr);
    } else {
        if (saut) vue_.ajoute_texte(Boite::cumul, texte::crlf);
        if (p.prepare.valid())
            vue_.ajoute_prepare(Boite::cumul, *p.texte, p.prepare.get());
        else
            vue_.ajoute_texte(Boite::cumul, *p.texte);
    }
    pris_ = std::move(p);
    const std::string& pris = *pris_->texte;
    ecritures_.texte_pris(pris_->texte);
    // Taken now, whatever the files do: a failed write is retried at each
    // tick. The files come first, the two boxes that show the text after
    // them; a large text's files are written on their thread, and its boxes
    // and table wait for the end of that write.
    tente([this, &pris, au_fond] { ecrit_en_attente(&pris, au_fond); });
    if (ecriture_)
        specificite_apres_ecriture_ = true;
    else
        montre_pris();
    ++nb_cumuls;
    vue_.affiche_compteurs();
    bureau_->bip();
    cumul_repris_ = false; // the table is made from the box just below
    if (!ecriture_) tente([this] { traite_specificite(); });
}

void Noyau::ecrit_en_attente(const std::string* anc_pp, bool au_fond) {
    if (exclu_ || ecriture_) return;
    // A file changed again between its reading and the write is read once
    // more, a few times at most; the texts then wait for the next tick.
    for (int essai = 0; essai < 3; ++essai) {
        if (!reprend_cumul()) {
            // Still being written: looked at again soon, the window going
            // on meanwhile.
            if (rappels_ < rappels_max) {
                ++rappels_;
                bureau_->rappelle(std::max(relecture_cumul.attente(), Relecture::duree(10)));
            }
            return;
        }
        if (au_fond && ecritures_.octets_dus(vue_, anc_pp) >= seuil_ecriture_de_fond) {
            lance_ecriture([this, anc_pp, cumul = fichier_cumul, instantane = fichier_anc_pp,
                            tableau = fichier_tableau] {
                return ecritures_.ecrit(vue_, cumul, instantane, tableau, anc_pp);
            });
            return;
        }
        if (ecritures_.ecrit(vue_, fichier_cumul, fichier_anc_pp, fichier_tableau, anc_pp)) {
            rappels_ = 0;
            return;
        }
    }
}

bool Noyau::reprend_cumul() {
    if (!ecritures_.cumul_du()) return true;
    const auto etat = etat_fichier(fichier_cumul);
    if (!etat || ecritures_.cumul_connu(etat)) return true;
    auto lu = relecture_cumul.relit(fichier_cumul);
    // Gone meanwhile: made again from the box.
    if (!lu) return !relecture_cumul.en_attente();
    // What the other program saved wins; the texts taken since the file
    // last held the box were never in it, and follow it in their order.
    // Those it lacks that were written before its save are its user's
    // choice, or were lost by its save: they go.
    vue_.set_texte(Boite::cumul, std::move(lu->texte));
    ecritures_.cumul_lu(lu->etat, vue_.texte(Boite::cumul).size());
    for (const auto& t : ecritures_.textes_dus()) {
        if (texte::derniere_ligne_pleine(vue_.texte(Boite::cumul)))
            vue_.ajoute_texte(Boite::cumul, texte::crlf);
        vue_.ajoute_texte(Boite::cumul, *t);
    }
    // The record of the last append is about a file that is no more.
    oublie_ajout(fichier_cumul);
    oublie_constructeur();
    cumul_repris_ = true;
    return true;
}

} // namespace core
