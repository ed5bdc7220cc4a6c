#include "bureau_qt.h"

#include "adosse.h"
#include "erreur.h"
#include "texte.h"
#include "texte_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

BureauQt::BureauQt(QWidget* fenetre, QFileDialog* dialogue_enregistrement,
                   std::unique_ptr<PressePapier> route)
    : fenetre_(fenetre), dialogue_(dialogue_enregistrement),
      route_(route ? std::move(route) : cree_presse_papier()) {
    // A change is read at once; the changes that follow within the settle
    // are read once, at its end. A burst costs two reads, and a text that
    // stayed on the clipboard longer than the settle is always read, even
    // when its owner gave way to another a moment after taking it (XWayland
    // on Weston hands X two owner changes per copy).
    repos_.setSingleShot(true);
    repos_.setInterval(30);
    connect(&repos_, &QTimer::timeout, this, &BureauQt::lit_si_besoin);
    // The read waits for the event loop's next turn: Qt's route tells a
    // change from inside met_presse_papier(), before it knows its text.
    connect(route_.get(), &PressePapier::changement, this, [this] {
        // A route that reads each change itself hands its texts over in
        // order, also those of a burst made while the window was busy.
        if (route_->lit_chaque_changement()) return;
        change_ = true;
        QMetaObject::invokeMethod(this, &BureauQt::lit_et_repose, Qt::QueuedConnection);
    });
    connect(route_.get(), &PressePapier::lu, this, [this] {
        while (auto l = route_->prend_lecture())
            recoit(std::move(*l));
    });
    // The route's word (its connection lost) comes unasked, while the
    // watcher goes on: a box that waits for nothing.
    connect(route_.get(), &PressePapier::avertissement, this, [this](const std::string& m) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Glanette"),
                                    en_qt(core::avec_point(m)), QMessageBox::Ok, fenetre_);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    });
    connect(route_.get(), &PressePapier::hors_code_page, this, &BureauQt::previent_code_page);
    connect(route_.get(), &PressePapier::illisible, this, [this] {
        en_lecture_ = false;
        // A change notified meanwhile is read in its turn. Otherwise the
        // text that could not be read (an owner too slow on a loaded
        // machine) is asked for again at the next ticks, a few times.
        if (change_) {
            lit_et_repose();
        } else if (relectures_ < relectures_max) {
            ++relectures_;
            a_relire_ = true;
        }
    });
}

void BureauQt::lit_et_repose() {
    if (repos_.isActive()) return; // read at the settle's end
    repos_.start();
    lit_si_besoin();
}

void BureauQt::previent_code_page(const QString& caracteres) {
    const QString message =
        QStringLiteral("Le texte copié n'a pas été pris : Windows ne peut pas enregistrer "
                       "les caractères « %1 » dans le codage des fichiers (sa page de code). "
                       "Il reste tel quel dans le presse-papier.")
            .arg(caracteres);
    // Told once for each such text, in one box that the next one updates:
    // the watcher goes on meanwhile.
    if (!avis_code_page_) {
        avis_code_page_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Glanette"), message,
                                          QMessageBox::Ok, fenetre_);
        avis_code_page_->setAttribute(Qt::WA_DeleteOnClose);
        avis_code_page_->open();
    } else {
        avis_code_page_->setText(message);
    }
}

void BureauQt::lit_si_besoin() {
    if (en_lecture_ || !change_) return;
    change_ = false;
    // Our own text need not travel through the server and back. The route
    // says "ours" only while the clipboard serves the very text
    // met_presse_papier() gave it: a box's Copy or Cut, a line edit's copy
    // go through Qt's clipboard too, on the same connection, and are read
    // back like another program's text, as the clipboard holds them.
    if (route_->possede()) {
        recoit(Lecture{{}, false, true});
        return;
    }
    en_lecture_ = true;
    route_->demande_lecture();
}

void BureauQt::recoit(Lecture l) {
    en_lecture_ = false;
    relectures_ = 0;
    a_relire_ = false;
    // Our own text (a "PP") is taken at the next tick of the watcher's
    // timer, not at once: the program that pastes it meanwhile gets it from
    // us without the cumul's write in its way. Another program's text
    // brings a tick at once, which takes the texts in their order.
    const bool notre = l.nous;
    lectures_.push_back({std::move(l), notre ? mis_ : nullptr});
    if (!dans_avant_top_ && !notre) emit top_demande();
    if (change_) lit_et_repose();
}

