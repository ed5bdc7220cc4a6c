#include "texte_qt.h"

#include <QByteArray>

QString en_qt(const std::string& t) {
    return QString::fromLocal8Bit(t.data(), static_cast<qsizetype>(t.size()));
}

std::string en_octets(const QString& s) {
    const QByteArray b = s.toLocal8Bit();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
