// One running instance per executable file name.
#pragma once

#include <QString>

// Takes the lock named after the executable's file name for the life of the
// process. False when another process holds it.
bool prend_instance_unique(const QString& nom_executable);
