/*
 * Lets a top-level widget be resized from its edges by filtering mouse events on its native
 * QWindow. Moves with no button held set a resize cursor for the edge under the pointer, and a
 * left press on an edge hands the resize to the window system. The filter sits on the handle, not
 * on the widget, so attach must run once the handle exists and again whenever it changes. The
 * grips are kGrip pixels wide and do nothing while the window is maximised, full-screen, minimised
 * or of fixed size.
 */
#include "lwindowedgeresizer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {
// How close to an edge, in pixels, a press resizes instead of reaching the
// widget under it.
const int kGrip = 5;
} // namespace

LWindowEdgeResizer::LWindowEdgeResizer(QWidget* window) : QObject(window), m_window(window) {}

void LWindowEdgeResizer::attach()
{
    // Attaching to the same handle again does nothing; a new handle takes the filter over, and a
    // null one only drops the old filter.
    QWindow* handle = m_window->windowHandle();
    if (handle == m_handle) {
        return;
    }
    if (m_handle) {
        m_handle->removeEventFilter(this);
    }
    m_handle = handle;
    if (m_handle) {
        m_handle->installEventFilter(this);
    }
}

bool LWindowEdgeResizer::resizable() const
{
    const Qt::WindowStates states = m_window->windowState();
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
        return false;
    }
    // A window whose minimum and maximum sizes match cannot be resized, so it has no grips.
    return m_window->minimumSize() != m_window->maximumSize();
}

Qt::Edges LWindowEdgeResizer::edgesAt(const QPoint& position) const
{
    Qt::Edges edges;
    if (!resizable()) {
        return edges;
    }
    // Left excludes right and top excludes bottom, so a corner combines one edge of each pair;
    // e.g. in a 400x300 window, (398, 2) gives RightEdge and TopEdge.
    if (position.x() < kGrip) {
        edges |= Qt::LeftEdge;
    } else if (position.x() >= m_window->width() - kGrip) {
        edges |= Qt::RightEdge;
    }
    if (position.y() < kGrip) {
        edges |= Qt::TopEdge;
    } else if (position.y() >= m_window->height() - kGrip) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

void LWindowEdgeResizer::showCursorFor(Qt::Edges edges)
{
    // The cursor changes only when the edge set changes, and an empty set restores the widget's
    // own cursor through unsetCursor.
    if (edges == m_cursorEdges) {
        return;
    }
    m_cursorEdges = edges;
    if (!edges) {
        m_window->unsetCursor();
        return;
    }
    Qt::CursorShape shape = Qt::SizeAllCursor;
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom)) {
        shape = Qt::SizeFDiagCursor;
    } else if ((right && top) || (left && bottom)) {
        shape = Qt::SizeBDiagCursor;
    } else if (left || right) {
        shape = Qt::SizeHorCursor;
    } else {
        shape = Qt::SizeVerCursor;
    }
    m_window->setCursor(shape);
}

bool LWindowEdgeResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The cursor reacts only while no button is held, so a drag keeps the cursor it started
        // with.
        if (mouse->buttons() == Qt::NoButton) {
            showCursorFor(edgesAt(mouse->pos()));
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = edgesAt(mouse->pos());
        // The press is consumed only when the system accepts the resize; otherwise it reaches the
        // window as usual.
        if (mouse->button() == Qt::LeftButton && edges && m_handle->startSystemResize(edges)) {
            return true;
        }
        break;
    }
    case QEvent::Leave:
        // Leaving the window clears any edge cursor.
        showCursorFor(Qt::Edges());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
