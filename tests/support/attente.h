// Waiting for a condition while the event loop runs, in the tests of the
// routes that answer through it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Waits, serving the event loop, until the condition holds; generous, as it
// only bounds a hang.
inline bool attend(const std::function<bool()>& condition, int ms = 60'000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}
