/*
 * Paints the icon in code, afresh for each size instead of scaling one picture, with all measures
 * proportional to the size.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>

QImage appIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1e, 0x88, 0xe5));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.2, size * 0.2);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // Truncated to whole pixels: size 32 gives 19 from 19.84.
    font.setPixelSize(int(size * 0.62));
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("鱼"));
    // Painting has to end before the image is handed back, while the painter still exists.
    painter.end();
    return image;
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    return icon;
}
