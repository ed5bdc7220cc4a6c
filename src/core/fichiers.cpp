#include "fichiers.h"

#include "adosse.h"
#include "chemins.h"
#include "erreur.h"
#include "grandes_pages.h"
#include "texte.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstddef>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#else
#include <QDir>
#endif

namespace core {

namespace {

#ifndef _WIN32
// The folder of a path, as the system takes it.
std::string dossier_du_chemin(const std::string& chemin) {
    const std::size_t p = chemin.rfind('/');
    if (p == std::string::npos) return ".";
    return chemin.substr(0, p == 0 ? 1 : p);
}
#endif

// "name." and six ASCII letters: the temporary name QSaveFile gives a write
// of "name" (Qt's template "name.XXXXXX", filled from A-Z and a-z).
bool nom_de_reste(std::string_view candidat, std::string_view nom) {
    if (candidat.size() != nom.size() + 7 || !candidat.starts_with(nom) ||
        candidat[nom.size()] != '.')
        return false;
    const auto lettre = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return std::all_of(candidat.begin() + static_cast<std::ptrdiff_t>(nom.size()) + 1,
                       candidat.end(), lettre);
}

} // namespace

NomQt::NomQt(const std::string& chemin) {
    if (chemin.empty() || chemin.find('\0') != std::string::npos) return;
    const QByteArray octets(chemin.data(), static_cast<qsizetype>(chemin.size()));
#ifdef Q_OS_WIN
    // The program holds its paths in UTF-8 there: any folder name works,
    // and Qt opens it through the wide API.
    QString nom = QString::fromUtf8(octets);
#else
    QString nom = QFile::decodeName(octets);
#endif
#ifdef Q_OS_LINUX
    if (QFile::encodeName(nom) != octets) {
        const std::size_t p = chemin.rfind('/');
        if (p == std::string::npos) return;
        const QByteArray propre = octets.mid(static_cast<qsizetype>(p + 1));
        const QString nom_propre = QFile::decodeName(propre);
        if (QFile::encodeName(nom_propre) != propre) return;
        const std::string dossier = chemin.substr(0, p == 0 ? 1 : p);
        dossier_ = ::open(dossier.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dossier_ < 0) return;
        nom = QStringLiteral("/proc/self/fd/%1/").arg(dossier_) + nom_propre;
    }
#endif
    nom_ = std::move(nom);
}

NomQt::~NomQt() {
#ifdef Q_OS_LINUX
    if (dossier_ >= 0) ::close(dossier_);
#endif
}

bool fichier_existe(const std::string& chemin) {
#ifndef _WIN32
    // The path's own bytes, whatever their encoding; a NUL would cut it.
    struct stat s {};
    return !chemin.empty() && chemin.find('\0') == std::string::npos &&
           ::stat(chemin.c_str(), &s) == 0 && !S_ISDIR(s.st_mode);
#else
    const NomQt nom(chemin);
    if (nom.qt().isEmpty()) return false;
    const QFileInfo info(nom.qt());
    return info.exists() && !info.isDir();
#endif
}

bool dossier_existe(const std::string& chemin) {
#ifndef _WIN32
    struct stat s {};
    return !chemin.empty() && chemin.find('\0') == std::string::npos &&
           ::stat(chemin.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
#else
    const NomQt nom(chemin);
    return !nom.qt().isEmpty() && QFileInfo(nom.qt()).isDir();
#endif
}

#ifndef _WIN32
namespace {
EtatFichier etat_de(const struct stat& s) {
    return EtatFichier{static_cast<std::int64_t>(s.st_size),
                       static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec,
                       static_cast<std::uint64_t>(s.st_ino)};
}
} // namespace
#endif

std::optional<EtatFichier> etat_fichier(const std::string& chemin) {
    if (chemin.empty() || chemin.find('\0') != std::string::npos) return std::nullopt;
#ifndef _WIN32
    // The paths are the system's own bytes here; stat gives nanoseconds.
    struct stat s {};
    if (::stat(chemin.c_str(), &s) != 0 || S_ISDIR(s.st_mode)) return std::nullopt;
    return etat_de(s);
#else
    const QFileInfo info(NomQt(chemin).qt());
    if (!info.exists() || info.isDir()) return std::nullopt;
    return EtatFichier{info.size(),
                       info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() *
                           1000000};
#endif
}

std::optional<EtatFichier> etat_ouvert(QFileDevice& f) {
#ifndef _WIN32
    struct stat s {};
    if (f.handle() < 0 || ::fstat(f.handle(), &s) != 0) return std::nullopt;
    return etat_de(s);
#else
    const QFileInfo info(f.fileName());
    if (!f.isOpen() || !info.exists()) return std::nullopt;
    return EtatFichier{
        f.size(), info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() * 1000000};
#endif
}

std::string lire_fichier(const std::string& chemin) {
    const NomQt nom(chemin);
    QFile f(nom.qt());
    if (nom.qt().isEmpty() || !f.open(QIODevice::ReadOnly)) throw Erreur(message_ouvrir(chemin));
    // Straight into the text's own bytes: a cumul of a month is read without
    // a second copy, and its line breaks, normally all CR LF, are only checked.
    const auto taille = static_cast<std::size_t>(std::max<qint64>(0, f.size()));
    std::string t;
    // Room to grow: the cumul gets the next copies appended without being
    // moved, even one as large as itself, and room never written costs no
    // memory.
    util::reserve_grand(t, 2 * taille + 65536);
    t.resize(taille);
    qint64 lu = 0;
    while (lu < static_cast<qint64>(t.size())) {
        const qint64 n = f.read(t.data() + lu, static_cast<qint64>(t.size()) - lu);
        if (n < 0) throw Erreur(message_ouvrir(chemin));
        if (n == 0) break;
        lu += n;
    }
    t.resize(static_cast<std::size_t>(lu));
    // A file that grows while it is read, or that tells no size, is read on.
    const QByteArray reste = f.readAll();
    if (f.error() != QFileDevice::NoError) throw Erreur(message_ouvrir(chemin));
    t.append(reste.constData(), static_cast<std::size_t>(reste.size()));
    return texte::normalise_sauts(std::move(t));
}

LecteurParMorceaux::LecteurParMorceaux(const std::string& chemin, std::int64_t limite,
                                       std::int64_t debut)
    : chemin_(chemin) {
    const NomQt nom(chemin);
    f_ = std::make_unique<QFile>(nom.qt());
    const auto etat = etat_fichier(chemin);
    if (nom.qt().isEmpty() || !etat || !f_->open(QIODevice::ReadOnly) || !f_->seek(debut))
        throw Erreur(message_ouvrir(chemin));
    etat_ = *etat;
    taille_ = std::min(etat_.taille, limite);
    lus_ = debut;
}

LecteurParMorceaux::~LecteurParMorceaux() = default;

std::optional<std::string> LecteurParMorceaux::suivant(std::size_t octets) {
    while (!fini_) {
        std::string t = std::move(reste_);
        reste_.clear();
        const std::size_t avant = t.size();
        const auto voulu = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(octets), taille_ - lus_));
        t.resize(avant + voulu);
        const qint64 n = voulu ? f_->read(t.data() + avant, static_cast<qint64>(voulu)) : 0;
        if (n < 0) throw Erreur(message_ouvrir(chemin_));
        t.resize(avant + static_cast<std::size_t>(n));
        lus_ += n;
        fini_ = n == 0;
        // Cut after the last LF, so that a CR LF is never cut in two and the
        // next piece begins a line.
        if (!fini_) {
            const std::size_t lf = t.rfind('\n');
            const std::size_t coupe = lf == std::string::npos ? 0 : lf + 1;
            reste_.assign(t, coupe);
            t.resize(coupe);
        }
        if (!t.empty() || fini_) {
            if (t.empty()) return std::nullopt;
            return texte::normalise_sauts(std::move(t));
        }
    }
    return std::nullopt;
}

