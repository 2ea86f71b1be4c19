#include "lmainwindow.h"

#include "ltitlebar.h"
#include "lwindowedgeresizer.h"

#include <lguiapplicationhelper.h>

#include <QEvent>
#include <QPainter>

LMainWindow::LMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), m_titlebar(new LTitlebar(this)), m_resizer(new LWindowEdgeResizer(this))
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    setMenuWidget(m_titlebar);
    // The title bar replaces the system frame, so it is where the window's
    // title has to show.
    connect(this, &QWidget::windowTitleChanged, m_titlebar, &LTitlebar::setTitle);
    updateFrame();
}

void LMainWindow::setVisible(bool visible)
{
    if (visible) {
        if (!(windowFlags() & Qt::FramelessWindowHint)) {
            setWindowFlag(Qt::FramelessWindowHint, true);
        }
        m_titlebar->updateWindowButtons();
        updateFrame();
    }
    QMainWindow::setVisible(visible);
    if (visible) {
        m_resizer->attach();
    }
}

void LMainWindow::updateFrame()
{
    // The hairline is drawn in the margin; a maximised window has no edge.
    const int margin = (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 0 : 1;
    setContentsMargins(margin, margin, margin, margin);
}

void LMainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        m_titlebar->updateWindowButtons();
        updateFrame();
    }
    QMainWindow::changeEvent(event);
}

void LMainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (contentsMargins().left() == 0) {
        return;
    }
    QPainter painter(this);
    const LPalette toolkit = LGuiApplicationHelper::instance()->applicationPalette();
    QColor border = toolkit.color(QPalette::Active, LPalette::FrameBorder);
    // Darker than a hairline inside a window: this one separates the window
    // from whatever lies behind it.
    border.setAlpha(qMin(255, border.alpha() * 2));
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
