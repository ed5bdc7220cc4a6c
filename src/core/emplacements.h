// Where the settings file and the default working folder live.
#pragma once

#include <QString>
#include <optional>
#include <string>

struct Emplacements {
    std::string fichier_param;  // the settings file
    std::string dossier_defaut; // the working folder when none is chosen
};

// A copy kept in a folder its user can write keeps everything beside the
// executable. Installed in a system folder, it could keep nothing there (not
// even its settings, and so could not close): the settings file, under the
// same name, goes to the user's configuration folder, and the working folder
// to "Glanette" in the user's documents, both created when missing.
Emplacements emplacements(const std::string& executable);

// The same choice with the answer about the executable's folder given.
Emplacements emplacements(const std::string& executable, bool dossier_exe_inscriptible);

// Whether this process may create files in the folder.
bool dossier_inscriptible(const std::string& dossier);

// The user's configuration and documents folders that an installed copy
// uses: Qt's standard paths, unless a test gave folders of its own (on
// Windows nothing else keeps a test out of the real user's folders);
// nothing gives the standard ones back.
struct DossiersUtilisateur {
    QString config;
    QString documents;
};
void remplace_dossiers_utilisateur(std::optional<DossiersUtilisateur> d);
