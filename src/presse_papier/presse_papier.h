// One route to the desktop's clipboard. Nothing here blocks the window's
// thread: a read is asked for, and its result comes back later as a signal
// delivered on the thread that owns the object (the window's).
#pragma once

#include <QObject>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What one read found.
struct Lecture {
    // The text in the program's 8-bit encoding (UTF-8 on Linux), line breaks
    // as the owner gave them; empty when the clipboard holds no text (a
    // picture, files, nothing at all).
    std::string texte;
    // A password manager marked the contents as secret; the text is left
    // empty and must never be taken.
    bool secret = false;
    // The clipboard served the program's own text (a route that reads each
    // change by itself says so without reading it back): the text is empty.
    bool nous = false;
    // The reader found every CR and LF of the text in a CR LF pair: a large
    // text need not be looked at again on the window's thread.
    bool sauts_normaux = false;
};

class PressePapier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when changement() comes at every change of the clipboard, so that
    // a clipboard with no change since the last read needs no new read.
    virtual bool signale_changements() const = 0;
    // True when the route reads each change by itself, as soon as it comes,
    // and hands the texts over in order (lu()); a change then needs no read
    // asked for.
    virtual bool lit_chaque_changement() const { return false; }

    // Starts a read; lu() or illisible() follows, once. A call while a read
    // runs adds nothing: the running read answers.
    virtual void demande_lecture() = 0;

    // Puts a text (the program's bytes, line breaks already the platform's)
    // on the clipboard, or empties it. False when the clipboard cannot be
    // taken now. The text is given: a route that serves the bytes keeps them
    // without a copy.
    virtual bool met_texte(std::string texte) = 0;
    // The same with a text whose line breaks are CR LF, shared with the
    // caller, who never changes it: on Linux its pairs go out as LF. A route
    // that serves the bytes itself converts them piece by piece as readers
    // take them; the others are given a converted copy.
    virtual bool met_texte_crlf(std::shared_ptr<const std::string> texte);
    virtual bool vide() = 0;

    // True while the clipboard still holds the text met_texte() put there
    // last: not once anything else took its place, another program or a
    // widget of this one copying through Qt's clipboard.
    virtual bool possede() const = 0;
    // True while another program is still taking a text of ours that the
    // route serves itself, piece by piece.
    virtual bool envoie_encore() const { return false; }

    // The texts read, oldest first, each given once to the route's one
    // reader: a large text is handed over, never copied, and nothing is left
    // behind half-moved for another listener.
    std::optional<Lecture> prend_lecture() {
        if (lues_.empty()) return std::nullopt;
        Lecture l = std::move(lues_.front());
        lues_.pop_front();
        return l;
    }

signals:
    // The clipboard's owner or contents changed.
    void changement();
    // A read ended with a text, waiting in prend_lecture().
    void lu();
    // The read gave up: the owner did not answer within the time limit, or
    // the clipboard cannot be read now. Never an empty text.
    void illisible();
    // Something the user should be told, once: the connection to the
    // clipboard lost, say. The route goes on as best it can meanwhile.
    void avertissement(const std::string& message);
    // On Windows: the text on the clipboard holds characters that the ANSI
    // code page cannot store (they are given here). It was read as a secret
    // is, left out whole, so that no copy is ever stored with other
    // characters in their place.
    void hors_code_page(const QString& caracteres);

protected:
    // A read's end, on the object's thread: its text is queued, then told.
    void livre(Lecture l) {
        lues_.push_back(std::move(l));
        emit lu();
    }

private:
    std::deque<Lecture> lues_;
};

// True when bytes read under a text type are a text: well-formed UTF-8
// holding no NUL. Anything else (a bridge that offers a text type for a
// picture and answers with the picture) counts as no text.
bool octets_de_texte(std::string_view octets);
// The same for the Latin-1 of X's STRING, where any byte but NUL is a
// character.
bool octets_de_texte_latin1(std::string_view octets);

// The route for this session: Wayland's data-control protocol where the
// compositor offers it, a reader of our own on X11, Qt's clipboard elsewhere.
std::unique_ptr<PressePapier> cree_presse_papier(QObject* parent = nullptr);

// Each route gives nothing where it cannot work in this session.
std::unique_ptr<PressePapier> cree_presse_papier_wayland(QObject* parent);
std::unique_ptr<PressePapier> cree_presse_papier_x11(QObject* parent);
std::unique_ptr<PressePapier> cree_presse_papier_qt(QObject* parent);
