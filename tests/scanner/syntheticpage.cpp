/*
 * Builds the test's scanned pages and turns them back into images. makePage paints a dark lid with
 * light sheets of word-like bars through QPainter on an RGB canvas. It then copies the rows into a
 * packed byte buffer, either RGB or converted to grey. image() undoes that packing so a page can
 * be compared with a saved file.
 */
#include "syntheticpage.h"

#include <QPainter>

#include <cstring>

QImage SyntheticPage::image() const
{
    // Only 3 selects RGB; any other bytesPerPixel is treated as one grey byte.
    const QImage::Format format = bytesPerPixel == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
    QImage result(width, height, format);
    // Copied row by row because QImage pads each scan line to a multiple of four bytes while
    // pixels is packed. For example, 201 RGB pixels take 603 bytes, but the scan line takes 604.
    for (int y = 0; y < height; ++y) {
        std::memcpy(result.scanLine(y), pixels.constData() + qint64(y) * width * bytesPerPixel,
                    size_t(width) * bytesPerPixel);
    }
    return result;
}

SyntheticPage makePage(int width, int height, const QVector<QRect>& sheets, int bytesPerPixel)
{
    QImage canvas(width, height, QImage::Format_RGB888);
    canvas.fill(QColor(52, 56, 60));
    QPainter painter(&canvas);
    painter.setPen(Qt::NoPen);
    for (const QRect& sheet : sheets) {
        painter.setBrush(QColor(236, 234, 226));
        painter.drawRect(sheet);
        // Lines of "words" with a margin, as a printed page has.
        painter.setBrush(QColor(40, 40, 46));
        // For a 300 x 200 sheet: margin 37, line max(4, 6) = 6, so rows start 74 below the top and
        // repeat every 12 pixels.
        const int margin = sheet.width() / 8;
        const int line = qMax(4, sheet.height() / 30);
        for (int y = sheet.top() + 2 * margin; y + line < sheet.bottom() - margin; y += 2 * line) {
            for (int x = sheet.left() + margin, word = 0; x < sheet.right() - margin; ++word) {
                // Word lengths cycle through 3 to 6 line heights, 18 to 36 pixels here, and are
                // clipped at the right margin.
                const int length = qMin(line * (3 + (word * 5 + y) % 4), sheet.right() - margin - x);
                painter.drawRect(x, y, length, line * 2 / 3);
                x += length + line;
            }
        }
    }
    painter.end();

    SyntheticPage page;
    page.width = width;
    page.height = height;
    page.bytesPerPixel = bytesPerPixel;
    page.sheets = sheets;
    // Converted once, before the copy, so that grey rows are one byte per pixel.
    const QImage rows = bytesPerPixel == 3 ? canvas : canvas.convertToFormat(QImage::Format_Grayscale8);
    page.pixels.resize(int(qint64(width) * height * bytesPerPixel));
    for (int y = 0; y < height; ++y) {
        std::memcpy(page.pixels.data() + qint64(y) * width * bytesPerPixel, rows.constScanLine(y),
                    size_t(width) * bytesPerPixel);
    }
    return page;
}
