// What the box's files share beyond the class itself.
#pragma once

#include "texte.h"

#include <QByteArray>
#include <QString>
#include <string>

namespace boite {

// Bytes as the box holds them: every line break is CR LF.
inline std::string octets_saisis(const QString& s) {
    const QByteArray b = s.toLocal8Bit();
    return texte::normalise_sauts(
        std::string_view(b.constData(), static_cast<std::size_t>(b.size())));
}

// Bytes as other programs take them: LF breaks, decoded once.
inline QString texte_exporte(std::string_view octets) {
    // Other programs expect the platform's break; Qt adds the CR on Windows.
    // The breaks are changed on the bytes, in one pass, and the text is
    // decoded once: QString::replace on a whole text is quadratic (Qt 6.4).
    // CR and LF are never part of a multi-byte character, so the text
    // decoded is the one the bytes gave with their CR LF changed in Qt.
    const std::string lf = texte::crlf_en_lf(octets);
    return QString::fromLocal8Bit(lf.data(), static_cast<qsizetype>(lf.size()));
}

// Makes QAccessible ask the box's own interface for every box; once.
void installe_accessibilite();

} // namespace boite
