#pragma once
// The save dialog's own picture, drawn at run time: a cross for cancelling (10 x 10). Its
// diskette is the program's (ProgramIcons), which the main window shows too.

#include <QPixmap>

namespace icons {
QPixmap cancelPicture();
} // namespace icons
