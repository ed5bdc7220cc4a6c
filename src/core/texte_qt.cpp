#include "texte_qt.h"

#include <QByteArray>

// On Windows the program's own texts (its messages, the names and the paths
// it holds) are UTF-8, as its source is, and the ANSI code page is left to
// the users' texts, which the boxes and the clipboard routes decode
// themselves. On Linux both are the system's encoding, UTF-8.
QString en_qt(const std::string& t) {
#ifdef _WIN32
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
#else
    return QString::fromLocal8Bit(t.data(), static_cast<qsizetype>(t.size()));
#endif
}

std::string en_octets(const QString& s) {
#ifdef _WIN32
    const QByteArray b = s.toUtf8();
#else
    const QByteArray b = s.toLocal8Bit();
#endif
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
