#include "Form.h"

#include "Twips.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>

Form::Form(QWidget* parent) : QMainWindow(parent), m_surface(new PictureBox(this, false)) {
    setCentralWidget(m_surface);
}

int Form::menuBarHeightPx() const {
    if (!menuBar() || menuBar()->actions().isEmpty())
        return 0;
    const int h = menuBar()->heightForWidth(width());
    return h > 0 ? h : menuBar()->sizeHint().height();
}

void Form::setClientSizeTwips(double width, double height) {
    resize(twips::toPx(width), twips::toPx(height) + menuBarHeightPx());
}

float Form::Width() const {
    return static_cast<float>(twips::fromPx(width() + 2 * kFramePx));
}

float Form::Height() const {
    return static_cast<float>(twips::fromPx(height() + kCaptionPx + 2 * kFramePx));
}

double Form::ScaleWidth() const {
    return twips::fromPx(width());
}

double Form::ScaleHeight() const {
    return twips::fromPx(std::max(0, height() - menuBarHeightPx()));
}

void Form::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // The client surface must have its new size before anything paints on it.
    if (layout())
        layout()->activate();
    const int below = std::max(0, height() - menuBarHeightPx());
    if (m_surface->size() != QSize(width(), below))
        m_surface->setGeometry(0, menuBarHeightPx(), width(), below);
    Form_Resize();
}

void Form::openMenuBar() {
    QMenuBar* bar = menuBar();
    if (bar->actions().isEmpty())
        return;
    // Alt pressed and released alone, as the window gets it from the keyboard: the bar takes the
    // keyboard with its first menu lit. Down then opens that menu.
    QKeyEvent altPressed(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(this, &altPressed);
    QKeyEvent altReleased(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &altReleased);
    if (!bar->hasFocus()) { // a style without that handling: open the first menu at least
        bar->setActiveAction(bar->actions().constFirst());
        return;
    }
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &down);
}
