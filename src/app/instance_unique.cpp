#include "instance_unique.h"

#ifdef _WIN32
#include <windows.h>

Instance prend_instance_unique(const QString& nom_executable) {
    SetLastError(0);
    // Never closed: the system releases it when the process ends.
    const HANDLE h =
        CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(nom_executable.utf16()));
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
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // An flock rather than QLockFile's process id written in the file: the
    // system drops the lock when its holder ends, however it ends, so what a
    // dead holder left in the file (nothing at all after a kill during its
    // first write, or the id of a process long gone) never keeps a start
    // out. The file is never removed: a start could otherwise lock a new
    // file while a running instance still holds the old one.
    const int fd = ::open(fichier.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return impossible(fichier, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return {Instance::deja_lancee, {}};
        return impossible(fichier, e);
    }
    // The holder's id, for whoever looks; the lock does not depend on it,
    // so a full folder that refuses it changes nothing.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t ecrit = ::write(fd, pid.constData(), static_cast<std::size_t>(pid.size()));
        static_cast<void>(ecrit);
    }
    // Left open until the process ends: closing it would drop the lock.
    return {Instance::prise, {}};
}

Instance prend_instance_unique(const QString& nom_executable) {
    const QByteArray dossier = dossier_execution();
    // Private to the user, as Qt would make it, when the session has not yet.
    if (::mkdir(dossier.constData(), 0700) != 0 && errno != EEXIST)
        return impossible(dossier, errno);
    return prend_verrou(dossier + '/' + QFile::encodeName(nom_executable) + ".instance.lock");
}
#endif
