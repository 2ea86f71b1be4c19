#pragma once

#include "ofdglobal.h"

#include <QImage>
#include <QString>
#include <QVector>

namespace ofd {

// Reads the pages of an OFD document as images.
class OFDCPP_EXPORT Reader
{
public:
    // On success images holds one image per page in page order (a page of several image objects is
    // composed into one image) and true is returned. A damaged package, a page without images or a
    // missing resource gives false and leaves images unchanged.
    bool readFile(const QString& path, QVector<QImage>& images);
};

} // namespace ofd
