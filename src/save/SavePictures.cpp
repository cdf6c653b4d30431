/*
 * Draws the save dialog's cancel cross at run time, as two red antialiased diagonals on a 10-pixel
 * canvas.
 */
#include "SavePictures.h"

#include "ProgramIcons.h"

#include <QPainter>

QPixmap icons::cancelPicture() {
    QPixmap pm = icons::canvas(10);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(1, 1, 8, 8);
    p.drawLine(8, 1, 1, 8);
    return pm;
}
