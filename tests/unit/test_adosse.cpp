// A large string backed by an unnamed file: its bytes stay what the program
// wrote, before and after the pages are let go, whatever is written into it
// afterwards, and whatever becomes of its buffer; nothing changes when the
// file cannot be had or the disk fills up. The same for the store of the
// table's rows, kept by a file from the start.
#include "adosse.h"
#include "liste.h"
#include "residence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t mo = std::size_t{1} << 20;

// Lines of a probe's copy, numbered so that a byte out of place shows. The
// texts are compared with == inside EXPECT_TRUE: a failure then does not
// print megabytes.
std::string motif(std::size_t taille, char graine = 'a') {
    std::string t;
    t.reserve(2 * taille); // room after it, as the boxes keep
    for (std::size_t i = 0; t.size() < taille; ++i)
        t += std::to_string(i) + '\t' + static_cast<char>(graine + i % 26) + "\r\n";
    t.resize(taille);
    return t;
}

// The file systems on which a file's room is kept for later writes.
bool garde_la_place(const std::string& dossier) {
    struct statfs fs {};
    return statfs(dossier.c_str(), &fs) == 0 && (fs.f_type == 0xEF53 || fs.f_type == 0x58465342);
}

std::size_t lit_tout(const std::string& t) {
    std::size_t somme = 0;
    for (std::size_t i = 0; i < t.size(); i += 4096)
        somme += static_cast<unsigned char>(t[i]);
    return somme;
}

class Adosse : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#if defined(__GLIBC__)
        // As the program does: large blocks get mappings of their own.
        mallopt(M_MMAP_THRESHOLD, 8 << 20);
#endif
    }
    void SetUp() override {
        if (!util::Adossement::disponible())
            GTEST_SKIP() << "pas de textes adossés à un fichier sur ce système ou dans cette "
                            "construction";
        char modele[] = "/tmp/glanette_adosse_XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        dossier_ = modele;
        util::Adossement::set_dossier(dossier_);
    }
    void TearDown() override {
        util::Adossement::set_dossier({});
        if (!dossier_.empty()) rmdir(dossier_.c_str());
    }
    std::string dossier_;
};

TEST_F(Adosse, LesOctetsRestentEtLesPagesSontRendues) {
    const std::string attendu = motif(24 * mo);
    std::string t = attendu;
    t.reserve(48 * mo);
    util::Adossement a;
    int pas = 0;
    while (a.avance(t))
        ++pas;
    EXPECT_GE(pas, 4); // by steps, never the whole at once
    EXPECT_GE(a.adosses(), 24 * mo - 8192);
    // Backed, the pages are the file's: none left in the process.
    Residence r = residence(t.data(), t.size());
    EXPECT_LT(r.anonymes, 16u) << "Ko anonymes";
    EXPECT_LT(r.rss, 64u) << "Ko résidents";
    ASSERT_TRUE(t == attendu);
    // Read, they are the process's again, until let go.
    lit_tout(t);
    EXPECT_GT(residence(t.data(), t.size()).rss, 20u * 1024);
    a.relache();
    r = residence(t.data(), t.size());
    EXPECT_LT(r.rss, 64u);
    EXPECT_TRUE(t == attendu);
    // Smaller texts stay in memory.
    std::string petit = motif(util::Adossement::seuil / 2);
    util::Adossement b;
    EXPECT_FALSE(b.avance(petit));
    EXPECT_EQ(b.adosses(), 0u);
}

TEST_F(Adosse, CeQuiEstEcritApresResteApresLeRelachement) {
    std::string attendu = motif(24 * mo);
    std::string t = attendu;
    t.reserve(48 * mo);
    util::Adossement a;
    while (a.avance(t)) {
    }
    // Written the way the box writes: told first, from byte pos on.
    const std::size_t pos = 10 * mo + 123;
    a.avant_ecriture(t, pos);
    EXPECT_LE(a.adosses(), pos);
    t.replace(pos, 7, "remplacé");
    attendu.replace(pos, 7, "remplacé");
    // And bytes written where nobody told: the file holds them too.
    t[4096 * 3 + 5] = '#';
    attendu[4096 * 3 + 5] = '#';
    t.append("suite\r\n");
    attendu.append("suite\r\n");
    a.relache();
    EXPECT_TRUE(t == attendu);
    // Backed again from where the writes began.
    while (a.avance(t)) {
    }
    EXPECT_GE(a.adosses(), 24 * mo - 8192);
    a.relache();
    EXPECT_LT(residence(t.data(), t.size()).rss, 64u);
    EXPECT_TRUE(t == attendu);
}

