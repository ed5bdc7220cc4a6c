// The program's own texts served on the X11 clipboard, from a connection and
// a thread of their own.
//
// Qt serves a clipboard text from the window's thread, converting it again
// for each request and sending a large one in small pieces paced by that
// thread's events: a 50 MB table took seconds to reach another program,
// and a reader that stopped half-way held the window's thread up. Here the
// bytes are kept as they were given, sent in pieces as large as the server
// takes, and each reader's transfer goes on by itself: one that stops
// answering is dropped after a while without holding up the others.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ServeurX11 {
public:
    // Nothing where no X server answers.
    static std::unique_ptr<ServeurX11> ouvre();
    ~ServeurX11();
    ServeurX11(const ServeurX11&) = delete;
    ServeurX11& operator=(const ServeurX11&) = delete;

    // Takes the clipboard, serving these UTF-8 bytes; false when the server
    // did not make us its owner.
    bool met(std::string utf8);
    // The same with a text shared with the caller, whose CR LF pairs are
    // served as LF: converted piece by piece as readers take them.
    bool met_crlf(std::shared_ptr<const std::string> utf8);
    // Leaves the clipboard to nobody, whoever held it.
    bool vide();

    // The window that owns the clipboard while it serves our text.
    uint32_t fenetre() const;
    // True from met() until another owner took the clipboard, or vide().
    bool sert() const;
    // True while a reader is taking one of our texts in pieces (a reader
    // that stops is given up after a while).
    bool envoie_encore() const;

    struct Fil;

private:
    explicit ServeurX11(std::unique_ptr<Fil> fil);
    std::unique_ptr<Fil> fil_;
};
