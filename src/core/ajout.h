// Growing a file by appending, so that a copy costs its own text and not the
// whole cumul, without giving up what a whole write through a temporary file
// guarantees: after a kill or a power loss the file holds the texts it held
// before, each whole, and at most the new one, whole.
//
// Before the new bytes go out, a record of the append (the file's identity,
// its size before and after) is written and synced beside the file, in
// "<file>.ajout". At the next start, a file whose
// size lies between the two sizes of its record was cut during the append,
// and is cut back to its size before it. A record that is missing, damaged
// or about another file (one renamed over, or written whole since) is of no
// use and is ignored: it costs nothing but the check.
#pragma once

#include "fichiers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The append record's path beside the file.
std::string chemin_journal_ajout(const std::string& fichier);

// Keeps a file's first `garde` bytes (of its `taille_avant`, which it must
// hold exactly) and writes `fin` after them, syncing it; `garde` equal to
// `taille_avant` appends. False, with nothing written, where the record
// cannot be made (a folder that lets its files be written but none be
// created, a full disk): the file must then be written whole. Throws
// Erreur(message_creer) when the file is not of that size or a write fails;
// the file then gets its old end back where possible. The record makes a
// kill at any moment leave the file whole or cut back to `garde`.
[[nodiscard]] bool remplace_la_fin(const std::string& chemin, std::int64_t garde,
                                   std::string_view fin, std::int64_t taille_avant);

// The cumul's append, made for a file that another program may be saving
// meanwhile (an editor the user opened it in). It goes only to the file in
// the state `attendu` whose bytes just before its end are `fin_connue` (what
// the program believes it holds there), and the new bytes go to the file's
// very end whatever happens meanwhile: an editor that empties the file
// between the look and the write gets them at its start, never after a hole
// of zeros. A file found otherwise, before the write or after it, is another
// program's now: `fichier_change`, and nothing is undone in it. Throws
// Erreur(message_creer) when a write fails, the file then cut back as above.
enum class Ajout { fait, sans_journal, fichier_change };
// `apres`: the file's state once the append is done.
[[nodiscard]] Ajout ajoute_si_inchange(const std::string& chemin, std::string_view ajout,
                                       const EtatFichier& attendu, std::string_view fin_connue,
                                       std::optional<EtatFichier>& apres);

// Undoes an append cut short, as the record beside the file tells it. True
// when the file was cut back. Never throws: a file it cannot repair stays as
// it is.
bool repare_ajout(const std::string& chemin);

// Forgets the record: the file is about to be written whole.
void oublie_ajout(const std::string& chemin);

} // namespace core
