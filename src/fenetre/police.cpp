/*
 * Builds fonts sized in pixels, and fits a caption to its button by narrowing the letters.
 */
#include "police.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>

QFont police(int px, bool gras) {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(px);
    f.setBold(gras);
    return f;
}

void legende(QAbstractButton* b, const QString& texte) {
    b->setText(texte);
    QFont f = b->font();
    // Measured at natural width, so an earlier narrowing doesn't carry over.
    f.setStretch(QFont::Unstretched);
    // Room taken by the frame, or by the check box's square.
    const int marge = qobject_cast<QCheckBox*>(b) ? 22 : 8;
    const int voulu = QFontMetrics(f).horizontalAdvance(texte) + marge;
    // 100 wanted on 80 pixels gives stretch 80; under 50 a caption may still overflow.
    if (voulu > b->width()) f.setStretch(std::max(50, 100 * b->width() / voulu));
    b->setFont(f);
}
