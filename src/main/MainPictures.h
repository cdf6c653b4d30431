#pragma once
// The small pictures of the main window's start and stop commands, drawn at run time
// (16 x 16). The save command shows the program's diskette (ProgramIcons).

#include <QPixmap>

namespace icons {
QPixmap startPicture();
QPixmap stopPicture();
} // namespace icons
