#pragma once

#include <QImage>

#include <cmath>

// The density, in dots per inch, at which a page image whose file states none is placed in a PDF or OFD
// document. One value for every road into a document (scan, capture, both merges), so the pages of one
// document never differ in size only by the way they came in.
namespace PageDensity {
constexpr int kDefaultDpi = 200;
constexpr double kMetresPerInch = 0.0254;

// A density in dots per inch as the dots per metre a QImage keeps it in, and back.
inline int dotsPerMetre(double dpi)
{
    return int(std::lround(dpi / kMetresPerInch));
}
inline int dpiOf(int dotsPerMetre)
{
    return int(std::lround(dotsPerMetre * kMetresPerInch));
}

// Gives picture the density stated, or the default one when either side states none: Qt gives a new
// picture the screen's, which says nothing about the page.
inline void setDensity(QImage& picture, double xDpi, double yDpi)
{
    const bool stated = xDpi > 0 && yDpi > 0;
    picture.setDotsPerMeterX(dotsPerMetre(stated ? xDpi : kDefaultDpi));
    picture.setDotsPerMeterY(dotsPerMetre(stated ? yDpi : kDefaultDpi));
}
} // namespace PageDensity
