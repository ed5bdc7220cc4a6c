// Fonts of the window: "MS Sans Serif" where it exists, else the nearest
// sans-serif at the same pixel height.
#pragma once

#include <QFont>

class QAbstractButton;

QFont police(int px, bool gras = false);

// Sets a button's caption; a font wider than "MS Sans Serif" is narrowed so
// that the caption fits the button's fixed width.
void legende(QAbstractButton* b, const QString& texte);
