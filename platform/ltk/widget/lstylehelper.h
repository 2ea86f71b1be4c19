#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

// Measures and drawing routines shared by the toolkit's style and widgets, so
// that every control has the same corners, heights and state colours.
namespace LStyleHelper {

// Height of buttons, fields and boxes: 36 pixels, 24 in the compact mode.
int controlHeight();
// Height of a window's title bar: 50 pixels, 40 in the compact mode.
int titlebarHeight();
// Corner radius of buttons, fields and grouped rows.
int frameRadius();

bool isDark(const QPalette& palette);
// The fill of a control under the mouse and pressed, derived from its rest fill.
QColor hoverColor(const QColor& color, bool dark);
QColor pressedColor(const QColor& color, bool dark);
// c over the background, as an opaque colour.
QColor blend(const QColor& background, const QColor& c);

void fillRoundedRect(QPainter* painter, const QRectF& rect, qreal radius, const QColor& color);
// A raised panel: a soft shadow of a few pixels around rect, the fill, a hairline.
void drawFloatingPanel(QPainter* painter, const QRectF& rect, qreal radius, const QColor& fill,
                       const QColor& border, const QColor& shadow);

// One of the toolkit's single-colour glyphs (":/ltk/glyphs/<name>.svg") drawn
// at size in color, for the device pixel ratio of widget.
QPixmap glyph(const QString& name, const QSize& size, const QColor& color, const QWidget* widget = nullptr);
// pixmap with every pixel replaced by color, alpha kept.
QPixmap tinted(const QPixmap& pixmap, const QColor& color);

} // namespace LStyleHelper
