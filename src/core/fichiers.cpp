#include "fichiers.h"

#include "erreur.h"
#include "texte.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

std::string lire_fichier(const std::string& chemin) {
    QFile f(nom_qt(chemin));
    if (chemin.empty() || !f.open(QIODevice::ReadOnly)) throw Erreur(message_ouvrir(chemin));
    const QByteArray octets = f.readAll();
    if (f.error() != QFileDevice::NoError) throw Erreur(message_ouvrir(chemin));
    return texte::normalise_sauts(std::string_view(octets.constData(), octets.size()));
}

void ecrire_fichier(const std::string& chemin, std::string_view texte) {
    QSaveFile f(nom_qt(chemin));
    if (chemin.empty() || !f.open(QIODevice::WriteOnly)) throw Erreur(message_creer(chemin));
    // commit() can report success after a short write on a full disk, so
    // every write is checked before the rename.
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
