#pragma once

#include <QStringList>
#include <QWidget>

class QSlider;

// The toolkit's slider: a QSlider with an optional tip over the handle (for
// example the current value) and optional labels under the groove, spread
// evenly from the start to the end. Range, value, steps and the signals follow
// QAbstractSlider's rules exactly, and the signals come from the LSlider itself.
class LSlider : public QWidget
{
    Q_OBJECT
public:
    explicit LSlider(QWidget* parent = nullptr);
    explicit LSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }

    Qt::Orientation orientation() const;
    void setOrientation(Qt::Orientation orientation);

    int value() const;
    int minimum() const;
    int maximum() const;
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);
    int pageStep() const;
    void setPageStep(int step);
    int singleStep() const;
    void setSingleStep(int step);

    QStringList belowTicks() const { return m_belowTicks; }
    // Texts under the groove; blank texts keep their place without showing.
    void setBelowTicks(const QStringList& ticks);
    QString tipValue() const { return m_tip; }
    // A short text shown over the handle; empty hides it.
    void setTipValue(const QString& tip);

    void setMouseWheelEnabled(bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setValue(int value);

signals:
    void valueChanged(int value);
    void sliderMoved(int position);
    void sliderPressed();
    void sliderReleased();
    void rangeChanged(int minimum, int maximum);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateMargins();
    QFont labelFont() const;
    int labelHeight() const;
    // The horizontal span the handle's centre moves along, in this widget.
    QPair<qreal, qreal> handleSpan() const;

    QSlider* m_slider;
    QStringList m_belowTicks;
    QString m_tip;
    bool m_wheelEnabled = true;
};
