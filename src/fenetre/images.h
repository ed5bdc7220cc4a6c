// The pictures the window draws itself.
#pragma once

#include <QIcon>
#include <QPixmap>

// Right arrow of the "process now" button, with its grey disabled form.
QIcon image_fleche_droite();

// A small line chart, for the button that opens the table's chart.
QIcon image_graphique();

// The 90 × 40 logo.
QPixmap image_logo();
