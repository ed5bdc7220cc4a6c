// A multi-line box that shows and edits the program's own bytes. The text is
// held once, in the string the core reads back; the box keeps only the start
// of every line beside it and converts to QString just the lines it paints,
// so a cumul of a hundred megabytes costs one index pass to show and a few
// microseconds per appended copy.
//
// Lines end at LF; a CR just before it is part of the break and never shown.
// Caret and selection are byte positions that never fall inside a CR LF nor
// inside a multi-byte character; bytes the user does not edit stay exactly as
// they were set, valid UTF-8 or not.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTextLayout>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BoiteTexte : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit BoiteTexte(QWidget* parent = nullptr);
    ~BoiteTexte() override;

    const std::string& texte() const { return octets_; }
    // Takes the bytes. The same text again costs a comparison; a text that
    // begins with the one shown only indexes its new tail.
    void set_texte(std::string t);
    // Appends at the end; a view scrolled to the end stays at the end.
    void ajoute(std::string_view fin);
    // The text from byte `depuis` (a line start) on becomes `fin`, set by the
    // program as set_texte does: costs the bytes replaced, not the text's;
    // the view stays where it is, or at the end when it was there.
    void remplace_fin(std::size_t depuis, std::string_view fin);
    // True once the user changed the text since it was last set.
    bool modifie() const { return modifie_; }
    // Changes whenever the text changes other than by growing at its end, so
    // that what was counted on it can be counted further on the new tail.
    std::uint64_t generation() const { return generation_; }

    std::size_t nb_lignes() const { return debuts_.size(); }
    // The bytes of line n without its break.
    std::string_view ligne(std::size_t n) const;

    std::size_t curseur() const { return curseur_; }
    std::size_t ancre() const { return ancre_; }
    // Moves the caret (the anchor too unless etend), brought back to the
    // start of the character or break it falls in.
    void place_curseur(std::size_t pos, bool etend = false);
    // What typing does: the selection is replaced by these bytes.
    void remplace_selection(std::string_view octets);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery requete) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The space left around the text, as QPlainTextEdit leaves it.
    static constexpr int marge = 4;
    // One line as painted: its text, and for every UTF-16 unit the offset in
    // the line of the byte its character starts at (one more at the end).
    struct LigneAffichee {
        QString texte;
        std::vector<std::size_t> octet;
        std::size_t unite(std::size_t pos) const;
    };

    // Lines laid out lately, kept until the text or the font changes: the
    // caret's blinking and a scroll by one line lay out nothing again.
    struct Disposee {
        std::size_t n;
        LigneAffichee ligne;
        std::unique_ptr<QTextLayout> l;
    };
    const Disposee& disposee(std::size_t n) const;

    std::size_t debut(std::size_t n) const { return debuts_[n]; }
    std::size_t fin(std::size_t n) const;
    std::size_t longueur(std::size_t n) const { return fin(n) - debut(n); }
    std::size_t ligne_de(std::size_t pos) const;
    LigneAffichee affichee(std::size_t n) const;
    void dispose(QTextLayout& l, const QString& s) const;

    // Indexes the lines from byte `depuis` on; `plus` is the length of the
    // longest line before it.
    void indexe(std::size_t depuis, std::size_t plus);
    void recherche_plus_longue();
    void mesure_largeur();
    void remplace(std::size_t debut, std::size_t fin, std::string_view nouveau);

    std::size_t aligne(std::size_t pos) const;
    std::size_t suivant(std::size_t pos) const;
    std::size_t precedent(std::size_t pos) const;
    std::size_t position_en(QPoint p) const;
    qreal x_de(std::size_t pos) const;
    std::size_t position_x(std::size_t n, qreal x) const;

    int hauteur_ligne() const;
    int lignes_visibles() const;
    void met_a_jour_barres();
    void rend_curseur_visible();
    void deplace(std::size_t pos, bool etend, bool garde_x = false);
    void copie() const;
    void colle();
    void relance_clignotement();

    std::string octets_;
    mutable std::deque<Disposee> disposees_;
    std::vector<std::size_t> debuts_{0};
    std::size_t plus_longue_ = 0; // the line with the most bytes
    qreal largeur_ = 0;           // widest line seen, in pixels
    std::size_t curseur_ = 0, ancre_ = 0;
    qreal x_vise_ = -1; // kept while the caret goes up and down
    QString preedition_;
    QBasicTimer clignotement_;
    bool curseur_allume_ = true;
    bool modifie_ = false;
    std::uint64_t generation_ = 0;
    bool selection_souris_ = false;
};
