// The desktop as the window drives it: the core's desktop, plus the pace of
// the clipboard's reads, which the window's timer asks for and each read
// answers with a tick of its own.
#pragma once

#include "bureau.h"

#include <QObject>
#include <cstddef>
#include <memory>

class QFileDialog;
class QWidget;

class BureauFenetre : public QObject, public core::Bureau {
    Q_OBJECT
public:
    using QObject::QObject;

    // At the timer's tick: true when the watcher's tick can run now; false
    // when a read was asked for, whose answer brings the tick.
    virtual bool avant_top() = 0;
    // Texts read and not yet given to the watcher.
    virtual std::size_t lectures_en_attente() const = 0;
    // The clipboard is read again at the next tick, changed or not.
    virtual void relire() = 0;

signals:
    // A text was read: the watcher's tick should run now.
    void top_demande();
};

// Makes the window's desktop once its controls exist: its boxes open over
// the window, and the save dialog keeps its settings from one use to the next.
using FabriqueBureau = std::unique_ptr<BureauFenetre> (*)(QWidget* fenetre,
                                                          QFileDialog* dialogue_enregistrement);