bool BureauQt::avant_top() {
    // Without change notifications, every tick reads the clipboard.
    if (!route_->signale_changements()) change_ = true;
    const bool relecture = lectures_.empty() && !change_ && a_relire_ && !en_lecture_;
    if (relecture) {
        a_relire_ = false;
        change_ = true;
    }
    if (lectures_.empty() && change_) {
        repos_.stop();
        dans_avant_top_ = true;
        lit_si_besoin();
        dans_avant_top_ = false;
    }
    // A read asked again does not hold the tick up: an owner that never
    // answers must not stop the watcher. Its text brings its own tick.
    if (relecture) return true;
    // Our own text waits while a program is still taking it from us (a
    // "PP" pasted elsewhere), a few ticks at most: its write into the cumul
    // would slow that transfer. A text copied meanwhile brings the tick,
    // which takes both in their order.
    if (lectures_.size() == 1 && lectures_.front().lecture.nous && route_->envoie_encore() &&
        reports_ < reports_max) {
        ++reports_;
        return false;
    }
    reports_ = 0;
    return !lectures_.empty() || !en_lecture_;
}

std::shared_ptr<const std::string> BureauQt::lit_presse_papier() {
    // Only texts read since the last call: an unchanged clipboard is known
    // to the watcher already (presse_papier_inchange).
    if (lectures_.empty()) return nullptr;
    Lu lu = std::move(lectures_.front());
    lectures_.pop_front();
    Lecture& l = lu.lecture;
    secret_ = l.secret;
    connu_ = !secret_;
    if (secret_) return nullptr; // never taken, not even as an empty text
    // Our own text comes back as we put it, whatever its bytes. A route that
    // reads each change itself tells which reads were ours: the texts of
    // other programs read before may still wait their turn here.
    if (lu.notre) return lu.notre;
    const bool notre = !route_->lit_chaque_changement() && route_->possede();
    if (notre || (relu_ && texte::normalise_sauts(l.texte) == *relu_)) return mis_;
    // Another text took the place of ours, which can only come back by
    // another met_presse_papier(): a table or a cumul put there is let go.
    if (!route_->possede()) {
        mis_ = std::make_shared<const std::string>();
        relu_.reset();
    }
    auto lu_texte = std::make_shared<const std::string>(std::move(l.texte));
    if (l.sauts_normaux) normal_ = lu_texte;
    return lu_texte;
}

bool BureauQt::sauts_normaux_connus(const std::string& t) const {
    return normal_.lock().get() == &t;
}

bool BureauQt::presse_papier_inchange() {
    return lectures_.empty() && !en_lecture_ && !change_ && (connu_ || secret_);
}

void BureauQt::relire() {
    change_ = true;
    connu_ = false;
}

void BureauQt::met_presse_papier(std::string texte) {
    // The clipboard serves the text as the system's encoding decodes it.
    // Well-formed UTF-8 decodes and encodes back to itself (but for a
    // leading byte-order mark, which the decoder drops): only other bytes
    // need the round trip through Qt to learn what will be served.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
#ifndef _WIN32
    // A cumul or a table: UTF-8 with CR LF breaks. The route serves the very
    // text kept to know it when it reads back, its breaks made LF piece by
    // piece as readers take it: no converted copy of a large text is made
    // before the clipboard is ours.
    if (texte::utf8 && texte::sauts_normaux(texte) && texte::utf8_bien_forme(texte) &&
        !texte.starts_with(bom)) {
        // A large one is kept by a file while it is there (util::Adossement).
        auto mis = util::partage_adosse(std::make_shared<const std::string>(std::move(texte)));
        if (!route_->met_texte_crlf(mis)) throw core::Erreur(core::message_presse_papier);
        normal_ = mis;
        mis_ = std::move(mis);
        relu_.reset();
        return;
    }
#endif
    // The breaks are changed on the bytes, in one pass: QString::replace on
    // a whole text is quadratic (Qt 6.4; 50 MB took 14 s).
#ifdef _WIN32
    std::string octets = texte;
#else
    // Other programs on Linux expect LF line breaks.
    std::string octets = texte::crlf_en_lf(texte);
#endif
    const bool tel_quel = texte::utf8 && texte::utf8_bien_forme(octets) && !octets.starts_with(bom);
    if (!tel_quel) {
        const QByteArray b =
            QString::fromLocal8Bit(octets.data(), static_cast<qsizetype>(octets.size()))
                .toLocal8Bit();
        octets.assign(b.constData(), static_cast<std::size_t>(b.size()));
    }
    // Read back, the text has CR LF again; only a text that the system's
    // encoding cannot hold, or one with a lone CR before a CR LF, comes back
    // with other bytes. A cumul has CR LF breaks already: it comes back as it
    // is, known without a copy.
    std::optional<std::string> relu;
    if (!tel_quel || !texte::sauts_normaux(texte)) {
        std::string r = texte::normalise_sauts(std::string_view(octets));
        if (r != texte::normalise_sauts(std::string_view(texte))) relu = std::move(r);
    }
    if (!route_->met_texte(std::move(octets))) throw core::Erreur(core::message_presse_papier);
    mis_ = util::partage_adosse(std::make_shared<const std::string>(std::move(texte)));
    relu_ = std::move(relu);
}

