// One running instance per executable file name.
#pragma once

#include <QByteArray>
#include <QString>

struct Instance {
    enum Etat {
        prise,       // this process is the one instance, until it ends
        deja_lancee, // another running process holds it
        impossible,  // the lock cannot be taken at all: `raison` says why
    };
    Etat etat = impossible;
    QString raison; // one French sentence, for stderr and the error box
};

// Takes the lock named after the executable's file name for the life of the
// process.
Instance prend_instance_unique(const QString& nom_executable);

#ifndef _WIN32
// The same lock on a file of the caller's choosing.
Instance prend_verrou(const QByteArray& fichier);
#endif
