#include "instance_unique.h"
#include "tform1.h"

#include <QApplication>
#include <QFileInfo>
#include <clocale>
#include <cstdlib>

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

} // namespace

int main(int argc, char* argv[]) {
    prefere_xwayland();
    QApplication app(argc, argv);
    // QApplication takes the user's locale for the C library too; numbers
    // must keep the C rules (the user's decimal separator comes from QLocale).
    std::setlocale(LC_NUMERIC, "C");
    if (!prend_instance_unique(QFileInfo(QCoreApplication::applicationFilePath()).fileName()))
        return EXIT_SUCCESS;
    QApplication::setApplicationName(QStringLiteral("Glanette"));

    TForm1 fenetre;
    fenetre.FormCreate();
    fenetre.show();
    return QApplication::exec();
}
