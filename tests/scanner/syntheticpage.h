#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QVector>

// A scanned page as the scanner library delivers it: rows of width x 3 bytes
// (red, green, blue) or width bytes (grey) without gaps. The page is a dark
// scanner lid with light sheets of printed lines on it.
struct SyntheticPage
{
    int width = 0;
    int height = 0;
    int bytesPerPixel = 3;
    QVector<QRect> sheets;
    QByteArray pixels;

    // The pixels as an image, for comparing with what was saved.
    QImage image() const;
};

SyntheticPage makePage(int width, int height, const QVector<QRect>& sheets, int bytesPerPixel = 3);
