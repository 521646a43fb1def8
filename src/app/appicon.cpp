#include "app/appicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC6, 0x28, 0x28));
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));

    // A trace that swings hard in the middle, as a strong shake does.
    const qreal y = s / 2;
    const qreal swings[] = {0, 0.04, -0.06, 0.1, -0.3, 0.34, -0.22, 0.12, -0.06, 0.03, 0};
    QPainterPath trace(QPointF(s * 0.14, y));
    for (int i = 1; i < 11; ++i)
        trace.lineTo(QPointF(s * (0.14 + 0.072 * i), y + s * swings[i]));
    p.setPen(QPen(Qt::white, qMax(1.5, s / 16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    return pixmap;
}

} // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(drawIcon(size));
    return icon;
}
