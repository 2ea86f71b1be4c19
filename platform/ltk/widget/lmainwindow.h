#pragma once

#include <QMainWindow>

class LTitlebar;
class LWindowEdgeResizer;

// The toolkit's main window: a frameless QMainWindow whose title bar is the
// toolkit's LTitlebar (on top, as the menu widget), with a hairline border and
// resizable edges. The title bar's buttons follow the window's flags, so a
// window that clears the minimise and maximise hints shows only the close
// button. The frameless hint is added again whenever the window is shown, so
// windows that set their own flags keep the toolkit's frame.
class LMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit LMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    LTitlebar* titlebar() const { return m_titlebar; }

    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateFrame();

    LTitlebar* m_titlebar;
    LWindowEdgeResizer* m_resizer;
};
