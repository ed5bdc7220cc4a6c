// The program's bytes and Qt's strings meet here: on screen and in the paths
// that Qt hands over. The program's own texts and the paths are UTF-8 on
// Windows and the system's bytes on Linux; the users' texts (the clipboard,
// the cumul, the table) are decoded where they are shown, in the system's
// 8-bit encoding (the ANSI code page on Windows).
#pragma once

#include <QString>
#include <string>

QString en_qt(const std::string& t);
std::string en_octets(const QString& s);
