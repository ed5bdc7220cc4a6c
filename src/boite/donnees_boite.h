// The selection handed out by a drag or as the X11 primary selection. Its
// text is made only when another program (or a drop) reads it, so that
// selecting a hundred megabytes costs nothing until they are pasted; if the
// box's text changes meanwhile, the bytes are kept first.
#pragma once

#include <QMimeData>
#include <QPointer>
#include <string>

class BoiteTexte;

namespace boite {

class DonneesBoite : public QMimeData {
    Q_OBJECT
public:
    DonneesBoite(BoiteTexte* source, std::size_t de, std::size_t a);

    // The box it came from while its bytes [de, a) still stand there.
    const BoiteTexte* source() const { return fige_ ? nullptr : source_.data(); }
    std::size_t de() const { return de_; }
    std::size_t a() const { return a_; }
    // The box's text is about to change: keep the bytes.
    void fige();

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& type, QMetaType genre) const override;

private:
    QPointer<BoiteTexte> source_;
    std::size_t de_, a_;
    bool fige_ = false;
    std::string octets_;
};

} // namespace boite
