#include "instance_unique.h"

#ifdef _WIN32
#include <windows.h>

bool prend_instance_unique(const QString& nom_executable) {
    SetLastError(0);
    // Never closed: the system releases it when the process ends.
    CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(nom_executable.utf16()));
    const DWORD e = GetLastError();
    return e != ERROR_ALREADY_EXISTS && e != ERROR_ACCESS_DENIED;
}

#else
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

bool prend_instance_unique(const QString& nom_executable) {
    QString dossier = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dossier.isEmpty()) dossier = QDir::tempPath();
    // Held until the process ends; the system drops the lock even after a
    // kill, and QLockFile then takes it over from the dead holder.
    static QLockFile verrou(dossier + QStringLiteral("/") + nom_executable +
                            QStringLiteral(".instance.lock"));
    verrou.setStaleLockTime(0);
    return verrou.tryLock(0);
}
#endif
