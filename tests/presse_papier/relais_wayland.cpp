// A relay between Wayland clients and the compositor, through which a test
// cuts a client's connection for real while the compositor lives on:
//   relais_wayland NOM   listens on $XDG_RUNTIME_DIR/NOM and joins each client
//                        to the compositor of $WAYLAND_DISPLAY, passing the
//                        bytes and the file descriptors both ways.
// SIGUSR1 cuts every connection and refuses the new ones (closed at once);
// SIGUSR2 lets them through again. Says "prêt" once it listens, "coupé" and
// "ouvert" once each signal is done.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs a single poll() loop that copies bytes and descriptors between pairs of sockets, one pair
// for each client accepted. passe() does one read and one write in one direction, and its false
// marks the pair for closing. Signals arrive as readable data on a signalfd, so a cut takes place
// between two copies and never in the middle of one. The flag refuse holds the state between
// signals, while the listening socket stays open throughout. A failure in setting up or in poll()
// ends the program here with status 2.
[[noreturn]] void meurt(const char* message) {
    std::fprintf(stderr, "relais_wayland: %s: %s\n", message, std::strerror(errno));
    std::exit(2);
}

sockaddr_un adresse(const std::string& chemin) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The final zero must fit as well, hence >=: with the 108 bytes of Linux, a path of 107
    // characters is taken and one of 108 refused.
    if (chemin.size() >= sizeof a.sun_path) meurt("chemin trop long");
    std::memcpy(a.sun_path, chemin.c_str(), chemin.size() + 1);
    return a;
}

std::string dans_le_dossier(const std::string& nom) {
    // An absolute name is used as it stands, as libwayland does for WAYLAND_DISPLAY; any other is
    // put under the runtime folder.
    if (!nom.empty() && nom[0] == '/') return nom;
    const char* dossier = std::getenv("XDG_RUNTIME_DIR");
    if (!dossier) meurt("XDG_RUNTIME_DIR");
    return std::string(dossier) + "/" + nom;
}

// One message and the descriptors that came with it, from one end to the
// other. False when either end is gone.
bool passe(int de, int vers) {
    // A stream has no message limits, so a piece may stop anywhere in a Wayland message. What
    // exceeds 4096 bytes stays in the socket and poll() reports it again on the next turn.
    char octets[4096];
    alignas(cmsghdr) char controle[CMSG_SPACE(sizeof(int) * 28)];
    iovec v{octets, sizeof octets};
    msghdr m{};
    m.msg_iov = &v;
    m.msg_iovlen = 1;
    m.msg_control = controle;
    m.msg_controllen = sizeof controle;
    const ssize_t n = recvmsg(de, &m, MSG_CMSG_CLOEXEC);
    // Zero is the other end closed, a negative value an error; both end the pair.
    if (n <= 0) return false;
    std::vector<int> fds;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            // The length counts the header, which is taken off first: for two descriptors of 4
            // bytes, 8 bytes remain and k is 2.
            const std::size_t k = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const auto* p = reinterpret_cast<const int*>(CMSG_DATA(c));
            fds.insert(fds.end(), p, p + k);
        }
    msghdr e{};
    iovec ve{octets, std::size_t(n)};
    e.msg_iov = &ve;
    e.msg_iovlen = 1;
    alignas(cmsghdr) char envoi[CMSG_SPACE(sizeof(int) * 28)];
    if (!fds.empty()) {
        e.msg_control = envoi;
        // Must be set before CMSG_FIRSTHDR, which gives null when the control length cannot hold a
        // header. The space counts the padding, cmsg_len below does not.
        e.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
        cmsghdr* c = CMSG_FIRSTHDR(&e);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
    }
    // MSG_NOSIGNAL turns a closed peer into an error here; SIGPIPE would end the relay and every
    // other pair with it. A short write also counts as the end, since the rest is not sent again.
    const bool ok = sendmsg(vers, &e, MSG_NOSIGNAL) == n;
    // The kernel gave this process its own copies, closed whether or not the send worked. A pipe's
    // write end kept here would hide the end of file from its reader.
    for (int fd : fds)
        close(fd);
    return ok;
}

