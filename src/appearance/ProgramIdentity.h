#pragma once
// The program's name, "Tamizo": the application's name, the main window's title and the title
// of a message box given none. It sets nothing and knows no window.

#include <QString>

namespace program {
inline QString title() {
    return QStringLiteral("Tamizo");
}
} // namespace program
