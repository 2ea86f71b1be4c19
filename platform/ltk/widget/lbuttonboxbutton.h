#pragma once

#include <QPushButton>

// One segment of an LButtonBox: text, or icon and text, drawn on the box's
// plate; a checked segment shows in the accent colour.
class LButtonBoxButton : public QPushButton
{
    Q_OBJECT
public:
    explicit LButtonBoxButton(const QString& text, QWidget* parent = nullptr);
    LButtonBoxButton(const QIcon& icon, const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
