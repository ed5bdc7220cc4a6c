// A text editor in which the user opened the cumul file, saving it again
// and again while copies arrive, for tests:
//   editeur en_place FICHIER DERNIERE PERIODE_MS PAUSE_MS
//       empties the file, waits PAUSE_MS, then writes its text into it, as
//       nano and many Windows editors save;
//   editeur renomme FICHIER DERNIERE PERIODE_MS
//       writes its text to a file beside it and renames that over it.
// It reloads the file before each save, as editors do when the file
// changes on disk, and saves it with one line of its own more, numbered by
// the save: whatever another program did to the file stays in it, good or
// bad. It saves every PERIODE_MS until SIGTERM, ends the save under way,
// writes the text of its last save to DERNIERE, and exits. It prints
// nothing unless it cannot work.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t arret = 0;

[[noreturn]] void meurt(const char* quoi) {
    std::fprintf(stderr, "editeur: %s: %s\n", quoi, std::strerror(errno));
    std::exit(2);
}

std::string lit(const char* chemin) {
    const int fd = ::open(chemin, O_RDONLY);
    if (fd < 0) meurt("lecture");
    std::string t;
    char tampon[65536];
    ssize_t n;
    while ((n = ::read(fd, tampon, sizeof tampon)) > 0)
        t.append(tampon, static_cast<std::size_t>(n));
    ::close(fd);
    return t;
}

void ecrit_tout(int fd, const std::string& t) {
    std::size_t fait = 0;
    while (fait < t.size()) {
        const ssize_t n = ::write(fd, t.data() + fait, t.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) meurt("écriture");
        fait += static_cast<std::size_t>(n);
    }
}

timespec plus(timespec t, long ms) {
    t.tv_nsec += ms * 1000000L;
    t.tv_sec += t.tv_nsec / 1000000000L;
    t.tv_nsec %= 1000000000L;
    return t;
}

// Until that moment, whatever signal comes meanwhile.
void jusqua(const timespec& t) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "en_place" && argc == 6) || (mode == "renomme" && argc == 5))) {
        std::fputs("usage: editeur en_place FICHIER DERNIERE PERIODE_MS PAUSE_MS | "
                   "renomme FICHIER DERNIERE PERIODE_MS\n",
                   stderr);
        return 2;
    }
    const std::string fichier = argv[2];
    const char* derniere = argv[3];
    const long periode = std::atol(argv[4]);
    const long pause = mode == "en_place" ? std::atol(argv[5]) : 0;
    struct sigaction a {};
    a.sa_handler = [](int) { arret = 1; };
    sigaction(SIGTERM, &a, nullptr);

    const std::string temporaire = fichier.substr(0, fichier.rfind('/') + 1) + ".editeur.tmp";
    std::string texte;
    timespec prochaine{};
    clock_gettime(CLOCK_MONOTONIC, &prochaine);
    for (long k = 1; !arret; ++k) {
        texte = lit(fichier.c_str());
        if (!texte.empty() && !texte.ends_with("\r\n")) texte += "\r\n";
        texte += "note de l'éditeur, sauvegarde " + std::to_string(k);
        if (mode == "en_place") {
            const int fd = ::open(fichier.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0) meurt("ouverture");
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            jusqua(plus(t, pause));
            ecrit_tout(fd, texte);
            ::close(fd);
        } else {
            const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) meurt("fichier temporaire");
            ecrit_tout(fd, texte);
            ::close(fd);
            if (::rename(temporaire.c_str(), fichier.c_str()) != 0) meurt("renommage");
        }
        prochaine = plus(prochaine, periode);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &prochaine, nullptr);
    }
    const int fd = ::open(derniere, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) meurt("dernière sauvegarde");
    ecrit_tout(fd, texte);
    ::close(fd);
    return 0;
}
