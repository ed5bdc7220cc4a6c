#include "bureau_qt.h"

#include "erreur.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

QString en_qt(const std::string& t) {
    return QString::fromLocal8Bit(t.data(), static_cast<qsizetype>(t.size()));
}

std::string en_octets(const QString& s) {
    const QByteArray b = s.toLocal8Bit();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::optional<std::string> BureauQt::lit_presse_papier() {
    const QMimeData* donnees = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!donnees) return std::nullopt;
    if (!donnees->hasText()) return std::string();
    return en_octets(donnees->text());
}

void BureauQt::met_presse_papier(const std::string& texte) {
    QString s = en_qt(texte);
#ifndef _WIN32
    // Other programs on Linux expect LF line breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    QGuiApplication::clipboard()->setText(s, QClipboard::Clipboard);
}

void BureauQt::vide_presse_papier() {
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void BureauQt::bip() {
    QApplication::beep();
}

void BureauQt::erreur(const std::string& message) {
    QMessageBox::critical(fenetre_, QStringLiteral("Glanette"), en_qt(message));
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

char BureauQt::separateur_decimal() {
    // Read at each call, so a change of the regional settings is followed.
    return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
}

core::DateHeure BureauQt::maintenant() {
    const QDateTime t = QDateTime::currentDateTime();
    return {t.date().year(), t.date().month(),  t.date().day(),
            t.time().hour(), t.time().minute(), t.time().second()};
}
