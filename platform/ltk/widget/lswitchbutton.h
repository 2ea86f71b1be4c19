#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch. checkedChanged is sent on every change of the state, by
// the user or by setChecked.
class LSwitchButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit LSwitchButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    void checkedChanged(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void animateTo(bool checked);

    QVariantAnimation* m_animation;
    qreal m_position = 0; // 0 off, 1 on
};