namespace {
// The file's bytes at `debut` are those of `texte` there.
bool memes_octets(QFile& f, std::int64_t debut, std::string_view texte) {
    if (texte.empty()) return true;
    std::string relu(texte.size(), '\0');
    return f.seek(debut) &&
           f.read(relu.data(), static_cast<qint64>(relu.size())) ==
               static_cast<qint64>(relu.size()) &&
           relu == texte;
}
} // namespace

std::optional<LectureStable> lire_stable(const std::string& chemin) {
    const NomQt nom(chemin);
    QFile f(nom.qt());
    if (nom.qt().isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (!fichier_existe(chemin)) return std::nullopt;
        throw Erreur(message_ouvrir(chemin));
    }
    const auto avant = etat_ouvert(f);
    if (!avant) throw Erreur(message_ouvrir(chemin));
    const auto taille = static_cast<std::size_t>(std::max<std::int64_t>(0, avant->taille));
    std::string t;
    util::reserve_grand(t, 2 * taille + 65536);
    t.resize(taille);
    std::size_t lu = 0;
    while (lu < taille) {
        const qint64 n = f.read(t.data() + lu, static_cast<qint64>(taille - lu));
        if (n < 0) throw Erreur(message_ouvrir(chemin));
        if (n == 0) return std::nullopt; // cut meanwhile
        lu += static_cast<std::size_t>(n);
    }
    char encore = 0;
    if (f.read(&encore, 1) != 0) return std::nullopt; // grown meanwhile
    // A save that kept the size, within one tick of the file system's
    // clock, keeps the state: its bytes tell it apart where they differ.
    const std::size_t bord = std::min<std::size_t>(taille, 4096);
    const std::string_view octets(t);
    if (etat_ouvert(f) != avant || etat_fichier(chemin) != avant ||
        !memes_octets(f, 0, octets.substr(0, bord)) ||
        !memes_octets(f, static_cast<std::int64_t>(taille - bord), octets.substr(taille - bord)))
        return std::nullopt;
    return LectureStable{texte::normalise_sauts(std::move(t)), *avant, taille};
}

