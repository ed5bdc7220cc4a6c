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
//
// It does what a user expects of QPlainTextEdit: undo, a context menu, word
// and line selection, drag and drop, the X11 primary selection, word moves,
// palette colours, accessibility; plus a find bar (Ctrl+F).
#pragma once

#include "historique.h"
#include "index_lignes.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <QTextLayout>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QMenu;
class QMimeData;

namespace util {
class Adossement;
} // namespace util

namespace boite {
class AccessibleBoite;
class BarreRecherche;
class DonneesBoite;
} // namespace boite

class BoiteTexte : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit BoiteTexte(QWidget* parent = nullptr);
    ~BoiteTexte() override;

    const std::string& texte() const { return partage_ ? *partage_ : propres_; }
    // Takes the bytes. The same text again costs a comparison; a text that
    // begins with the one shown only indexes its new tail. A view at the end
    // stays at the end, and a caret at the end goes with it.
    void set_texte(std::string t);
    // The same with a text that others hold too (another box, a write under
    // way): it is not copied until the box must change it.
    // `index`, when given, is the text's line index (texte::index_de), made
    // ahead on another thread: a large text is then shown without a scan.
    void set_texte_partage(std::shared_ptr<const std::string> t,
                           std::shared_ptr<texte::IndexLignes> index = nullptr);
    // The text that `autre` shows shared, with its line index shared too
    // rather than made again: two boxes that show one large text scan it once.
    void set_texte_comme(const BoiteTexte& autre);
    // The very bytes shown, in a buffer with more room ahead: taken as
    // set_texte takes an equal text, without comparing a large text.
    void set_texte_agrandi(std::string meme_texte);
    // The line index copied with room for `lignes` more lines, or nothing
    // when it has that room: may run on another thread while the box
    // neither changes nor goes. Taken back by prend_index_agrandi, unless
    // the text changed meanwhile.
    std::shared_ptr<texte::IndexLignes> index_avec_place(std::size_t lignes) const;
    void prend_index_agrandi(std::shared_ptr<texte::IndexLignes> index);
    // Appends at the end; a view scrolled to the end stays at the end, and a
    // caret at the end (with nothing selected) moves to the new end.
    // `index`, when given, is fin's own line index (texte::index_de).
    void ajoute(std::string_view fin, const texte::IndexLignes* index = nullptr);
    // The same when `texte` is this box's text followed already by what is
    // added, made on another thread in a larger buffer: the buffer is taken
    // and nothing is copied. `index`, when given, is the line index of the
    // added bytes past their first `sans_index` (a line break).
    void ajoute_agrandi(std::string texte, std::size_t sans_index, const texte::IndexLignes* index);
    // The text from byte `depuis` (a line start) on becomes `fin`, set by the
    // program as set_texte does: costs the bytes replaced, not the text's;
    // the view stays where it is, or at the end when it was there.
    // `index`, when given, is fin's own line index (texte::index_de).
    void remplace_fin(std::size_t depuis, std::string_view fin,
                      const texte::IndexLignes* index = nullptr);
    // A box that refuses the user's edits for a while (its text is being
    // read elsewhere); the program's own changes still go through.
    void set_lecture_seule(bool oui) { lecture_seule_ = oui; }
    bool lecture_seule() const { return lecture_seule_; }
    // True once the user changed the text since the program last set it (by
    // set_texte or remplace_fin), even when undoing brought the bytes back.
    bool modifie() const { return modifie_; }
    // A text set into the empty box is shown from its top, caret first, as a
    // text box opens (a table's title row); otherwise from its end, caret at
    // the end, as a log that grows is followed.
    void set_ouvre_en_haut(bool en_haut) { ouvre_en_haut_ = en_haut; }
    // Changes whenever the text changes other than by growing at its end, so
    // that what was counted on it can be counted further on the new tail.
    std::uint64_t generation() const { return generation_; }

    std::size_t nb_lignes() const { return debuts().size(); }
    // The bytes of line n without its break.
    std::string_view ligne(std::size_t n) const;

    std::size_t curseur() const { return curseur_; }
    std::size_t ancre() const { return ancre_; }
    // Moves the caret (the anchor too unless etend), brought back to the
    // start of the character or break it falls in.
    void place_curseur(std::size_t pos, bool etend = false);
    // What typing does: the selection is replaced by these bytes.
    void remplace_selection(std::string_view octets);

    // The user's commands, as the keys and the context menu give them.
    // set_texte and remplace_fin empty the undo history: the text is the
    // program's again. ajoute keeps it, since every step lies before the
    // bytes it adds.
    bool peut_annuler() const { return historique_.peut_annuler(); }
    bool peut_retablir() const { return historique_.peut_retablir(); }
    void annule();
    void retablit();
    // Bytes the undo history holds: what the edits took out or put in, never
    // a copy of the text.
    std::size_t octets_historique() const { return historique_.octets(); }
    bool a_selection() const { return curseur_ != ancre_; }
    void selectionne_tout();
    void copie() const;
    // Where Copy and Cut put the selected bytes instead of Qt's clipboard
    // (which would decode them and serve them from the window's thread):
    // true once they are there; false, and Qt's clipboard takes them.
    void set_copieur(std::function<bool(std::string_view)> copieur) {
        copieur_ = std::move(copieur);
    }
    void coupe();
    void colle();
    void supprime_selection();
    // The box's right-click menu, in French, made afresh with the states of
    // the moment; the caller owns it.
    QMenu* menu_standard(QWidget* parent = nullptr);
    // The selection as a drag or the primary selection hands it out: its
    // text is made only when someone reads it.
    QMimeData* donnees_selection() const;

    // The find bar above the text: Ctrl+F opens it, Escape closes it, F3 and
    // Shift+F3 go to the next and previous match.
    void ouvre_recherche();
    void ferme_recherche();
    bool recherche_ouverte() const;
    // Selects the next match of `motif` after the selection (before it when
    // arriere), going round the text's end; false when there is none.
    bool cherche(const QString& motif, bool arriere = false);

    // The height of one line, as QPlainTextEdit gives it in the same font.
    int hauteur_ligne() const { return hauteur_; }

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
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class boite::AccessibleBoite;
    friend class boite::BarreRecherche;
    friend class boite::DonneesBoite;

    // The space left around the text, as QPlainTextEdit leaves it.
    static constexpr int marge = 4;
    // A line longer than this is laid out by pieces of about the second
    // size, only those in sight: a line of megabytes laid out whole would
    // slow every paint (256 KB took 35 ms).
    static constexpr std::size_t ligne_longue = 16u << 10, taille_morceau = 4u << 10;
    // A piece of a line as painted: its text, and for every UTF-16 unit the
    // offset from the piece's start of the byte its character starts at (one
    // more at the end).
    struct LigneAffichee {
        QString texte;
        std::vector<std::size_t> octet;
        std::size_t unite(std::size_t pos) const;
    };
    // Pieces laid out lately, kept until the text or the font changes: the
    // caret's blinking and a scroll by one line lay out nothing again. A line
    // is one piece; a long one is cut into pieces laid out one by one.
    struct Disposee {
        std::size_t n, morceau;
        std::size_t de; // offset in the line of the piece's first byte
        qreal x;        // where the piece starts in the line
        qreal decalage; // where the layout put it (a tab's phase)
        LigneAffichee ligne;
        std::unique_ptr<QTextLayout> l;
    };
    // Where the pieces of a long line start, measured as far as asked.
    struct Abscisses {
        std::size_t n;
        std::vector<qreal> x;
    };

    // ---- text and index (boite_texte.cpp)
    const std::vector<std::size_t>& debuts() const { return index_->debuts; }
    std::size_t plus_longue() const { return index_->plus_longue; }
    texte::IndexLignes& index_propre();
    std::size_t debut(std::size_t n) const { return debuts()[n]; }
    std::size_t fin(std::size_t n) const;
    std::size_t longueur(std::size_t n) const { return fin(n) - debut(n); }
    std::size_t ligne_de(std::size_t pos) const;
    void indexe(std::size_t depuis, std::size_t plus);
    void ajoute_index(const texte::IndexLignes& index, std::size_t plus);
    // What an append keeps from before its bytes come, and what it then does.
    struct AvantAjout {
        std::size_t ancienne, plus_longue, derniere, plus;
        bool vue_au_bout, curseur_au_bout;
    };
    AvantAjout debut_ajout();
    void fin_ajout(const AvantAjout& a, std::size_t sans_index, const texte::IndexLignes* index);
    // `fait`: the new text's index, made elsewhere.
    void indexe_tout(std::shared_ptr<texte::IndexLignes> fait = nullptr);
    void recherche_plus_longue();
    // Bytes [a, b) become `nouveau`; gives the bytes replaced, or nothing
    // unless `rend_ote` (the program's own change, told to no screen reader).
    std::string echange(std::size_t a, std::size_t b, std::string nouveau, bool rend_ote = true);
    // The same for a part of the text, from the new bytes where they lie.
    std::string echange_partie(std::size_t a, std::size_t b, std::string_view nouveau,
                               bool rend_ote = true, const texte::IndexLignes* index = nullptr);
    void oublie_depuis(std::size_t pos);
    void suit_le_bout(bool vue_au_bout, bool curseur_au_bout);
    // A large text of the box's own is backed by a file by steps, once the
    // event loop has time; the pages touched since are let go a little
    // after (util::Adossement).
    void adosse_plus_tard();
    void relache_plus_tard() const;
    // Before the box's own bytes are written from `pos` on.
    void avant_ecriture(std::size_t pos);

    // ---- characters and words (boite_texte.cpp)
    std::size_t aligne(std::size_t pos) const;
    std::size_t suivant(std::size_t pos) const;
    std::size_t precedent(std::size_t pos) const;
    char32_t caractere(std::size_t pos) const;
    int classe(std::size_t pos) const;
    std::size_t mot_suivant(std::size_t pos) const;
    std::size_t mot_precedent(std::size_t pos) const;
    std::pair<std::size_t, std::size_t> mot_en(std::size_t pos) const;

    // ---- edits and undo (boite_texte_annulation.cpp)
    void edite(std::size_t a, std::size_t b, std::string_view nouveau, boite::Geste g);
    void apres_changement(bool visible = true);
    void oublie_historique();

    // ---- display (boite_texte_affichage.cpp)
    LigneAffichee affichee(std::size_t n, std::size_t de, std::size_t a) const;
    void dispose(QTextLayout& l, const QString& s, qreal decalage) const;
    bool longue(std::size_t n) const;
    std::size_t nb_morceaux(std::size_t n) const;
    std::size_t borne(std::size_t n, std::size_t k) const;
    std::size_t morceau_de(std::size_t n, std::size_t off) const;
    std::vector<qreal>& abscisses(std::size_t n, std::size_t k, qreal x) const;
    qreal abscisse(std::size_t n, std::size_t k) const;
    std::size_t morceau_en_x(std::size_t n, qreal x) const;
    qreal avance(std::size_t n, std::size_t de, std::size_t a, qreal x) const;
    qreal avance_de(char32_t c) const;
    const Disposee& disposee(std::size_t n, std::size_t k) const;
    const Disposee& disposee_en(std::size_t pos) const;
    qreal x_de(std::size_t pos) const;
    // The caret's place nearest x, or with `sur_caractere` the start of the
    // character under x (what a double click takes).
    std::size_t position_x(std::size_t n, qreal x, bool sur_caractere = false) const;
    std::size_t position_en(QPoint p, bool sur_caractere = false) const;
    QRect rectangle_de(std::size_t pos) const;
    qreal largeur_ligne(std::size_t n) const;
    void mesure_largeur();
    void mesure_hauteur();
    int lignes_visibles() const;
    void met_a_jour_barres();
    void rend_visible(std::size_t pos);
    void rend_curseur_visible() { rend_visible(curseur_); }
    void deplace(std::size_t pos, bool etend, bool garde_x = false, bool montre = true);
    void relance_clignotement();
    void peint_ligne(QPainter& p, std::size_t n, qreal y, QPalette::ColorGroup groupe);

    // ---- clipboard, mouse, drag and drop (boite_texte_souris.cpp,
    // boite_texte_presse_papier.cpp)
    void insere_donnees(const QMimeData* d);
    void selection_primaire();
    void fige_donnees();
    void commence_glisser();
    void defile_auto();
    void etend_selection_souris(QPoint p);

    // ---- find (boite_texte_recherche.cpp)
    void cherche_ici(const QString& motif);
    bool trouve(const QString& motif, bool arriere, bool ici);

    // ---- accessibility (boite_texte_accessible.cpp)
    void signale_curseur();
    void signale_changement(std::size_t pos, std::string_view ote, std::size_t insere);
    std::size_t pas_unite(std::size_t p, std::size_t& unites) const;
    void etend_reperes(std::size_t octet, std::size_t unite) const;
    std::size_t unites_avant(std::size_t pos) const;
    std::size_t position_unite(std::size_t unite) const;
    QString texte_affiche(std::size_t a, std::size_t b) const;

    // The text shown: the box's own bytes, or a text shared with others.
    const std::string& octets() const { return texte(); }
    // The box's own bytes, to change them: a shared text is copied first.
    std::string& propres();
    void remplace_tout(std::string propre, std::shared_ptr<const std::string> partage,
                       std::shared_ptr<texte::IndexLignes> index = nullptr);
    std::string propres_;
    std::shared_ptr<const std::string> partage_;
    mutable std::deque<Disposee> disposees_;
    mutable std::deque<Abscisses> abscisses_;
    // Advances of the characters met in long lines, in the box's font.
    mutable std::vector<qreal> avances_ascii_;
    mutable std::unordered_map<char32_t, qreal> avances_autres_;
    // Characters counted in UTF-16 units at byte positions every so often,
    // for the accessibility's offsets: (byte, units before it).
    mutable std::vector<std::pair<std::size_t, std::size_t>> reperes_unites_;
    // Shared with the other box that shows the same text, or made ahead on
    // another thread: copied before the box changes it (index_propre).
    std::shared_ptr<texte::IndexLignes> index_ = std::make_shared<texte::IndexLignes>();
    qreal largeur_ = 0;           // widest line seen, in pixels
    int hauteur_ = 1;
    std::size_t curseur_ = 0, ancre_ = 0;
    qreal x_vise_ = -1; // kept while the caret goes up and down
    QString preedition_;
    QBasicTimer clignotement_;
    bool curseur_allume_ = true;
    bool modifie_ = false;
    bool lecture_seule_ = false;
    bool ouvre_en_haut_ = false;
    std::uint64_t generation_ = 0;

    boite::Historique historique_;
    bool fusion_ = false; // the next typing may join the last step

    // The mouse: what the press began (a selection by characters, words or
    // lines, or perhaps a drag), the word or line it began on, the timer of a
    // triple click and that of the scrolling while the mouse is out.
    enum class Selection { aucune, caracteres, mots, lignes, glisser };
    Selection selection_souris_ = Selection::aucune;
    std::size_t origine_de_ = 0, origine_a_ = 0;
    QPoint point_appui_, point_souris_;
    QBasicTimer triple_clic_;
    QPoint point_double_clic_;
    QBasicTimer defilement_;
    bool glisse_dedans_ = false;
    std::size_t depot_ = std::string::npos; // where a drop would go
    std::function<bool(std::string_view)> copieur_;
    mutable std::vector<QPointer<boite::DonneesBoite>> donnees_;

    boite::BarreRecherche* barre_ = nullptr;

    std::unique_ptr<util::Adossement> adosse_;
    QBasicTimer adossement_;
    mutable QBasicTimer relachement_;
};
