#include "DialogWindow.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>

namespace {

// Where the program draws the title bars itself and the desktop holds it to the size it asks
// for in a maximised or full-screen state.
bool drawsOwnTitleBars() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;

// Watches one window: sets its transient parent when it is shown and keeps its fixed size.
class Keeper : public QObject {
  public:
    explicit Keeper(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QStringLiteral("keepOverOpener"));
        window->installEventFilter(this);
    }

    // A window of fixed size (its minimum equal to its maximum) gets no maximum, so that it can
    // take any size the desktop orders; it is then brought back to the fixed size by hand.
    void keepSize() {
        if (!drawsOwnTitleBars())
            return;
        const QSize least = m_window->minimumSize();
        if (least == m_window->maximumSize() && !least.isEmpty()) {
            m_size = least;
            m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        if (!m_size.isValid() || m_pending)
            return;
        if (m_restoring && m_window->size() == m_size)
            m_restoring = false; // the desktop has given the window its own size again
        if (m_window->windowState() & kLarge) {
            // The desktop has done as it was asked; now it is asked to undo it. It gives the
            // window back its size itself: until then the window must keep the size it has.
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pending = false;
                    m_restoring = true;
                    m_window->showNormal();
                },
                Qt::QueuedConnection);
        } else if (m_window->size() != m_size && !m_restoring && !large()) {
            // Resized by its edges: back to its size.
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pending = false;
                    if (!large() && !m_restoring)
                        m_window->resize(m_size);
                },
                Qt::QueuedConnection);
        }
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::LayoutRequest:
            // A window sizes itself again when it is shown (a maximised window is shown again
            // when it is restored) and on a layout request. While the desktop holds it at the
            // size it configured, it must not: a strict desktop ends the program for another
            // size. Its own size comes back from the desktop.
            if (held())
                return true;
            if (e->type() == QEvent::Show)
                shown();
            break;
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            keepSize();
            break;
        default:
            break;
        }
        return false;
    }

  private:
    void shown() {
        QWindow* handle = m_window->windowHandle();
        if (!handle)
            return;
        if (!handle->transientParent()) {
            const QWidget* below = forms::opener();
            if (below && below != m_window && below->windowHandle())
                handle->setTransientParent(below->windowHandle());
        }
        if (!m_watching) {
            // The title bar's own buttons change the state of the window, not of the widget:
            // the maximum must be gone before the desktop answers.
            connect(handle, &QWindow::windowStateChanged, this, [this] { keepSize(); });
            m_watching = true;
        }
        keepSize();
    }

    // Maximised or full screen, or not yet given its own size back.
    bool held() const { return m_size.isValid() && (m_restoring || large()); }

    bool large() const {
        const QWindow* handle = m_window->windowHandle();
        return (m_window->windowState() & kLarge) || (handle && handle->windowStates() & kLarge);
    }

    QWidget* m_window;
    QSize m_size;             // the fixed size, once known
    bool m_restoring = false; // asked to leave a maximised or full-screen state
    bool m_watching = false;
    bool m_pending = false;
};

} // namespace

QWidget* forms::opener() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window)
            return w;
    return nullptr;
}

void forms::keepOverOpener(QWidget* window) {
    // Only a Keeper bears that name; Keeper has no meta-object of its own to look it up by.
    auto* keeper = static_cast<Keeper*>(
        window->findChild<QObject*>(QStringLiteral("keepOverOpener"), Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new Keeper(window);
    keeper->keepSize();
}

void forms::fitOnScreen(QDialog* dialog) {
    const QWidget* below = opener();
    QScreen* screen = below ? below->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size() - QSize(kFrameWidthPx, kFrameHeightPx);
    const QSize size = dialog->size();
    if (size.width() <= room.width() && size.height() <= room.height())
        return;

    // The controls that take the focus, in the order they take it.
    QList<QWidget*> order;
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            order << w;

    auto* area = new QScrollArea(dialog);
    area->setObjectName(QStringLiteral("fitOnScreen"));
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setFixedSize(size);
    for (QObject* child : dialog->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == area || w->isWindow())
            continue;
        const bool hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        w->setParent(content);
        w->setHidden(hidden);
    }
    area->setWidget(content);
    const QSize fitted = size.boundedTo(room);
    dialog->setFixedSize(fitted);
    area->setGeometry(0, 0, fitted.width(), fitted.height());
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}
