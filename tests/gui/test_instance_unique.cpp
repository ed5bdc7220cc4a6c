// The single-instance lock on real files: what a dead holder leaves never
// keeps a start out, a live holder always does, and a lock that cannot be
// taken at all says why.
#include "dossier_temp.h"
#include "instance_unique.h"

#include <QFile>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray octets(const std::string& chemin) {
    return QByteArray(chemin.data(), static_cast<qsizetype>(chemin.size()));
}

// A process id that no process has now: a child that has ended and been
// reaped.
pid_t pid_mort() {
    const pid_t p = fork();
    if (p == 0) _exit(0);
    waitpid(p, nullptr, 0);
    return p;
}

TEST(InstanceUnique, CeQuUnDetenteurMortALaisseEstRepris) {
    DossierTemp d;
    const std::string mort = std::to_string(pid_mort());
    const std::pair<const char*, std::string> cas[] = {
        {"absent", "<absent>"},
        {"vide", ""}, // a kill during the first write
        {"mort", mort + "\n"},
        {"ancien_format", mort + "\nglanette\nmachine\n"},
        {"illisible", std::string("\xff\0\x01", 3)},
    };
    for (const auto& [nom, contenu] : cas) {
        if (contenu != "<absent>") d.ecrit(nom, contenu);
        EXPECT_EQ(prend_verrou(octets(d.fichier(nom))).etat, Instance::prise) << nom;
        EXPECT_EQ(d.lit(nom), std::to_string(getpid()) + "\n") << nom;
        // Held now, by this process too: a second take is refused.
        const Instance second = prend_verrou(octets(d.fichier(nom)));
        EXPECT_EQ(second.etat, Instance::deja_lancee) << nom;
        EXPECT_TRUE(second.raison.isEmpty()) << nom;
    }
}

// A holder killed for real: while it runs the lock is its own, once it is
// dead the lock is free whatever its file holds.
TEST(InstanceUnique, DetenteurTueParSigkill) {
    DossierTemp d;
    const QByteArray f = octets(d.fichier("glanette.instance.lock"));
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    const pid_t enfant = fork();
    if (enfant == 0) {
        const char pris = prend_verrou(f).etat == Instance::prise ? 'o' : 'n';
        if (write(tube[1], &pris, 1) != 1) _exit(1);
        for (;;)
            pause();
    }
    close(tube[1]);
    char pris = 0;
    ASSERT_EQ(read(tube[0], &pris, 1), 1);
    close(tube[0]);
    EXPECT_EQ(pris, 'o');
    EXPECT_EQ(prend_verrou(f).etat, Instance::deja_lancee);
    EXPECT_EQ(d.lit("glanette.instance.lock"), std::to_string(enfant) + "\n");
    kill(enfant, SIGKILL);
    waitpid(enfant, nullptr, 0);
    // What a kill during its first write would have left.
    d.ecrit("glanette.instance.lock", "");
    EXPECT_EQ(prend_verrou(f).etat, Instance::prise);
}

TEST(InstanceUnique, VerrouImpossibleDitPourquoi) {
    DossierTemp d;
    d.ecrit("fichier", "x");
    std::filesystem::create_directory(d.fichier("dossier"));
    const std::string cas[] = {
        d.fichier("fichier/glanette.instance.lock"), // the folder is a file
        d.fichier("absent/glanette.instance.lock"),  // no folder
        d.fichier("dossier"),                        // the lock is a folder
    };
    for (const std::string& chemin : cas) {
        const Instance i = prend_verrou(octets(chemin));
        EXPECT_EQ(i.etat, Instance::impossible) << chemin;
        EXPECT_TRUE(i.raison.startsWith(
            QStringLiteral("Glanette ne peut pas démarrer : impossible de prendre le verrou ") +
            QFile::decodeName(octets(chemin)) + QStringLiteral(" (")))
            << i.raison.toStdString();
        EXPECT_TRUE(i.raison.endsWith(QStringLiteral(").")));
    }
}

} // namespace
