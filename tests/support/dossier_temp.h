// A temporary folder with small file helpers, for tests on real files.
#pragma once

#include <QDir>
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

    // The folder as the program holds paths: the system's separator, and in
    // UTF-8 (the program's paths on Windows, the system's bytes on Linux).
    std::string chemin() const { return QDir::toNativeSeparators(dir_.path()).toStdString(); }
    std::string fichier(const std::string& nom) const { return chemin() + separateur + nom; }
#ifdef _WIN32
    static constexpr char separateur = '\\';
#else
    static constexpr char separateur = '/';
#endif

    void ecrit(const std::string& nom, const std::string& octets) const {
        std::ofstream f(systeme(fichier(nom)), std::ios::binary);
        f << octets;
    }
    // The file's bytes exactly; "<absent>" when it does not exist.
    std::string lit(const std::string& nom) const {
        std::ifstream f(systeme(fichier(nom)), std::ios::binary);
        if (!f) return "<absent>";
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    // A path of the program's as the system's file functions take it.
    static std::filesystem::path systeme(const std::string& chemin) {
#ifdef _WIN32
        return std::filesystem::path(std::u8string(chemin.begin(), chemin.end()));
#else
        return chemin;
#endif
    }
    // And back: a path the system gave, as the program holds it.
    static std::string programme(const std::filesystem::path& p) {
#ifdef _WIN32
        const std::u8string u = p.u8string();
        return std::string(u.begin(), u.end());
#else
        return p.string();
#endif
    }

private:
    QTemporaryDir dir_;
};
