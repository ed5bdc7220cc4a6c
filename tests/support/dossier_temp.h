// A temporary folder with small file helpers, for tests on real files.
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

class DossierTemp {
public:
    DossierTemp() = default;
    DossierTemp(const DossierTemp&) = delete;
    DossierTemp& operator=(const DossierTemp&) = delete;
    // QTemporaryDir goes through Qt's strings, which cannot name a file whose
    // name is not UTF-8: the system's own bytes empty the folder first.
    ~DossierTemp() {
        std::error_code e;
        for (const auto& entree : std::filesystem::directory_iterator(chemin(), e))
            std::filesystem::remove_all(entree.path(), e);
    }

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
