// The X11 route: a reader of our own on its own X connection and thread, so
// that an owner that answers slowly, or never, or sends a huge text, costs
// the window's thread nothing. Our own texts are served the same way, by a
// server of their own (serveur_x11.h).
#pragma once

#include "presse_papier.h"
#include "serveur_x11.h"

#include <cstdint>
#include <memory>
#include <optional>

class PressePapierX11 final : public PressePapier {
public:
    ~PressePapierX11() override;

    bool signale_changements() const override { return true; }
    void demande_lecture() override;
    bool met_texte(std::string texte) override;
    bool met_texte_crlf(std::shared_ptr<const std::string> texte) override;
    bool vide() override;
    bool possede() const override;
    bool envoie_encore() const override;

    // A read that looks for the password managers' mark only: lu() gives an
    // empty text when the owner does not mark its contents secret, and the
    // text with `secret` set when it does, for the caller to tell whether
    // the secret is the text it got another way. A call while a read runs
    // adds nothing.
    void demande_marque();

    // From now on each owner change is read by the reader's thread at once,
    // whatever the window's thread is doing: copies made in a burst while
    // the window is busy are each read, before their owners go. The program's
    // own text is not read back: its Lecture says `nous`.
    void lit_de_lui_meme();
    bool lit_chaque_changement() const override { return de_lui_meme_; }

    // Time an owner has to answer one request (for a text sent in pieces,
    // each piece) before the read gives up.
    static constexpr int delai_ms = 1000;

private:
    friend std::unique_ptr<PressePapier> cree_presse_papier_x11(QObject* parent);
    struct Lecteur;

    explicit PressePapierX11(QObject* parent);
    // Called on the object's thread with what the reader found; no value
    // means the read gave up.
    void termine(std::optional<Lecture> lecture);

    // The clipboard's owner as the server says it now (0: nobody).
    uint32_t proprietaire() const;

    std::unique_ptr<Lecteur> lecteur_;
    bool en_cours_ = false;
    bool de_lui_meme_ = false;
    std::unique_ptr<ServeurX11> serveur_;
};
