/*
 * Forwards reading to the OFD module's paginorOfdReadFile entry, resolved once into a static;
 * false without it.
 */
#include "helper/ofddocumentreader.h"

#include "helper/ofdmodule.h"

bool OfdDocumentReader::readFile(const QString& path, QVector<QImage>& images)
{
    static const auto read =
        OfdModule::entry<bool (*)(const QString*, QVector<QImage>*)>("paginorOfdReadFile");
    return read && read(&path, &images);
}
