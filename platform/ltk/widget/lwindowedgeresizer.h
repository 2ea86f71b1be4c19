#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Lets the window manager resize a frameless window from its edges: the
// cursor changes near an edge, and a press there starts a system resize.
// Windows of a fixed size and maximised windows are left alone.
class LWindowEdgeResizer : public QObject
{
    Q_OBJECT
public:
    explicit LWindowEdgeResizer(QWidget* window);

    // Watches the native window of the widget; call again when it changes.
    void attach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges edgesAt(const QPoint& position) const;
    bool resizable() const;
    void showCursorFor(Qt::Edges edges);

    QWidget* m_window;
    QPointer<QWindow> m_handle;
    Qt::Edges m_cursorEdges;
};
