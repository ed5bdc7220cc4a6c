#include "images.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap fleche(const QColor& haut, const QColor& bas, const QColor& trait) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    // The arrow: a shaft from x 1 to 8, a head from 8 to 15, pointing right.
    const QPolygon moitie_haute({{1, 5}, {8, 5}, {8, 1}, {15, 8}, {1, 8}});
    const QPolygon moitie_basse({{1, 8}, {15, 8}, {8, 15}, {8, 11}, {1, 11}});
    g.setPen(Qt::NoPen);
    g.setBrush(haut);
    g.drawPolygon(moitie_haute);
    g.setBrush(bas);
    g.drawPolygon(moitie_basse);
    g.setPen(trait);
    g.drawLine(1, 8, 14, 8);
    return p;
}

} // namespace

QIcon image_fleche_droite() {
    QIcon i;
    i.addPixmap(fleche(QColor(0, 0, 255), QColor(0, 0, 128), QColor(255, 0, 0)), QIcon::Normal);
    i.addPixmap(fleche(QColor(128, 128, 128), QColor(128, 128, 128), QColor(255, 255, 255)),
                QIcon::Disabled);
    return i;
}

QIcon image_graphique() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(64, 64, 64));
    g.drawLine(1, 1, 1, 14);
    g.drawLine(1, 14, 15, 14);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 0, 255), 1.5));
    g.drawPolyline(QPolygonF({{2.5, 11}, {5.5, 7}, {8.5, 9}, {11.5, 3}, {14.5, 5}}));
    g.setPen(QPen(QColor(200, 0, 0), 1.5));
    g.drawPolyline(QPolygonF({{2.5, 5}, {5.5, 10}, {8.5, 12}, {11.5, 10}, {14.5, 12}}));
    return QIcon(p);
}

QPixmap image_logo() {
    QPixmap p(90, 40);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Three ears of grain gathered in a sheaf, then the name.
    g.setPen(QPen(QColor(150, 110, 20), 2));
    for (int i = -1; i <= 1; ++i)
        g.drawLine(16, 36, 16 + i * 8, 10);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(230, 180, 40));
    for (int i = -1; i <= 1; ++i)
        g.drawEllipse(QPointF(16 + i * 8, 9), 3, 6);
    // The name takes the rest of the picture; a font wider than DejaVu is
    // drawn smaller rather than cut at the picture's edge.
    const QString nom = QStringLiteral("Glanette");
    const int gauche = 29, place = p.width() - gauche - 1;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    for (int px = 13;; --px) {
        f.setPixelSize(px);
        const QRect encre = QFontMetrics(f).boundingRect(nom);
        if (px <= 8 || (encre.left() >= 0 && encre.right() < place)) break;
    }
    g.setFont(f);
    g.setPen(QColor(128, 0, 0));
    g.drawText(QRect(gauche, 0, place, 40), Qt::AlignVCenter | Qt::AlignLeft, nom);
    return p;
}