TEST_F(Adosse, UnTamponDonneAilleursNePerdRien) {
    util::Adossement a;
    {
        std::string t = motif(24 * mo);
        t.reserve(48 * mo);
        while (a.avance(t)) {
        }
    }
    // The backed buffer is gone; another takes its place, at the same
    // addresses as often as not. Letting go of the first one's pages must
    // not touch it, nor must backing it.
    std::string u = motif(24 * mo, 'A');
    u.reserve(48 * mo);
    const std::string attendu = u;
    a.relache();
    EXPECT_TRUE(u == attendu);
    while (a.avance(u)) {
    }
    a.relache();
    EXPECT_TRUE(u == attendu);
    // The buffer moved by its string (a larger room): started over.
    std::string v = std::move(u);
    v.reserve(96 * mo);
    while (a.avance(v)) {
    }
    a.relache();
    EXPECT_TRUE(v == attendu);
    EXPECT_GE(a.adosses(), 24 * mo - 8192);
}

// The steps on their own thread: the text is backed while it is read, and
// stopping waits for one step at most, after which it may change.
TEST_F(Adosse, AuFondPuisArret) {
    std::string attendu = motif(24 * mo);
    std::string t = attendu;
    t.reserve(48 * mo);
    util::Adossement a;
    a.avance_au_fond(t);
    std::size_t somme = 0;
    for (int i = 0; i < 500 && a.au_fond(); ++i) {
        somme += lit_tout(t); // reads while the steps go on
        usleep(10000);
    }
    EXPECT_FALSE(a.au_fond());
    EXPECT_GE(a.adosses(), 24 * mo - 8192);
    a.relache();
    EXPECT_LT(residence(t.data(), t.size()).anonymes, 16u);
    EXPECT_TRUE(t == attendu);

    t.append(motif(8 * mo, 'K'));
    attendu.append(motif(8 * mo, 'K'));
    a.avance_au_fond(t);
    a.arrete();
    a.avant_ecriture(t, 5);
    t[6] = '=';
    attendu[6] = '=';
    EXPECT_TRUE(t == attendu);
    a.avance_au_fond(t);
    for (int i = 0; i < 500 && a.au_fond(); ++i)
        usleep(10000);
    a.relache();
    EXPECT_LT(residence(t.data(), t.size()).rss, 64u);
    EXPECT_TRUE(t == attendu);
    static_cast<void>(somme);
}

// A text shared read-only goes to the file while it is held, under the same
// address; the one who made it keeps every byte once the shares are gone,
// and a small text is given back as it came.
TEST_F(Adosse, UnTextePartageVaAuFichier) {
    const std::string attendu = motif(24 * mo);
    auto original = std::make_shared<const std::string>(attendu);
    auto partage = util::partage_adosse(original);
    ASSERT_EQ(partage.get(), original.get());
    std::size_t anonymes = 0;
    for (int i = 0; i < 500; ++i) {
        anonymes = residence(partage->data(), partage->size()).anonymes;
        if (anonymes < 16) break;
        usleep(10000);
    }
    EXPECT_LT(anonymes, 16u);
    EXPECT_TRUE(*partage == attendu);
    partage.reset();
    EXPECT_TRUE(*original == attendu);
    const auto petit = std::make_shared<const std::string>("petit");
    EXPECT_EQ(util::partage_adosse(petit), petit);
}

TEST_F(Adosse, SansFichierLeTexteResteEnMemoire) {
    util::Adossement::set_dossier(dossier_ + "/absent");
    const std::string attendu = motif(24 * mo);
    std::string t = attendu;
    t.reserve(48 * mo);
    util::Adossement a;
    EXPECT_FALSE(a.avance(t));
    EXPECT_EQ(a.adosses(), 0u);
    a.relache();
    EXPECT_TRUE(t == attendu);
}

// A zone's bytes stay what was written through its pages let go of and its
// growth, which may move it; the pages written are the process's only
// until let go of.
TEST_F(Adosse, UneZoneGardeSesOctets) {
    util::ZoneFichier z = util::ZoneFichier::cree(16 * mo);
    if (!z) {
        EXPECT_FALSE(garde_la_place(dossier_));
        GTEST_SKIP() << "ni ext4 ni XFS: " << dossier_;
    }
    const std::string attendu = motif(40 * mo);
    ASSERT_TRUE(z.reserve(12 * mo));
    std::memcpy(z.octets(), attendu.data(), 12 * mo);
    EXPECT_GT(residence(z.octets(), 12 * mo).rss, 11u * 1024);
    EXPECT_EQ(residence(z.octets(), 12 * mo).anonymes, 0u);
    z.relache(12 * mo);
    EXPECT_LT(residence(z.octets(), 12 * mo).rss, 64u);
    EXPECT_TRUE(std::string_view(z.octets(), 12 * mo) ==
                std::string_view(attendu).substr(0, 12 * mo));

    ASSERT_TRUE(z.agrandit(64 * mo));
    EXPECT_EQ(z.capacite(), 64 * mo);
    ASSERT_TRUE(z.reserve(40 * mo));
    std::memcpy(z.octets() + 12 * mo, attendu.data() + 12 * mo, 28 * mo);
    z.relache(40 * mo);
    EXPECT_TRUE(std::string_view(z.octets(), 40 * mo) == attendu);
    EXPECT_FALSE(z.reserve(65 * mo)); // past its end

    // Moved, the zone is one: the one moved from holds nothing.
    util::ZoneFichier autre = std::move(z);
    EXPECT_FALSE(z);
    EXPECT_TRUE(std::string_view(autre.octets(), 40 * mo) == attendu);
}

