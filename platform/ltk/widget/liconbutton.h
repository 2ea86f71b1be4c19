#pragma once

#include <QPushButton>

// A square button that shows only its icon, on a rounded (or, with
// setEnabledCircle, round) plate that reacts to the mouse.
class LIconButton : public QPushButton
{
    Q_OBJECT
public:
    explicit LIconButton(QWidget* parent = nullptr);
    explicit LIconButton(const QIcon& icon, QWidget* parent = nullptr);

    bool enabledCircle() const { return m_circle; }
    void setEnabledCircle(bool circle);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_circle = false;
};
