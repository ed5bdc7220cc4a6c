// A temporary folder with small file helpers, for tests on real files.
#pragma once

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

class DossierTemp {
public:
    std::string chemin() const { return dir_.path().toStdString(); }
    std::string fichier(const std::string& nom) const { return chemin() + "/" + nom; }

    void ecrit(const std::string& nom, const std::string& octets) const {
        std::ofstream f(fichier(nom), std::ios::binary);
        f << octets;
    }
    // The file's bytes exactly; "<absent>" when it does not exist.
    std::string lit(const std::string& nom) const {
        std::ifstream f(fichier(nom), std::ios::binary);
        if (!f) return "<absent>";
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

private:
    QTemporaryDir dir_;
};
