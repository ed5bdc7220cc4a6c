#include "bureau_qt.h"
#include "instance_unique.h"
#include "tform1.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Without focus a Wayland client cannot read the clipboard, and this window
// sits unfocused beside the probe's software: prefer XWayland when offered.
void prefere_xwayland() {
#ifdef Q_OS_LINUX
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (wayland && qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
}

const char* const sans_affichage =
    "Glanette a besoin d'une session graphique : ni DISPLAY ni WAYLAND_DISPLAY n'est défini.\n";
const char* const affichage_injoignable =
    "Glanette a besoin d'une session graphique : l'affichage ne peut pas être ouvert.\n";

// Qt's own answer to a missing display is a paragraph about platform
// plugins and an abort with a core dump.
bool affichage_present() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString plateforme = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool bureau = plateforme.isEmpty() || plateforme.startsWith(QStringLiteral("xcb")) ||
                        plateforme.startsWith(QStringLiteral("wayland"));
    return !bureau || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// A display named but out of reach (a closed X server, a lost forwarding)
// makes Qt stop while the application is being created: the same line then.
QtMessageHandler gestionnaire_qt = nullptr;
void plateforme_introuvable(QtMsgType type, const QMessageLogContext& contexte,
                            const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(affichage_injoignable, stderr);
        std::_Exit(EXIT_FAILURE);
    }
    gestionnaire_qt(type, contexte, message);
}

// Qt's own texts (the buttons of a question box, the folder browser, a text
// field's menu) in the user's language; in French, the program's own, when
// Qt has no translation for it (a C locale, for one).
void traduit_qt(QApplication& app) {
    static QTranslator qt;
    const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qt.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"), dossier) ||
        qt.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"), dossier))
        app.installTranslator(&qt);
}

// glibc serves blocks below a threshold from its heaps, and raises that
// threshold (up to 32 MB) each time a larger block is freed: after a table
// is built, the room of its grown and freed lists stayed in the heaps, some
// 30 MB at a 100 MB cumul, on top of what the texts hold. A fixed threshold
// gives every block of 8 MB or more pages of its own, returned as soon as it
// is freed, and the texts large enough to be backed by a file
// (util::Adossement) buffers of their own. Lower, the line indexes of a
// large copy came in fresh pages each time, whose first writes held the
// window 20 ms more. (Windows' heap already returns its large blocks.)
void rend_les_grands_blocs() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    if (!affichage_present()) {
        std::fputs(sans_affichage, stderr);
        return EXIT_FAILURE;
    }
    rend_les_grands_blocs();
    prefere_xwayland();
    gestionnaire_qt = qInstallMessageHandler(plateforme_introuvable);
    QApplication app(argc, argv);
    qInstallMessageHandler(gestionnaire_qt);
    // QApplication takes the user's locale for the C library too; numbers
    // must keep the C rules (the user's decimal separator comes from QLocale).
    std::setlocale(LC_NUMERIC, "C");
    traduit_qt(app);
    const Instance instance =
        prend_instance_unique(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (instance.etat == Instance::deja_lancee) return EXIT_SUCCESS;
    // Ending in silence here would look like a program that never starts.
    if (instance.etat == Instance::impossible) {
        std::fputs(qPrintable(instance.raison + QLatin1Char('\n')), stderr);
        QMessageBox::critical(nullptr, QStringLiteral("Glanette"), instance.raison);
        return EXIT_FAILURE;
    }
    QApplication::setApplicationName(QStringLiteral("Glanette"));
    QApplication::setDesktopFileName(QStringLiteral("glanette"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/glanette.png")));

    TForm1 fenetre(cree_bureau_qt);
    fenetre.FormCreate();
    fenetre.show();
    return QApplication::exec();
}
