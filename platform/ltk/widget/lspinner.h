#pragma once

#include <QWidget>

class QTimer;

// A busy indicator: an accent-coloured arc turning on a faint ring while the
// spinner plays.
class LSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit LSpinner(QWidget* parent = nullptr);

    bool isPlaying() const;
    QSize sizeHint() const override;

public slots:
    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advance();

    QTimer* m_timer;
    int m_angle = 0;
};
