// An Xvfb display of our own for the life of the object, started before the
// application so that Qt connects to it; DISPLAY names it.
#pragma once

#include <QByteArray>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class ServeurX {
public:
    ServeurX() {
        int tube[2];
        if (::pipe(tube) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(tube[0]);
            const int nul = ::open("/dev/null", O_WRONLY);
            if (nul >= 0) ::dup2(nul, 2);
            const std::string fd = std::to_string(tube[1]);
            // -noreset: the server stays up when its last client leaves.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(tube[1]);
        std::string numero;
        char c;
        while (pid_ > 0 && ::read(tube[0], &c, 1) == 1 && c != '\n')
            numero += c;
        ::close(tube[0]);
        if (!numero.empty()) {
            ::setenv("DISPLAY", (":" + numero).c_str(), 1);
            pret_ = true;
        }
    }
    ~ServeurX() {
        if (pid_ > 0) {
            // SIGTERM lets Xvfb remove its lock and socket.
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ServeurX(const ServeurX&) = delete;
    ServeurX& operator=(const ServeurX&) = delete;

    bool pret() const { return pret_; }

private:
    pid_t pid_ = -1;
    bool pret_ = false;
};

// A test program's main on an Xvfb of its own, through Qt's xcb platform:
// `Application` (QGuiApplication or QApplication) exists before any test.
template <class Application> int tests_sous_xvfb(int argc, char** argv) {
    ServeurX serveur;
    if (!serveur.pret()) {
        std::fprintf(stderr, "Xvfb ne démarre pas\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    Application app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