struct Paire {
    int client, compositeur;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: relais_wayland NOM\n", stderr);
        return 2;
    }
    const char* amont_nom = std::getenv("WAYLAND_DISPLAY");
    if (!amont_nom) meurt("WAYLAND_DISPLAY");
    const sockaddr_un amont = adresse(dans_le_dossier(amont_nom));
    const std::string chemin = dans_le_dossier(argv[1]);
    const sockaddr_un ici = adresse(chemin);

    sigset_t signaux;
    sigemptyset(&signaux);
    sigaddset(&signaux, SIGUSR1);
    sigaddset(&signaux, SIGUSR2);
    sigaddset(&signaux, SIGTERM);
    // Blocked, the signals wait to be read from the signalfd; their default action would end the
    // process.
    sigprocmask(SIG_BLOCK, &signaux, nullptr);
    const int sfd = signalfd(-1, &signaux, SFD_CLOEXEC);

    const int ecoute = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A socket file left by an earlier run would make bind() fail. Having none is the usual case,
    // so the result is not looked at.
    unlink(chemin.c_str());
    if (bind(ecoute, reinterpret_cast<const sockaddr*>(&ici), sizeof ici) < 0) meurt("bind");
    if (listen(ecoute, 16) < 0) meurt("listen");
    std::printf("prêt\n");
    std::fflush(stdout);

    std::vector<Paire> paires;
    bool refuse = false;
    auto ferme = [](Paire& p) {
        close(p.client);
        close(p.compositeur);
    };
    for (;;) {
        // Rebuilt on each turn with fixed places: 0 the signals, 1 the listening socket, then two
        // for each pair. Pair 1 has its client at 4 and its compositor at 5.
        std::vector<pollfd> attentes{{sfd, POLLIN, 0}, {ecoute, POLLIN, 0}};
        for (const Paire& p : paires) {
            attentes.push_back({p.client, POLLIN, 0});
            attentes.push_back({p.compositeur, POLLIN, 0});
        }
        if (poll(attentes.data(), attentes.size(), -1) < 0) {
            if (errno == EINTR) continue;
            meurt("poll");
        }
        // Ended pairs are only marked in this loop, since erasing one would shift the indices that
        // tie paires to attentes.
        std::vector<bool> fini(paires.size(), false);
        for (std::size_t i = 0; i < paires.size(); ++i) {
            const auto& ac = attentes[2 + 2 * i];
            const auto& am = attentes[3 + 2 * i];
            if (ac.revents && !passe(paires[i].client, paires[i].compositeur)) fini[i] = true;
            if (!fini[i] && am.revents && !passe(paires[i].compositeur, paires[i].client))
                fini[i] = true;
        }
        // From the last to the first, so that an erase moves only pairs already dealt with.
        for (std::size_t i = paires.size(); i-- > 0;)
            if (fini[i]) {
                ferme(paires[i]);
                paires.erase(paires.begin() + long(i));
            }
        if (attentes[1].revents) {
            const int client = accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
            // Accepted, then closed: left in the queue, the connection would look open to the
            // client and poll() would wake without end.
            if (client >= 0 && refuse) {
                close(client);
            } else if (client >= 0) {
                // One connection upstream for each client, so the compositor sees them as separate
                // clients and loses each one on its own.
                const int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (connect(c, reinterpret_cast<const sockaddr*>(&amont), sizeof amont) < 0) {
                    close(c);
                    close(client);
                } else {
                    paires.push_back({client, c});
                }
            }
        }
        // Handled last, so the pieces read on this turn are passed on before a cut. One signal is
        // read at a time; another waiting one wakes the next poll().
        if (attentes[0].revents) {
            signalfd_siginfo s;
            if (read(sfd, &s, sizeof s) != sizeof s) continue;
            if (s.ssi_signo == SIGTERM) break;
            if (s.ssi_signo == SIGUSR1) {
                for (Paire& p : paires)
                    ferme(p);
                paires.clear();
                refuse = true;
                // Printed after the closing and the flag, so whoever reads the word can count on
                // the cut being done.
                std::printf("coupé\n");
            } else {
                refuse = false;
                std::printf("ouvert\n");
            }
            std::fflush(stdout);
        }
    }
    unlink(chemin.c_str());
    return 0;
}
