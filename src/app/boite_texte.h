// A multi-line box that holds its text as the program's bytes. The widget
// only shows them: its text is taken back (and CR LF rebuilt) only after the
// user edited the box, and a new text that extends the shown one is appended
// rather than loaded again, so a large cumul costs little per accumulation.
#pragma once

#include <QPlainTextEdit>
#include <string>

class BoiteTexte : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit BoiteTexte(QWidget* parent = nullptr);

    const std::string& texte();
    void set_texte(std::string t);
    // True when the user typed into the box since the program last set it.
    bool modifie() const { return modifie_; }

private:
    std::string octets_;
    bool modifie_ = false;
    bool en_ecriture_ = false;
};
