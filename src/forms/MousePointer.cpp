/*
 * Sets the application-wide pointer by removing every stacked override cursor, then pushing the
 * wait cursor only for the hourglass value; any other value leaves the default.
 */
#include "MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

void pointer::setMousePointer(int value) {
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (value == kHourglass)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
