// The desktop as Qt gives it: clipboard, boxes, dialogs, beep, locale, clock.
#pragma once

#include "bureau_fenetre.h"
#include "presse_papier.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>

class QWidget;
class QFileDialog;

// The clipboard side: reads come from the session's route without ever
// blocking the window. A change notified by the route is read at once, and
// again after a short settle when more changes came meanwhile; each text
// read is handed to the watcher by its own tick, so copies in quick
// succession are each taken. While nothing has changed, the
// clipboard is not read at all.
class BureauQt : public BureauFenetre {
    Q_OBJECT
public:
    BureauQt(QWidget* fenetre, QFileDialog* dialogue_enregistrement,
             std::unique_ptr<PressePapier> route = nullptr);

    bool avant_top() override;
    std::size_t lectures_en_attente() const override { return lectures_.size(); }
    void relire() override;

    std::shared_ptr<const std::string> lit_presse_papier() override;
    bool sauts_normaux_connus(const std::string& t) const override;
    bool presse_papier_inchange() override;
    void met_presse_papier(std::string texte) override;
    void vide_presse_papier() override;
    void bip() override;
    void erreur(const std::string& message) override;
    void notice(const std::string& message) override;
    bool confirmation(const std::string& question) override;
    std::optional<std::size_t> choix(const std::string& question,
                                     const std::vector<std::string>& reponses) override;
    std::optional<std::string> choisit_dossier(const std::string& invite) override;
    std::optional<std::string> enregistrer_sous(const core::ReglageEnregistrement& r) override;
    void rappelle(std::chrono::milliseconds delai) override;
    char separateur_decimal() override;
    core::DateHeure maintenant() override;

private:
    void lit_si_besoin();
    // Reads now and opens the settle, unless a settle is running already.
    void lit_et_repose();
    void recoit(Lecture l);
    // A text read, and ours as the clipboard then held it when the read
    // says that it was ours.
    struct Lu {
        Lecture lecture;
        std::shared_ptr<const std::string> notre;
    };
    void previent_code_page(const QString& caracteres);

    QWidget* fenetre_;
    QFileDialog* dialogue_; // keeps its title from one use to the next
    std::unique_ptr<PressePapier> route_;
    QTimer repos_;            // the settle after a change notification
    bool change_ = true;      // a change not read yet (nothing is known at start)
    bool en_lecture_ = false; // a read is on its way
    bool dans_avant_top_ = false;
    // A read that gave up, to be asked again at the next tick, and how many
    // times in a row it has been.
    static constexpr int relectures_max = 3;
    bool a_relire_ = false;
    int relectures_ = 0;
    // Ticks that let our own text wait for a transfer of it to end.
    static constexpr int reports_max = 10;
    int reports_ = 0;
    std::deque<Lu> lectures_;      // texts read, not yet given to the watcher
    bool connu_ = false;           // the last text read was given to the watcher
    bool secret_ = false;          // the clipboard holds a secret
    // What met_presse_papier() put on the clipboard, and how it reads back:
    // a text that is not valid in the system's encoding comes back changed,
    // and must still count as the same text. Given in place of what is read
    // only while the route says the clipboard still holds it. Shared with
    // what takes it back: a table put there is not held twice.
    std::shared_ptr<const std::string> mis_ = std::make_shared<const std::string>();
    std::optional<std::string> relu_;
    // The last text read or put there that is known to have CR LF pairs
    // only for line breaks (a text never changes: it stays so).
    std::weak_ptr<const std::string> normal_;
    QPointer<QMessageBox> avis_code_page_; // a copied text Windows cannot store
};

// The window's desktop as Qt gives it, on the session's clipboard route.
std::unique_ptr<BureauFenetre> cree_bureau_qt(QWidget* fenetre,
                                              QFileDialog* dialogue_enregistrement);
