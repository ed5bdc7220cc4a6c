#include "ajout.h"

#include "erreur.h"
#include "fichiers.h"

#include <QFile>
#include <cinttypes>
#include <cstdio>
#include <optional>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core {

namespace {

struct Journal {
    std::uint64_t identite = 0; // the file's inode: a file renamed over has another
    std::int64_t avant = 0, apres = 0;
};

// The file's identity, 0 where the system gives none.
std::uint64_t identite(int fd) {
#ifdef _WIN32
    static_cast<void>(fd);
    return 0;
#else
    struct stat s {};
    if (fstat(fd, &s) != 0) return 0;
    return static_cast<std::uint64_t>(s.st_ino);
#endif
}

bool synchronise(QFile& f) {
#ifdef _WIN32
    return f.flush() && (f.handle() < 0 || _commit(f.handle()) == 0);
#else
    return fdatasync(f.handle()) == 0;
#endif
}

// The whole line in one write; a record cut short lacks its end of line and
// reads as damaged.
bool ecrit_journal(const std::string& chemin, const Journal& j) {
    char ligne[128];
    const int n =
        std::snprintf(ligne, sizeof ligne, "glanette-ajout 1 %" PRIu64 " %" PRId64 " %" PRId64 "\n",
                      j.identite, j.avant, j.apres);
    const NomQt nom(chemin_journal_ajout(chemin));
    QFile f(nom.qt());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return false;
    return f.write(ligne, n) == n && synchronise(f);
}

// Once the new bytes are synced, the record has done its work: emptied, it
// can never cut back a file that someone else later leaves at a size
// between its two. (Lost in a power loss, it still finds the file whole.)
void acheve_journal(const std::string& chemin) {
    const NomQt nom(chemin_journal_ajout(chemin));
    QFile f(nom.qt());
    if (f.exists()) f.resize(0);
}

std::optional<Journal> lit_journal(const std::string& chemin) {
    const NomQt nom(chemin_journal_ajout(chemin));
    QFile f(nom.qt());
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray ligne = f.read(200);
    if (!ligne.endsWith('\n')) return std::nullopt;
    Journal j;
    int version = 0;
    char fin = 0;
    if (std::sscanf(ligne.constData(), "glanette-ajout %d %" SCNu64 " %" SCNd64 " %" SCNd64 "%c",
                    &version, &j.identite, &j.avant, &j.apres, &fin) != 5 ||
        version != 1 || fin != '\n' || j.avant < 0 || j.apres <= j.avant)
        return std::nullopt;
    return j;
}

} // namespace

std::string chemin_journal_ajout(const std::string& fichier) {
    return fichier + ".ajout";
}

bool remplace_la_fin(const std::string& chemin, std::int64_t garde, std::string_view fin,
                     std::int64_t taille_avant) {
    const NomQt nom(chemin);
    QFile f(nom.qt());
    if (chemin.empty() || garde < 0 || garde > taille_avant ||
        !f.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || f.size() != taille_avant ||
        !f.seek(garde))
        throw Erreur(message_creer(chemin));
    if (fin.empty() && garde == taille_avant) return true;
    // The bytes replaced, put back if the new ones cannot all be written.
    const QByteArray ancienne_fin = f.read(taille_avant - garde);
    if (ancienne_fin.size() != taille_avant - garde) throw Erreur(message_creer(chemin));
    const Journal j{identite(static_cast<int>(f.handle())), garde,
                    garde + static_cast<std::int64_t>(fin.size())};
    if (!ecrit_journal(chemin, j)) {
        oublie_ajout(chemin);
        return false;
    }
    if (f.resize(garde) && f.seek(garde) && ecrit_tout(f, fin) && synchronise(f)) {
        acheve_journal(chemin);
        return true;
    }
    // A full disk takes part of the text: the file gets its old end back, so
    // it ends with whole texts, and the next try writes the new end again.
    if (f.resize(garde) && f.seek(garde))
        ecrit_tout(f, std::string_view(ancienne_fin.constData(),
                                       static_cast<std::size_t>(ancienne_fin.size()))) &&
            synchronise(f);
    throw Erreur(message_creer(chemin));
}

Ajout ajoute_si_inchange(const std::string& chemin, std::string_view ajout,
                         const EtatFichier& attendu, std::string_view fin_connue,
                         std::optional<EtatFichier>& apres) {
    apres.reset();
    const NomQt nom(chemin);
    QFile f(nom.qt());
    // Append: every write lands at the end the file has at that moment.
    // ExistingOnly: a file deleted meanwhile is not made again empty here,
    // where it would pass for the user's.
    if (chemin.empty() || !f.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered |
                                  QIODevice::ExistingOnly)) {
        if (!chemin.empty() && !fichier_existe(chemin)) return Ajout::fichier_change;
        throw Erreur(message_creer(chemin));
    }
    const std::int64_t taille = attendu.taille;
    if (etat_ouvert(f) != attendu || static_cast<std::int64_t>(fin_connue.size()) > taille)
        return Ajout::fichier_change;
    std::string fin(fin_connue.size(), '\0');
    if (!f.seek(taille - static_cast<std::int64_t>(fin.size())) ||
        f.read(fin.data(), static_cast<qint64>(fin.size())) != static_cast<qint64>(fin.size()) ||
        fin != fin_connue)
        return Ajout::fichier_change;
    if (ajout.empty()) {
        apres = attendu;
        return Ajout::fait;
    }
    const Journal j{identite(static_cast<int>(f.handle())), taille,
                    taille + static_cast<std::int64_t>(ajout.size())};
    if (!ecrit_journal(chemin, j)) {
        oublie_ajout(chemin);
        return Ajout::sans_journal;
    }
    if (!ecrit_tout(f, ajout) || !synchronise(f)) {
        // As remplace_la_fin: the part written is taken back, when the file
        // is still the one written to.
        if (etat_ouvert(f) && etat_ouvert(f)->taille > taille) f.resize(taille);
        throw Erreur(message_creer(chemin));
    }
    acheve_journal(chemin);
    // Emptied, written or renamed over by someone else meanwhile: the text
    // may or may not be in what the name now leads to. It is not counted as
    // written; the file is read again once at rest.
    apres = etat_ouvert(f);
    if (!apres || apres->taille != j.apres || etat_fichier(chemin) != apres) {
        apres.reset();
        return Ajout::fichier_change;
    }
    return Ajout::fait;
}

bool repare_ajout(const std::string& chemin) {
    const auto j = lit_journal(chemin);
    if (!j) return false;
    const NomQt nom(chemin);
    QFile f(nom.qt());
    if (!f.open(QIODevice::ReadWrite)) return false;
    if (j->identite != identite(static_cast<int>(f.handle()))) return false;
    // Whole at its size after; cut short anywhere below it. A file of another
    // size was written by someone else since: it is theirs.
    const qint64 taille = f.size();
    if (taille <= j->avant || taille >= j->apres) return false;
    if (!f.resize(j->avant)) return false;
    synchronise(f);
    return true;
}

void oublie_ajout(const std::string& chemin) {
    const NomQt nom(chemin_journal_ajout(chemin));
    if (!nom.qt().isEmpty()) QFile::remove(nom.qt());
}

} // namespace core