void BureauQt::vide_presse_papier() {
    if (!route_->vide()) throw core::Erreur(core::message_presse_papier);
    mis_ = std::make_shared<const std::string>();
    relu_.reset();
}

void BureauQt::bip() {
    QApplication::beep();
}

void BureauQt::erreur(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Glanette"), en_qt(message),
                    QMessageBox::Ok, fenetre_);
    // The watcher's box comes unasked, often while the user types: a key
    // already on its way (the Enter that ends a file name) would close it
    // before it is ever seen, and a failure is shown only once. Its button
    // answers after a moment.
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setEnabled(false);
    QTimer::singleShot(700, ok, [ok] { ok->setEnabled(true); });
    box.exec();
}

void BureauQt::notice(const std::string& message) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Glanette"), en_qt(message),
                    QMessageBox::Ok, fenetre_);
    box.exec();
}

bool BureauQt::confirmation(const std::string& question) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), en_qt(question),
                    QMessageBox::NoButton, fenetre_);
    QPushButton* oui = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton* non = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    box.setDefaultButton(oui);
    box.setEscapeButton(non);
    box.exec();
    return box.clickedButton() == oui;
}

std::optional<std::size_t> BureauQt::choix(const std::string& question,
                                           const std::vector<std::string>& reponses) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Glanette"), en_qt(question),
                    QMessageBox::NoButton, fenetre_);
    // No answer is a way out: without a Cancel button, Escape and the
    // title bar's close do nothing, and the user picks one of the answers.
    std::vector<QPushButton*> boutons;
    for (const std::string& r : reponses)
        boutons.push_back(box.addButton(en_qt(r), boutons.empty() ? QMessageBox::AcceptRole
                                                                  : QMessageBox::ActionRole));
    if (!boutons.empty()) box.setDefaultButton(boutons.front());
    box.exec();
    for (std::size_t i = 0; i < boutons.size(); ++i)
        if (box.clickedButton() == boutons[i]) return i;
    return std::nullopt;
}

std::optional<std::string> BureauQt::choisit_dossier(const std::string& invite) {
    const QString d = QFileDialog::getExistingDirectory(fenetre_, en_qt(invite), QString(),
                                                        QFileDialog::ShowDirsOnly);
    if (d.isEmpty()) return std::nullopt;
    return en_octets(QDir::toNativeSeparators(d));
}

std::optional<std::string> BureauQt::enregistrer_sous(const core::ReglageEnregistrement& r) {
    QFileDialog& dlg = *dialogue_;
    if (r.titre) dlg.setWindowTitle(en_qt(*r.titre));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setDefaultSuffix(en_qt(r.extension));
    // One entry named after the filter, with no pattern of its own.
    dlg.setNameFilter(en_qt(r.filtre) + QStringLiteral(" (*)"));
    dlg.setDirectory(en_qt(r.dossier));
    dlg.selectFile(en_qt(r.nom_propose));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return en_octets(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()));
}

void BureauQt::rappelle(std::chrono::milliseconds delai) {
    QTimer::singleShot(delai, this, [this] { emit top_demande(); });
}

char BureauQt::separateur_decimal() {
    // Read at each call, so a change of the regional settings is followed.
    return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
}

core::DateHeure BureauQt::maintenant() {
    const QDateTime t = QDateTime::currentDateTime();
    return {t.date().year(), t.date().month(),  t.date().day(),
            t.time().hour(), t.time().minute(), t.time().second()};
}

std::unique_ptr<BureauFenetre> cree_bureau_qt(QWidget* fenetre,
                                              QFileDialog* dialogue_enregistrement) {
    return std::make_unique<BureauQt>(fenetre, dialogue_enregistrement);
}
