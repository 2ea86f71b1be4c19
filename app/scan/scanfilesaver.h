#pragma once

#include "imvarahelper/imvarahelper.h"

#include <QString>

// The writers of the scan pipeline, one per output format. Each writes the
// file it is given and reports whether that file is complete; choosing the
// name and moving the file into the scan folder is the caller's.
class ScanFileSaver
{
public:
    // Pixels are rows of width * channels bytes without gaps: 3 channels
    // red, green, blue, or 1 channel grey.
    // A JPEG of quality 50 stating dpi as its density.
    static bool saveJpeg(const unsigned char* pixels, int width, int height, int channels,
                         const QString& path, int dpi);
    // A PNG stating dpi as its density.
    static bool savePng(const unsigned char* pixels, int width, int height, int channels, const QString& path,
                        int dpi);
    // Any format the image library writes, named by the path's suffix.
    static bool saveWithLibrary(ImvaraHelper& lib, MImage* image, const QString& path, int dpi);
    // A one-page PDF of the JPEG. When the writer refuses it, the JPEG is
    // written anew at 200 dpi and quality 80 beside itself (by the image
    // library when lib is given, else by the JPEG codec) and tried once more;
    // the original JPEG is never touched.
    static bool savePdf(ImvaraHelper* lib, const QString& jpegPath, const QString& pdfPath);
    // A one-page OFD document of the JPEG.
    static bool saveOfd(const QString& jpegPath, const QString& ofdPath);

private:
    ScanFileSaver() = delete;
};
