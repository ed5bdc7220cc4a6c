// A small tmpfs mounted on a temporary folder for the object's life, to fill
// up for real. Mounting needs root, as CI runs; elsewhere `raison` says why
// it is not mounted and the test skips.
#pragma once

#include "dossier_temp.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class PetitDisque {
public:
    explicit PetitDisque(const char* taille = "size=1m") {
        point_ = racine_.fichier("petit");
        QDir().mkpath(QString::fromStdString(point_));
        if (::geteuid() != 0) {
            raison_ = "monter un tmpfs demande root: test sauté";
            return;
        }
        if (::mount("glanette-test", point_.c_str(), "tmpfs", 0, taille) != 0) {
            raison_ = std::string("mount tmpfs impossible ici (") + std::strerror(errno) +
                      "): test sauté";
            return;
        }
        monte_ = true;
    }
    ~PetitDisque() {
        if (monte_) ::umount2(point_.c_str(), MNT_DETACH);
    }
    PetitDisque(const PetitDisque&) = delete;
    PetitDisque& operator=(const PetitDisque&) = delete;

    bool monte() const { return monte_; }
    const std::string& raison() const { return raison_; }
    const std::string& chemin() const { return point_; }

    // Fills the file system to its last byte.
    void remplit() const {
        const int fd = ::open((point_ + "/bouchon").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return;
        const std::string bloc(65536, 'z');
        while (::write(fd, bloc.data(), bloc.size()) > 0) {
        }
        for (int k = 0; k < 4096 && ::write(fd, "z", 1) > 0; ++k) {
        }
        ::close(fd);
    }
    void libere() const { ::unlink((point_ + "/bouchon").c_str()); }

private:
    DossierTemp racine_;
    std::string point_;
    std::string raison_;
    bool monte_ = false;
};
