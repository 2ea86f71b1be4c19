/*
 * Shared drawing helpers for the style: control sizes that shrink in compact mode, hover and
 * pressed shades that depend on the theme, alpha blending, rounded and shadowed panels, and SVG
 * glyphs tinted to one colour. The size helpers ask the application helper for the compact flag on
 * every call, so their results follow a mode change at once. Glyphs are rendered once and then
 * cached for each name, size, colour and pixel ratio.
 */
#include "lstylehelper.h"

#include <lguiapplicationhelper.h>

#include <QDebug>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QWidget>

namespace LStyleHelper {

int controlHeight()
{
    return LGuiApplicationHelper::instance()->isCompactMode() ? 24 : 36;
}

int titlebarHeight()
{
    return LGuiApplicationHelper::instance()->isCompactMode() ? 40 : 50;
}

int frameRadius()
{
    return LGuiApplicationHelper::instance()->isCompactMode() ? 6 : 8;
}

bool isDark(const QPalette& palette)
{
    return LGuiApplicationHelper::toColorType(palette) == LGuiApplicationHelper::DarkType;
}

QColor hoverColor(const QColor& color, bool dark)
{
    // The shift has the opposite sign on dark and light palettes; pressedColor below uses larger
    // steps of 12 and -10.
    return LGuiApplicationHelper::adjustColor(color, 0, 0, dark ? 6 : -4, 0, 0, 0, 0);
}

QColor pressedColor(const QColor& color, bool dark)
{
    return LGuiApplicationHelper::adjustColor(color, 0, 0, dark ? 12 : -10, 0, 0, 0, 0);
}

QColor blend(const QColor& background, const QColor& c)
{
    // Source-over with an opaque result; the background's own alpha is ignored. For example, white
    // at alpha 0.5 over black gives grey 0.5 at alpha 1.
    const qreal a = c.alphaF();
    return QColor::fromRgbF(background.redF() * (1 - a) + c.redF() * a,
                            background.greenF() * (1 - a) + c.greenF() * a,
                            background.blueF() * (1 - a) + c.blueF() * a, 1.0);
}

void fillRoundedRect(QPainter* painter, const QRectF& rect, qreal radius, const QColor& color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(rect, radius, radius);
    painter->restore();
}

void drawFloatingPanel(QPainter* painter, const QRectF& rect, qreal radius, const QColor& fill,
                       const QColor& border, const QColor& shadow)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    // A few widening rings of falling alpha read as a soft shadow and cost far
    // less than a blur effect on every repaint.
    const int rings = 4;
    for (int i = rings; i >= 1; --i) {
        QColor c = shadow;
        // With 4 rings, the outermost ring (i=4) gets a tenth of the shadow alpha and the
        // innermost (i=1) four tenths.
        c.setAlphaF(shadow.alphaF() * (rings + 1 - i) / (rings * 2.5));
        painter->setPen(QPen(c, 1.0));
        // The bottom grows by one more pixel than the top, so the shadow sits lower. At i=1 the
        // top edge moves down 0.5 and the bottom edge down 1.5.
        const QRectF r = rect.adjusted(-i + 0.5, -i + 1.5, i - 0.5, i + 0.5);
        painter->drawRoundedRect(r, radius + i, radius + i);
    }
    painter->setPen(QPen(border, 1.0));
    painter->setBrush(fill);
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it stays sharp.
    painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

QPixmap tinted(const QPixmap& pixmap, const QColor& color)
{
    if (pixmap.isNull()) {
        return pixmap;
    }
    QPixmap result = pixmap;
    QPainter painter(&result);
    // SourceIn keeps the pixmap's alpha and replaces its colour, so the glyph keeps its shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

QPixmap glyph(const QString& name, const QSize& size, const QColor& color, const QWidget* widget)
{
    const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    // The key holds every input, so a glyph in another colour or at another ratio gets its own
    // entry.
    const QString key = QStringLiteral("ltk-glyph-%1-%2x%3-%4-%5")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.name(QColor::HexArgb))
                            .arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        return cached;
    }
    QSvgRenderer renderer(QStringLiteral(":/ltk/glyphs/%1.svg").arg(name));
    if (!renderer.isValid()) {
        qWarning() << "no toolkit glyph named" << name;
        // A failed lookup is not cached, so the warning comes again on each call.
        return QPixmap();
    }
    // The pixmap is sized in device pixels; setting the ratio afterwards makes it report its
    // logical size.
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size * ratio)));
    }
    pixmap = tinted(pixmap, color);
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace LStyleHelper
