#pragma once

#include <QIcon>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class LWindowButton;
class QHBoxLayout;
class QLabel;

// The title bar of a toolkit window: the window's icon at the left, widgets
// the program adds at the left, centre or right, the title in the centre
// while no widget is placed there, then the menu button and the window
// buttons that the window's flags allow (minimise, maximise, close). It moves
// the window once a press has been dragged past the platform's drag distance
// and maximises it on a double click. Its height is
// 50 pixels, 40 in the compact mode, and changes at once with the mode.
class LTitlebar : public QWidget
{
    Q_OBJECT
public:
    explicit LTitlebar(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon& icon);

    // The menu shown by the menu button; the title bar does not own it.
    void setMenu(QMenu* menu);
    QMenu* menu() const { return m_menu; }
    void setMenuVisible(bool visible);
    bool menuIsVisible() const { return m_menuVisible; }
    void setMenuDisabled(bool disabled);

    // Places widget at the left (Qt::AlignLeft), the centre (Qt::AlignHCenter,
    // also the default) or the right (Qt::AlignRight); vertical flags align it
    // within the bar. The title bar takes the widget over as a child.
    void addWidget(QWidget* widget, Qt::Alignment alignment = Qt::Alignment());
    void removeWidget(QWidget* widget);

    // Shows or hides the buttons as the window's flags ask; the window calls
    // this when it is shown.
    void updateWindowButtons();

    QSize sizeHint() const override;

signals:
    void menuAboutToShow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applySizeMode();
    void updateIcon();
    void updateTitle();
    void placeCentre();
    void showMenu();
    void toggleMaximized();

    QHBoxLayout* m_layout;
    QLabel* m_iconLabel;
    QWidget* m_leftArea;
    QHBoxLayout* m_leftLayout;
    QWidget* m_rightArea;
    QHBoxLayout* m_rightLayout;
    QWidget* m_centreArea;
    QHBoxLayout* m_centreLayout;
    QLabel* m_titleLabel;
    LWindowButton* m_menuButton;
    LWindowButton* m_minButton;
    LWindowButton* m_maxButton;
    LWindowButton* m_closeButton;

    QString m_title;
    QIcon m_icon;
    QPointer<QMenu> m_menu;
    bool m_menuVisible = true;
    int m_centreWidgets = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_dragOffset;
};
