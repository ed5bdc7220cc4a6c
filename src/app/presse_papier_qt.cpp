// Qt's own clipboard: the route on Windows, on the offscreen platform, and
// wherever no route of our own can run. Its reads answer at once.
#include "presse_papier.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class PressePapierQt : public PressePapier {
public:
    // The signal also fires for the X11 selection and the macOS find buffer, so the mode is
    // checked: selecting text with the mouse must not count as a copy.
    explicit PressePapierQt(QObject* parent) : PressePapier(parent) {
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
                [this](QClipboard::Mode m) {
                    if (m == QClipboard::Clipboard) emit changement();
                });
    }

    bool signale_changements() const override { return true; }

    // Emits exactly one signal, illisible or lu, before it returns, so the receiver has to be
    // connected before the call.
    void demande_lecture() override {
        const QMimeData* d = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!d) {
            emit illisible();
            return;
        }
        Lecture l;
        // KeePassXC and KDE programs mark a password so.
        const QString marque = QStringLiteral("x-kde-passwordManagerHint");
        // A marked password leaves with `secret` set and `texte` empty: its text is not even
        // fetched.
        if (d->hasFormat(marque) && d->data(marque) == "secret") {
            l.secret = true;
        } else if (d->hasText()) {
            const QByteArray b = d->text().toLocal8Bit();
            l.texte.assign(b.constData(), static_cast<std::size_t>(b.size()));
        }
        // Content without text, an image for one, also arrives here, as a reading with an empty
        // text and `secret` false.
        emit lu(std::move(l));
    }

    // The bytes are decoded with the same local 8-bit encoding that demande_lecture encodes to.
    // setText reports no outcome, so true only says that the request was handed to Qt.
    bool met_texte(const std::string& texte) override {
        QGuiApplication::clipboard()->setText(
            QString::fromLocal8Bit(texte.data(), static_cast<qsizetype>(texte.size())),
            QClipboard::Clipboard);
        return true;
    }

    bool vide() override {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        return true;
    }

    bool possede() const override { return QGuiApplication::clipboard()->ownsClipboard(); }
};

} // namespace

std::unique_ptr<PressePapier> cree_presse_papier_qt(QObject* parent) {
    return std::make_unique<PressePapierQt>(parent);
}

// The order is the preference: Wayland, then X11, each only when compiled in. A null from either
// passes to the next, and Qt's route closes the chain.
std::unique_ptr<PressePapier> cree_presse_papier(QObject* parent) {
#ifdef GLANETTE_WAYLAND
    if (auto p = cree_presse_papier_wayland(parent)) return p;
#endif
#ifdef GLANETTE_X11
    if (auto p = cree_presse_papier_x11(parent)) return p;
#endif
    return cree_presse_papier_qt(parent);
}
