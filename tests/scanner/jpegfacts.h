#pragma once

#include <QString>

// What a JPEG file says about itself, read with libjpeg: its size and
// components, the density of its JFIF header and the quality its luminance
// table was scaled for (libjpeg's scaling of the standard table, baseline).
struct JpegFacts
{
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    int densityUnit = -1; // 1: dots per inch
    int xDensity = 0;
    int yDensity = 0;
    int quality = -1; // -1 when no standard quality matches the table
};

JpegFacts readJpegFacts(const QString& path);
