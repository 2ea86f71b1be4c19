#pragma once

#include <QAbstractButton>

// A flat button of a title bar drawing one of the toolkit's glyphs
// ("window_close", "window_minimize", ...) in the text colour. The close
// button turns red under the mouse.
class LWindowButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit LWindowButton(const QString& glyph, QWidget* parent = nullptr);

    QString glyph() const { return m_glyph; }
    void setGlyph(const QString& glyph);

    QSize sizeHint() const override;

    // Whether the button shows itself under the pointer now.
    bool isHovered() const;
    // Ends the hover and pressed look, e.g. once a popup the button opened closes.
    void resetPointerState();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString m_glyph;
};