// A store of rows past the size that makes a zone: its texts stay whole
// through its growth and its pages let go of, and it holds few in memory.
TEST_F(Adosse, UnGrandMagasinGardeSesTextes) {
    if (!garde_la_place(dossier_)) GTEST_SKIP() << "ni ext4 ni XFS: " << dossier_;
    scan::Magasin m(util::Adossement::seuil);
    const std::string attendu = motif(30 * mo);
    std::vector<std::size_t> places;
    for (std::size_t fait = 0; fait < attendu.size(); fait += 1000) {
        const std::string_view t = std::string_view(attendu).substr(fait, 1000);
        places.push_back(m.copie(t));
        EXPECT_EQ(places.back(), fait);
    }
    EXPECT_LT(residence(m.octets(), m.taille()).rss, 12u * 1024);
    m.relache();
    EXPECT_LT(residence(m.octets(), m.taille()).rss, 64u);
    EXPECT_TRUE(std::string_view(m.octets(), m.taille()) == attendu);
}

#if defined(__linux__)
// A small ext4 file system in a file, mounted on the test's folder for the
// fixture's life: the kind whose room a zone reserves, to fill up for real.
// Mounting needs root, as CI runs.
class PetitExt4 : public Adosse {
protected:
    void SetUp() override {
        Adosse::SetUp();
        if (IsSkipped()) return;
        if (geteuid() != 0) GTEST_SKIP() << "monter un ext4 demande d'être root (comme en CI)";
        image_ = dossier_ + ".img";
        const std::string commande = "truncate -s 24M " + image_ + " && mkfs.ext4 -q -F " + image_ +
                                     " >/dev/null 2>&1 && mount -o loop " + image_ + " " +
                                     dossier_ + " >/dev/null 2>&1";
        if (std::system(commande.c_str()) != 0)
            GTEST_SKIP() << "pas d'ext4 monté par boucle ici (mkfs.ext4, mount -o loop)";
        monte_ = true;
    }
    void TearDown() override {
        if (monte_) umount2(dossier_.c_str(), MNT_DETACH);
        if (!image_.empty()) std::remove(image_.c_str());
        Adosse::TearDown();
    }
    // Fills the file system to its last block.
    void remplit() const {
        std::FILE* f = std::fopen((dossier_ + "/bouchon").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string bloc(4096, 'z');
        while (std::fwrite(bloc.data(), 1, bloc.size(), f) == bloc.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }
    std::string image_;
    bool monte_ = false;
};

// The disk fills up under a store kept by a file: no write into its pages
// ever lacks room (the program would die of it); the bytes go back into
// memory, every one of them, and the store goes on.
TEST_F(PetitExt4, UnMagasinSurUnDisquePleinRevientEnMemoire) {
    scan::Magasin m(48 * mo);
    const std::string attendu = motif(40 * mo);
    std::size_t fait = 0;
    for (; fait < 4 * mo; fait += 1000)
        m.copie(std::string_view(attendu).substr(fait, 1000));
    EXPECT_EQ(residence(m.octets(), m.taille()).anonymes, 0u) << "Ko anonymes: pas de zone";
    remplit();
    for (; fait < attendu.size(); fait += 1000)
        m.copie(std::string_view(attendu).substr(fait, 1000));
    EXPECT_GT(residence(m.octets(), m.taille()).anonymes, 30u * 1024);
    EXPECT_TRUE(std::string_view(m.octets(), m.taille()) == attendu);
    // Grown once in memory, it stays there.
    const std::size_t p = m.place(64 * mo);
    std::memset(m.octets() + p, 'x', 64 * mo);
    EXPECT_TRUE(std::string_view(m.octets(), attendu.size()) == attendu);
}

// The folder's disk fills up while the text is backed: what was backed
// stays, the rest stays in memory, and every byte is still there.
TEST_F(Adosse, DisquePleinEnCours) {
    if (geteuid() != 0) GTEST_SKIP() << "monter un tmpfs plein demande d'être root (comme en CI)";
    ASSERT_EQ(mount("tmpfs", dossier_.c_str(), "tmpfs", 0, "size=8m"), 0) << std::strerror(errno);
    {
        const std::string attendu = motif(24 * mo);
        std::string t = attendu;
        t.reserve(48 * mo);
        util::Adossement a;
        while (a.avance(t)) {
        }
        EXPECT_GT(a.adosses(), 0u);
        EXPECT_LE(a.adosses(), 8 * mo);
        EXPECT_FALSE(a.avance(t)); // no retry against a full disk at each step
        a.avant_ecriture(t, 1000);
        t[2000] = '!';
        a.relache();
        std::string modifie = attendu;
        modifie[2000] = '!';
        EXPECT_TRUE(t == modifie);
    }
    EXPECT_EQ(umount2(dossier_.c_str(), MNT_DETACH), 0);
}
#endif

} // namespace
