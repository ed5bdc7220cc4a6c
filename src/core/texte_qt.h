// The program's bytes and Qt's strings meet here: at the clipboard, on
// screen and in the paths that Qt hands over.
#pragma once

#include <QString>
#include <string>

QString en_qt(const std::string& t);
std::string en_octets(const QString& s);
