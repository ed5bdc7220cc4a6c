// Qt's own clipboard: the route on Windows, on the offscreen platform, and
// wherever no route of our own can run. Its reads answer at once.
#include "mise_qt.h"
#include "presse_papier.h"
#include "presse_papier_x11.h"
#include "texte.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool PressePapier::met_texte_crlf(std::shared_ptr<const std::string> texte) {
#ifdef Q_OS_WIN
    return met_texte(*texte);
#else
    return met_texte(texte::crlf_en_lf(*texte));
#endif
}

bool octets_de_texte_latin1(std::string_view octets) {
    return octets.find('\0') == std::string_view::npos;
}

bool octets_de_texte(std::string_view octets) {
    return octets_de_texte_latin1(octets) && texte::utf8_bien_forme(octets);
}

namespace {

// A password manager marks what it copies so that clipboard tools leave it
// alone: KeePassXC and KDE programs with a MIME type, Windows programs with
// registered clipboard formats.
bool secret(const QMimeData& d) {
    const QString kde = QStringLiteral("x-kde-passwordManagerHint");
    if (d.hasFormat(kde) && d.data(kde) == "secret") return true;
#ifdef Q_OS_WIN
    for (const QString& f : d.formats()) {
        if (f.contains(QStringLiteral("ExcludeClipboardContentFromMonitorProcessing"))) return true;
        if (f.contains(QStringLiteral("CanIncludeInClipboardHistory"))) {
            const QByteArray v = d.data(f);
            if (v.size() >= 4 && v.count('\0') == v.size()) return true; // a DWORD of 0
        }
    }
#endif
    return false;
}

// A text type whose bytes are no text (a picture offered as text by a
// bridge) holds no text: its raw UTF-8 where the platform hands it over, and
// a decoded text holding a NUL.
bool est_texte(const QMimeData& d) {
    const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
    if (d.formats().contains(utf8)) {
        const QByteArray b = d.data(utf8);
        if (!octets_de_texte(std::string_view(b.constData(), std::size_t(b.size())))) return false;
    }
    return !d.text().contains(QChar(0));
}

#ifdef Q_OS_WIN
// The characters of t that the ANSI code page cannot store: toLocal8Bit()
// would put "?" or a look-alike ("O" for "Ω") in their place.
QString intranscriptibles(const QString& t, const QByteArray& octets) {
    if (QString::fromLocal8Bit(octets) == t) return {};
    QString r;
    for (const char32_t c : t.toUcs4()) {
        const QString s = QString::fromUcs4(&c, 1);
        if (QString::fromLocal8Bit(s.toLocal8Bit()) != s && !r.contains(s)) r += s;
    }
    return r.isEmpty() ? QStringLiteral("?") : r;
}
#endif

class PressePapierQt : public PressePapier {
public:
    explicit PressePapierQt(QObject* parent) : PressePapier(parent) {
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
                [this](QClipboard::Mode m) {
                    if (m == QClipboard::Clipboard) emit changement();
                });
    }

    bool signale_changements() const override { return true; }

    void demande_lecture() override {
        const QMimeData* d = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!d) {
            emit illisible();
            return;
        }
        Lecture l;
        if (secret(*d)) {
            l.secret = true;
        } else if (d->hasText() && est_texte(*d)) {
            const QString t = d->text();
            const QByteArray b = t.toLocal8Bit();
#ifdef Q_OS_WIN
            const QString manque = intranscriptibles(t, b);
            if (!manque.isEmpty()) {
                l.secret = true;
                emit hors_code_page(manque);
            } else
#endif
                l.texte.assign(b.constData(), static_cast<std::size_t>(b.size()));
        }
        livre(std::move(l));
    }

    bool met_texte(std::string texte) override {
        mise_.met(texte);
        return true;
    }

    bool vide() override {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        return true;
    }

    bool possede() const override {
        return QGuiApplication::clipboard()->ownsClipboard() && mise_.toujours_la();
    }

private:
    MiseQt mise_;
};

} // namespace

std::unique_ptr<PressePapier> cree_presse_papier_qt(QObject* parent) {
    return std::make_unique<PressePapierQt>(parent);
}

std::unique_ptr<PressePapier> cree_presse_papier(QObject* parent) {
#ifdef GLANETTE_WAYLAND
    if (auto p = cree_presse_papier_wayland(parent)) return p;
#endif
#ifdef GLANETTE_X11
    if (auto p = cree_presse_papier_x11(parent)) {
        static_cast<PressePapierX11*>(p.get())->lit_de_lui_meme();
        return p;
    }
#endif
    return cree_presse_papier_qt(parent);
}
