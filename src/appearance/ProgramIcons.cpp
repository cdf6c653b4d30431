/*
 * Draws the program's pictures with QPainter at run time, each on a transparent square from
 * canvas(). The icon is a 4 x 4 grid for the numbers 1 to 16, with the cells of the primes in
 * yellow on teal, and appIcon holds it at 32 and 16 pixels.
 */
#include "ProgramIcons.h"

#include <QPainter>

namespace {

// A sieve: a grid of cells with the primes lit.
QPixmap sieve(int size) {
    QPixmap pm = icons::canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, size, size, QColor(0, 128, 128));
    // At size 32 each cell is 8 with a pad of 1; at size 16 a cell is 4 and the pad is held at 1
    // by max.
    const int n = 4, cell = size / n, pad = std::max(1, cell / 6);
    for (int i = 0; i < n * n; ++i) {
        const int v = i + 1;
        bool prime = v > 1;
        // Trial division up to the square root; 1 stays unlit because v > 1 is false, so 2, 3, 5,
        // 7, 11 and 13 light up.
        for (int d = 2; d * d <= v; ++d)
            if (v % d == 0)
                prime = false;
        const QRect r((i % n) * cell + pad, (i / n) * cell + pad, cell - 2 * pad, cell - 2 * pad);
        p.fillRect(r, prime ? QColor(255, 230, 80) : QColor(0, 90, 90));
    }
    return pm;
}
} // namespace

QPixmap icons::appPixmap32() {
    return sieve(32);
}

QIcon icons::appIcon() {
    QIcon icon;
    icon.addPixmap(sieve(32));
    icon.addPixmap(sieve(16));
    return icon;
}

QPixmap icons::savePicture() {
    QPixmap pm = icons::canvas(16);
    QPainter p(&pm);
    p.fillRect(1, 1, 14, 14, QColor(40, 60, 140));
    p.fillRect(4, 1, 8, 5, QColor(230, 230, 230));
    p.fillRect(9, 2, 2, 3, QColor(40, 60, 140));
    p.fillRect(3, 9, 10, 6, QColor(255, 255, 255));
    return pm;
}

QPixmap icons::canvas(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}