std::string lire_fin(const std::string& chemin, std::size_t n) {
    const NomQt nom(chemin);
    QFile f(nom.qt());
    if (nom.qt().isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    const qint64 taille = f.size();
    const qint64 debut = std::max<qint64>(0, taille - static_cast<qint64>(n));
    if (!f.seek(debut)) return {};
    const QByteArray octets = f.read(taille - debut);
    return std::string(octets.constData(), static_cast<std::size_t>(octets.size()));
}

bool ecrit_tout(QFileDevice& f, std::string_view octets) {
    bool bon = true;
    util::Adossement::par_pieces(octets, [&](std::string_view piece) {
        for (std::size_t ecrit = 0; bon && ecrit < piece.size();) {
            const qint64 n =
                f.write(piece.data() + ecrit, static_cast<qint64>(piece.size() - ecrit));
            bon = n > 0;
            if (bon) ecrit += static_cast<std::size_t>(n);
        }
    });
    return bon;
}

namespace {
// `avant_remplacement` is asked just before the rename, given the file
// being written; false leaves the file as it was.
template <class F>
bool ecrit_entier(const std::string& chemin, std::string_view texte, F&& avant_remplacement) {
    const NomQt nom(chemin);
    QSaveFile f(nom.qt());
    f.setDirectWriteFallback(true);
    // Unbuffered: a buffered write only fills Qt's buffer, the real write
    // happens inside commit(), and a full disk was seen there renaming a cut
    // file over the old one. Each write reaches the system and is checked.
    if (nom.qt().isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Erreur(message_creer(chemin));
    if (!ecrit_tout(f, texte)) {
        f.cancelWriting();
        throw Erreur(message_creer(chemin));
    }
    if (!avant_remplacement(f)) {
        f.cancelWriting();
        return false;
    }
    if (!f.commit() || !synchronise_dossier(chemin)) throw Erreur(message_creer(chemin));
    return true;
}
} // namespace

void ecrire_fichier(const std::string& chemin, std::string_view texte) {
    ecrit_entier(chemin, texte, [](QFileDevice&) { return true; });
}

bool ecrire_fichier_si(const std::string& chemin, std::string_view texte,
                       const std::optional<EtatFichier>& attendu) {
    // Asked before too: where no temporary file can be made, the file is
    // written in place from the start, and then only that look counts.
    if (etat_fichier(chemin) != attendu) return false;
    return ecrit_entier(chemin, texte, [&](QFileDevice& f) {
#ifndef _WIN32
        const auto ecrit = etat_ouvert(f);
        const auto cible = etat_fichier(chemin);
        if (ecrit && cible && ecrit->identite == cible->identite) return true; // in place
        return cible == attendu;
#else
        static_cast<void>(f);
        return true;
#endif
    });
}

bool synchronise_dossier(const std::string& chemin) {
#ifndef _WIN32
    if (chemin.find('\0') != std::string::npos) return false;
    const int fd = ::open(dossier_du_chemin(chemin).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder this process may write in but not list cannot be opened to
    // be synced: nothing more can be done for it.
    if (fd < 0) return errno == EACCES;
    const int r = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    // Some file systems do not sync folders at all (EINVAL): their renames
    // are as durable as they will ever be.
    return r == 0 || e == EINVAL;
#else
    // Windows has no call that syncs a folder's names; NTFS keeps its
    // renames in its own journal.
    static_cast<void>(chemin);
    return true;
#endif
}

void supprime_restes(const std::string& chemin) {
    if (chemin.empty() || chemin.find('\0') != std::string::npos) return;
#ifndef _WIN32
    const std::string nom = nom_de(chemin, '/');
    if (nom.empty()) return;
    DIR* d = ::opendir(dossier_du_chemin(chemin).c_str());
    if (!d) return;
    // Only regular files: a link or a folder of that name is not Qt's.
    while (const dirent* e = ::readdir(d)) {
        struct stat s {};
        if (nom_de_reste(e->d_name, nom) &&
            ::fstatat(::dirfd(d), e->d_name, &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(s.st_mode))
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
#else
    const QFileInfo cible(NomQt(chemin).qt());
    const QString nom = cible.fileName();
    if (nom.isEmpty()) return;
    QDir dossier = cible.dir();
    const QStringList restes =
        dossier.entryList({nom + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
    for (const QString& reste : restes)
        if (nom_de_reste(reste.toStdString(), nom.toStdString()) &&
            !QFileInfo(dossier.filePath(reste)).isSymLink())
            dossier.remove(reste);
#endif
}

} // namespace core
