#include "emplacements.h"

#include "chemins.h"
#include "texte_qt.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

std::string dossier_cree(const QString& dossier) {
    QDir().mkpath(dossier);
    return en_octets(QDir::toNativeSeparators(dossier));
}

std::optional<DossiersUtilisateur> dossiers_remplaces;

} // namespace

void remplace_dossiers_utilisateur(std::optional<DossiersUtilisateur> d) {
    dossiers_remplaces = std::move(d);
}

Emplacements emplacements(const std::string& executable, bool dossier_exe_inscriptible) {
    const std::string param = core::chemin_param(executable);
    if (dossier_exe_inscriptible) return {param, core::dossier_de(executable)};
    const QString config =
        dossiers_remplaces ? dossiers_remplaces->config
                           : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString documents =
        dossiers_remplaces ? dossiers_remplaces->documents
                           : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return {core::joint(dossier_cree(config), core::nom_de(param)),
            dossier_cree(documents + QStringLiteral("/Glanette"))};
}

Emplacements emplacements(const std::string& executable) {
    return emplacements(executable, dossier_inscriptible(core::dossier_de(executable)));
}

bool dossier_inscriptible(const std::string& dossier) {
#ifdef Q_OS_WIN
    // Without an NTFS permission lookup, QFileInfo sees only the read-only
    // attribute; Program Files has none. Trying is the only sure answer.
    QTemporaryFile essai(en_qt(dossier) + QStringLiteral("/glanette_essai_XXXXXX"));
    return essai.open();
#else
    // access(): permission bits, ACLs and read-only mounts, as for this user.
    return QFileInfo(en_qt(dossier)).isWritable();
#endif
}
