// Big texts read through the X11 reader under an Xvfb of its own, each next
// to `xclip -o` reading the same text from the same owner (the floor of the
// protocol) and, up to 20 MB, Qt's own read; then the CPU the reader takes
// while nothing happens.
#include "presse_papier_x11.h"
#include "serveur_x.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double cpu_s() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void attend_ms(int ms) {
    QEventLoop boucle;
    QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
    boucle.exec();
}

bool copie(PressePapier& pp, const std::string& texte) {
    QSignalSpy changement(&pp, &PressePapier::changement);
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    xclip.write(texte.data(), static_cast<qint64>(texte.size()));
    xclip.closeWriteChannel();
    xclip.waitForFinished(120000);
    return changement.wait(10000) || !changement.isEmpty();
}

// Milliseconds for one read through the reader; -1 when it failed.
double lit(PressePapier& pp, size_t attendu) {
    QEventLoop boucle;
    bool bon = false;
    QObject::connect(&pp, &PressePapier::lu, &boucle, [&] {
        bon = pp.prend_lecture()->texte.size() == attendu;
        boucle.quit();
    });
    QObject::connect(&pp, &PressePapier::illisible, &boucle, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    pp.demande_lecture();
    boucle.exec();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    QObject::disconnect(&pp, nullptr, &boucle, nullptr);
    return bon ? ms : -1;
}

double xclip_o() {
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    xclip.start("xclip", {"-selection", "clipboard", "-o"});
    xclip.waitForFinished(120000);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double qt_text(size_t attendu) {
    QElapsedTimer t;
    t.start();
    const QString s = QGuiApplication::clipboard()->text();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    return s.toUtf8().size() == static_cast<qsizetype>(attendu) ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    ServeurX serveur;
    if (!serveur.pret()) return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    char runtime[] = "/tmp/glanette-bench-XXXXXX";
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && mkdtemp(runtime))
        qputenv("XDG_RUNTIME_DIR", runtime);
    QApplication app(argc, argv);
    auto pp = cree_presse_papier_x11(nullptr);
    if (!pp) return 1;

    std::printf("%8s %12s %12s %12s\n", "Mo", "lecteur ms", "xclip -o ms", "Qt text ms");
    for (int mo : {1, 20, 100}) {
        std::string texte;
        texte.reserve(static_cast<size_t>(mo) << 20);
        for (int i = 0; texte.size() < (static_cast<size_t>(mo) << 20); ++i)
            texte += "ligne " + std::to_string(i) + "\t12,5 é\r\n";
        if (!copie(*pp, texte)) return 1;
        double meilleur = 1e9;
        for (int essai = 0; essai < 3; ++essai) {
            const double ms = lit(*pp, texte.size());
            if (ms < 0) return 1;
            meilleur = std::min(meilleur, ms);
        }
        const double plancher = xclip_o();
        const double qt = mo <= 20 ? qt_text(texte.size()) : -1;
        std::printf("%8d %12.1f %12.1f %12.1f\n", mo, meilleur, plancher, qt);
    }

    // Nothing happens for 10 s: the process (window thread and reader)
    // should take no CPU.
    const double avant = cpu_s();
    attend_ms(10000);
    std::printf("CPU au repos: %.1f ms sur 10 s\n", (cpu_s() - avant) * 1e3);
    return 0;
}
