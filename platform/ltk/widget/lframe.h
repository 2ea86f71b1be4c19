#pragma once

#include <QFrame>

// QFrame that can draw itself as a rounded panel: its background role fills a
// rounded rectangle, and a frame shape other than NoFrame adds a hairline.
class LFrame : public QFrame
{
    Q_OBJECT
public:
    explicit LFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    bool frameRounded() const { return m_rounded; }
    void setFrameRounded(bool rounded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_rounded = false;
};
