/*
 * Builds and splits paths purely as text, without looking at the disk, under the rules of
 * whichever separator the caller passes.
 */
#include "chemins.h"

namespace core {

namespace {
// Characters that end a path component.
std::string_view bornes(char sep) {
    return sep == '\\' ? std::string_view("\\:") : "/";
}
} // namespace

std::string joint(std::string_view dossier, std::string_view nom, char sep) {
    std::string r(dossier);
    r += sep;
    r += nom;
    return r;
}

std::string change_extension(std::string_view chemin, std::string_view ext, char sep) {
    std::string avec_point(bornes(sep));
    avec_point += '.';
    const std::size_t p = chemin.find_last_of(avec_point);
    std::string r(chemin);
    // A dot counts only when no boundary follows it: in "/a.b/c" the last hit is the slash, so the
    // extension is simply appended.
    if (p != std::string_view::npos && chemin[p] == '.') r.resize(p);
    r += ext;
    return r;
}

std::string chemin_anc_pp(std::string_view fichier_cumul, char sep) {
    // The replacement need not start with a dot: "cumul.txt" gives "cumul_tmp.txt".
    return change_extension(fichier_cumul, "_tmp.txt", sep);
}

std::string chemin_param(std::string_view executable, char sep) {
    return change_extension(executable, ".ini", sep);
}

std::string dossier_de(std::string_view executable, char sep) {
    const std::size_t p = executable.find_last_of(sep);
    if (p == std::string_view::npos) return std::string(executable);
    // A root keeps its separator: "/" on Linux, "C:\" on Windows.
    const bool racine = p == 0 || (sep == '\\' && p == 2 && executable[1] == ':');
    // For "C:\x.exe" p is 2 and three characters stay, "C:\"; for "/usr/x" p is 4 and "/usr"
    // stays.
    return std::string(executable.substr(0, racine ? p + 1 : p));
}

std::string nom_de(std::string_view chemin, char sep) {
    const std::size_t p = chemin.find_last_of(bornes(sep));
    return std::string(p == std::string_view::npos ? chemin : chemin.substr(p + 1));
}

} // namespace core
