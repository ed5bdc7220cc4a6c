#include "fichiers.h"

#include "erreur.h"
#include "grandes_pages.h"
#include "texte.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace core {

namespace {
QString nom_qt(const std::string& chemin) {
    return QString::fromLocal8Bit(chemin);
}
} // namespace

bool fichier_existe(const std::string& chemin) {
    if (chemin.empty()) return false;
    const QFileInfo info(nom_qt(chemin));
    return info.exists() && !info.isDir();
}

bool dossier_existe(const std::string& chemin) {
    if (chemin.empty()) return false;
    return QFileInfo(nom_qt(chemin)).isDir();
}

std::optional<EtatFichier> etat_fichier(const std::string& chemin) {
    if (chemin.empty()) return std::nullopt;
#ifndef _WIN32
    // The paths are the system's own bytes here; stat gives nanoseconds.
    struct stat s {};
    if (::stat(chemin.c_str(), &s) != 0 || S_ISDIR(s.st_mode)) return std::nullopt;
    return EtatFichier{static_cast<std::int64_t>(s.st_size),
                       static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 +
                           s.st_mtim.tv_nsec};
#else
    const QFileInfo info(nom_qt(chemin));
    if (!info.exists() || info.isDir()) return std::nullopt;
    return EtatFichier{info.size(),
                       info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() *
                           1000000};
#endif
}

std::string lire_fichier(const std::string& chemin) {
    QFile f(nom_qt(chemin));
    if (chemin.empty() || !f.open(QIODevice::ReadOnly)) throw Erreur(message_ouvrir(chemin));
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

LecteurParMorceaux::LecteurParMorceaux(const std::string& chemin, std::int64_t limite)
    : chemin_(chemin), f_(std::make_unique<QFile>(nom_qt(chemin))) {
    const auto etat = etat_fichier(chemin);
    if (chemin.empty() || !etat || !f_->open(QIODevice::ReadOnly))
        throw Erreur(message_ouvrir(chemin));
    etat_ = *etat;
    taille_ = std::min(etat_.taille, limite);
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

std::string lire_fin(const std::string& chemin, std::size_t n) {
    QFile f(nom_qt(chemin));
    if (chemin.empty() || !f.open(QIODevice::ReadOnly)) return {};
    const qint64 taille = f.size();
    const qint64 debut = std::max<qint64>(0, taille - static_cast<qint64>(n));
    if (!f.seek(debut)) return {};
    const QByteArray octets = f.read(taille - debut);
    return std::string(octets.constData(), static_cast<std::size_t>(octets.size()));
}

void ecrire_fichier(const std::string& chemin, std::string_view texte) {
    QSaveFile f(nom_qt(chemin));
    f.setDirectWriteFallback(true);
    // Unbuffered: a buffered write only fills Qt's buffer, the real write
    // happens inside commit(), and a full disk was seen there renaming a cut
    // file over the old one. Each write reaches the system and is checked.
    if (chemin.empty() || !f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Erreur(message_creer(chemin));
    qint64 ecrit = 0;
    while (ecrit < static_cast<qint64>(texte.size())) {
        const qint64 n = f.write(texte.data() + ecrit, static_cast<qint64>(texte.size()) - ecrit);
        if (n <= 0) {
            f.cancelWriting();
            throw Erreur(message_creer(chemin));
        }
        ecrit += n;
    }
    if (!f.commit()) throw Erreur(message_creer(chemin));
}

} // namespace core
