#pragma once

#include <QWidget>

// A panel that floats over other content: rounded, and with the blurred
// background on, a frosted translucent plate with a soft shadow; with it off,
// a plain translucent plate. Children are laid out as in any widget.
class LFloatingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LFloatingWidget(QWidget* parent = nullptr);

    bool blurBackgroundIsEnabled() const { return m_blurBackground; }
    void setBlurBackgroundEnabled(bool enabled);

    // Corner radius of the plate; 12 unless set.
    int radius() const { return m_radius; }
    void setRadius(int radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_blurBackground = true;
    int m_radius = 12;
};
