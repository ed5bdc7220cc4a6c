/*
 * Takes, moves and gives back one exclusive system lock on an open file, with one body for Windows
 * and one for other systems. prend() gives back what the object held, opens the file, tries the
 * lock, and keeps the handle only once the lock is granted. The destructor and the move assignment
 * both go through rend(), so a handle is closed by the one object that holds it.
 */
#include "verrou.h"

#include "fichiers.h"

#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace core {

Verrou::~Verrou() {
    rend();
}

Verrou::Verrou(Verrou&& autre) noexcept {
    *this = std::move(autre);
}

Verrou& Verrou::operator=(Verrou&& autre) noexcept {
    // Without this test, a move onto itself would give back the lock it is meant to keep.
    if (this == &autre) return *this;
    rend();
    // The source is left free and without a handle, so its destructor closes nothing.
    etat_ = std::exchange(autre.etat_, libre);
    erreur_ = std::exchange(autre.erreur_, 0);
#ifdef _WIN32
    poignee_ = std::exchange(autre.poignee_, nullptr);
#else
    fd_ = std::exchange(autre.fd_, -1);
#endif
    return *this;
}

// The handle is forgotten, not closed: a later rend() or the destructor finds nothing to close,
// and the lock outlives the object.
void Verrou::garde_jusqua_la_fin() {
#ifdef _WIN32
    poignee_ = nullptr;
#else
    fd_ = -1;
#endif
}

#ifdef _WIN32

Verrou::Etat Verrou::prend(const std::string& fichier) {
    rend();
    const NomQt nom(fichier);
    if (nom.qt().isEmpty()) {
        erreur_ = ERROR_INVALID_NAME;
        return etat_ = impossible;
    }
    const auto* chemin = reinterpret_cast<LPCWSTR>(nom.qt().utf16());
    // Other takers must be able to open a held file, or they would fail here and report impossible
    // instead of tenu_ailleurs.
    const DWORD partage = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(chemin, GENERIC_READ | GENERIC_WRITE, partage, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN, nullptr);
    // A file that may be read but not written locks as well.
    if (h == INVALID_HANDLE_VALUE)
        h = CreateFileW(chemin, GENERIC_READ, partage, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        erreur_ = static_cast<int>(GetLastError());
        return etat_ = impossible;
    }
    // One byte far past the end: the id written at the start stays readable.
    OVERLAPPED o{};
    o.Offset = 0xFFFFFFFF;
    o.OffsetHigh = 0x7FFFFFFF;
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
        // Read before CloseHandle, which may change the last error.
        const DWORD e = GetLastError();
        CloseHandle(h);
        if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) return etat_ = tenu_ailleurs;
        erreur_ = static_cast<int>(e);
        return etat_ = impossible;
    }
    poignee_ = h;
    const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
    DWORD ecrit = 0;
    if (SetFilePointer(h, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(h))
        WriteFile(h, pid.data(), static_cast<DWORD>(pid.size()), &ecrit, nullptr);
    return etat_ = pris;
}

void Verrou::rend() {
    // Closing the handle drops the lock.
    if (poignee_) CloseHandle(static_cast<HANDLE>(poignee_));
    poignee_ = nullptr;
    etat_ = libre;
}

#else

Verrou::Etat Verrou::prend(const std::string& fichier) {
    rend();
    // c_str() ends at the first null byte, so a name holding one would open and lock another file.
    if (fichier.empty() || fichier.find('\0') != std::string::npos) {
        erreur_ = ENOENT;
        return etat_ = impossible;
    }
    int fd = ::open(fichier.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A file that may be read but not written locks as well.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(fichier.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        erreur_ = errno;
        return etat_ = impossible;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return etat_ = tenu_ailleurs;
        erreur_ = e;
        return etat_ = impossible;
    }
    fd_ = fd;
    const std::string pid = std::to_string(::getpid()) + '\n';
    // Emptied only under the lock, so a refused taker leaves the holder's id alone; a short id
    // also leaves no digits of a longer one. On a descriptor opened read-only this fails, and the
    // lock is kept without an id.
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t ecrit = ::write(fd, pid.data(), pid.size());
        static_cast<void>(ecrit);
    }
    return etat_ = pris;
}

void Verrou::rend() {
    // Closing the file drops the lock.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    etat_ = libre;
}

#endif

} // namespace core
