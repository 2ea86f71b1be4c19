#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// How a picture file says its stored pixels are to be shown: the eight orientations of an Exif block or
// a TIFF Orientation tag, with their numbers. Every reader of the program shows a page the way its file
// states, and every way comes down to the same two steps: an optional mirror of the stored picture left
// to right, then a clockwise turn by 0, 90, 180 or 270 degrees. A page of the program's own scans states
// none and is shown as stored.
class PageOrientation
{
public:
    enum class Value
    {
        TopLeft = 1,     // as stored
        TopRight = 2,    // mirrored left to right
        BottomRight = 3, // turned half round
        BottomLeft = 4,  // mirrored top to bottom
        LeftTop = 5,     // mirrored along the main diagonal (transposed)
        RightTop = 6,    // to be turned a quarter clockwise
        RightBottom = 7, // mirrored along the other diagonal
        LeftBottom = 8,  // to be turned a quarter anticlockwise
    };

    PageOrientation() = default;
    explicit PageOrientation(Value value) : m_value(value) {}
    // A number outside 1 to 8 states none.
    static PageOrientation fromNumber(int number);
    // What the Exif block of a JPEG file's APP1 segment states, from the file's first bytes (the
    // segments before its scan data are enough); none for a file without one or with a damaged one.
    static PageOrientation ofJpeg(const QByteArray& data);

    Value value() const { return m_value; }
    bool isUpright() const { return m_value == Value::TopLeft; }
    // Mirrored left to right before the turn.
    bool mirrored() const;
    // The clockwise turn after the mirror: 0, 90, 180 or 270.
    int clockwiseDegrees() const;
    bool swapsSides() const { return clockwiseDegrees() % 180 != 0; }
    // The size shown for a picture stored at this size.
    QSize shownSize(const QSize& stored) const { return swapsSides() ? stored.transposed() : stored; }
    // The picture as it is to be shown, its density turned with it; the picture itself when upright.
    QImage shown(const QImage& stored) const;

private:
    Value m_value = Value::TopLeft;
};
