// What the box's tests share: the lines the box should show, the gestures
// of a user (keys, typing, clicks) and probe-like texts.
#pragma once

#include "boite_texte.h"
#include "clavier.h"
#include "texte.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace outils {

// The box's bytes for a text written here in UTF-8: the same bytes where the
// users' texts are UTF-8; on Windows the ANSI code page's, one byte a
// character (é is 0xE9 in Windows-1252).
inline std::string octets(std::string_view u8) {
    if constexpr (texte::utf8) return std::string(u8);
    const QByteArray b =
        QString::fromUtf8(u8.data(), static_cast<qsizetype>(u8.size())).toLocal8Bit();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// The lines as the box should show them: cut at LF, a CR before it dropped.
inline std::vector<std::string> lignes_attendues(std::string_view t) {
    std::vector<std::string> l(1);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\n')
            l.emplace_back();
        else if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n'))
            l.back() += t[i];
    }
    return l;
}

inline std::vector<std::string> lignes(const BoiteTexte& b) {
    std::vector<std::string> l;
    for (std::size_t n = 0; n < b.nb_lignes(); ++n)
        l.emplace_back(b.ligne(n));
    return l;
}

// The bytes and the index agree with each other.
inline void verifie(const BoiteTexte& b, std::string_view attendu) {
    EXPECT_EQ(b.texte(), attendu);
    EXPECT_EQ(lignes(b), lignes_attendues(attendu));
}

inline void clic(QWidget* w, QPoint p, Qt::KeyboardModifiers m = {}) {
    QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                  m);
    QApplication::sendEvent(w, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, {}, m);
    QApplication::sendEvent(w, &r);
}

inline std::string lignes_de_sonde(std::size_t taille) {
    std::string bloc;
    for (int i = 0; i < 60; ++i)
        bloc += "2021-03-04 10:" + std::to_string(i) + ":00\t1.52\t3.10\t12.4\r\n";
    std::string t;
    t.reserve(taille + bloc.size());
    while (t.size() < taille)
        t += bloc;
    return t;
}

// Each case: the text, caret and anchor, what the user does, the bytes after.
struct Edition {
    const char* nom;
    std::string avant;
    std::size_t curseur, ancre;
    std::function<void(BoiteTexte&)> geste;
    std::string apres;
};

inline void tape(BoiteTexte& b, const char* s) {
    tape_au_clavier(&b, QString::fromUtf8(s));
}
inline auto touche(Qt::Key k, Qt::KeyboardModifiers m = {}) {
    return [k, m](BoiteTexte& b) { QTest::keyClick(&b, k, m); };
}
inline auto puis(std::function<void(BoiteTexte&)> a, std::function<void(BoiteTexte&)> c) {
    return [a, c](BoiteTexte& b) {
        a(b);
        c(b);
    };
}
inline auto texte_tape(const char* s) {
    return [s](BoiteTexte& b) { tape(b, s); };
}

} // namespace outils

using namespace outils;
