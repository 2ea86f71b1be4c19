#pragma once

#include <QWidget>

// The toolkit's plain widget, the base of pages. Style sheets and the
// toolkit palette apply to it as to any widget.
class LWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    // Draws a style sheet's background, which a plain QWidget subclass skips.
    void paintEvent(QPaintEvent* event) override;
};
