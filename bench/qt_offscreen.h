// Benchmarks that need widgets share one application on the offscreen
// platform.
#pragma once

#include <QApplication>
#include <clocale>

inline QApplication& application_hors_ecran() {
    static int argc = 1;
    static char nom[] = "bench_glanette";
    static char* argv[] = {nom, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return app;
}
