// Names for the saved copies: the proposed name and the table copy's path.
#pragma once

#include "bureau.h"
#include "chemins.h"

#include <string>
#include <string_view>

namespace core {

// "2021-06-01 14-05-09": the same form whatever the regional settings.
std::string date_heure(const DateHeure& t);

// The prefix without its trailing spaces, then, with the date option, one
// space (when the prefix is not empty) and the date-time.
std::string nom_propose(std::string_view prefixe, bool avec_date, const DateHeure& t);

// The table copy beside the cumul copy: the extension of the file name
// becomes "_tab.txt"; a name without "." gets ".txt".
std::string chemin_copie_tableau(std::string_view chemin_cumul, char sep = separateur);

} // namespace core
