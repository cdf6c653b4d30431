#pragma once
// How a dialog or message box takes its place on the desktop. It stays a window of its own, with
// no parent widget and no owner, yet it is kept transient for the window that opened it, so the
// desktop opens it over that window and keeps it above it while it is shown. A window of fixed
// size stays that size: where the program draws its own title bar (Wayland), whose maximise
// button ignores the window's flags, a request to maximise or to go full screen is followed and
// then undone, instead of answering the desktop with a size that would break the protocol (until
// the desktop gives the window its size back, the window doesn't size itself). A
// dialog larger than its screen shows its controls in a scrolling area that fits the screen.
// It decides nothing about what the dialog holds.

class QDialog;
class QWidget;

namespace forms {

// The window a dialog opened now opens over: the modal window on top, else the active window,
// else the first visible main window; null when there is none.
QWidget* opener();

// Makes `window` (a top-level widget without parent) transient for the window that is the
// opener when it is shown, and keeps its fixed size, if it has one, as described above.
void keepOverOpener(QWidget* window);

// When `dialog`, with a title bar and borders, is larger than the available area of the
// screen it opens on, moves its controls into a scrolling area that fits that area. The controls
// keep their places, sizes and tab order.
void fitOnScreen(QDialog* dialog);

// Room that a desktop's title bar and borders take around a window, in pixels, near enough.
constexpr int kFrameWidthPx = 8;
constexpr int kFrameHeightPx = 40;

} // namespace forms
