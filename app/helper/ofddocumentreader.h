#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// The OFD library's document reader (ofd::Reader) as the program calls it,
// through the OFD module loaded at the first document (helper/ofdmodule.h).
// Without the module no document reads.
class OfdDocumentReader
{
public:
    // As ofd::Reader::readFile: one image per page in page order, or false
    // with images unchanged.
    static bool readFile(const QString& path, QVector<QImage>& images);

private:
    OfdDocumentReader() = delete;
};
