#include "instance_unique.h"

#ifdef _WIN32
#include <windows.h>

Instance prend_instance_unique(const QString& nom_executable) {
    // Windows takes GLANETTE.EXE and glanette.exe for one file: one name,
    // whatever the letter case, in the session's own namespace.
    const QString nom = QStringLiteral("Glanette.instance.") + nom_executable.toCaseFolded();
    SetLastError(0);
    // Never closed: the system releases it when the process ends.
    const HANDLE h = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(nom.utf16()));
    const DWORD e = GetLastError();
    // Access denied: the mutex exists, made by another user's session.
    if (e == ERROR_ALREADY_EXISTS || e == ERROR_ACCESS_DENIED) return {Instance::deja_lancee, {}};
    if (!h)
        return {Instance::impossible,
                QStringLiteral("Glanette ne peut pas démarrer : impossible de créer le verrou "
                               "%1 (erreur %2).")
                    .arg(nom_executable)
                    .arg(static_cast<unsigned long>(e))};
    return {Instance::prise, {}};
}

#else
#include "verrou.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

Instance impossible(const QByteArray& fichier, int e) {
    return {
        Instance::impossible,
        QStringLiteral("Glanette ne peut pas démarrer : impossible de prendre le verrou %1 (%2).")
            .arg(QFile::decodeName(fichier), QString::fromLocal8Bit(std::strerror(e)))};
}

// The folder the session names. Where that folder is unusable Qt quietly
// takes /tmp/runtime-<user> instead, and two starts that saw the folder
// differently would lock two files and both run: such a start says so.
QByteArray dossier_execution() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty()) return xdg;
    QString d = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (d.isEmpty()) d = QDir::tempPath();
    return QFile::encodeName(d);
}

} // namespace

Instance prend_verrou(const QByteArray& fichier) {
    // An flock rather than QLockFile's process id written in the file: a
    // dead holder never keeps a start out (verrou.h).
    core::Verrou verrou;
    switch (verrou.prend(fichier.toStdString())) {
    case core::Verrou::pris:
        // Held until the process ends: giving it back would let a second
        // instance start.
        verrou.garde_jusqua_la_fin();
        return {Instance::prise, {}};
    case core::Verrou::tenu_ailleurs:
        return {Instance::deja_lancee, {}};
    default:
        return impossible(fichier, verrou.erreur());
    }
}

Instance prend_instance_unique(const QString& nom_executable) {
    const QByteArray dossier = dossier_execution();
    // Private to the user, as Qt would make it, when the session has not yet.
    if (::mkdir(dossier.constData(), 0700) != 0 && errno != EEXIST)
        return impossible(dossier, errno);
    return prend_verrou(dossier + '/' + QFile::encodeName(nom_executable) + ".instance.lock");
}
#endif
