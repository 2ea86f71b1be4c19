/*
 * Reads into a local list and copies it out only at the end, so images is left as it was when
 * opening or any page fails.
 */
#include "ofdreader.h"

#include "documentreader.h"
#include "packagearchive.h"

namespace ofd {

bool Reader::readFile(const QString& path, QVector<QImage>& images)
{
    PackageArchive archive;
    if (!archive.open(path)) {
        return false;
    }
    QVector<QImage> pages;
    DocumentReader reader(archive);
    if (!reader.readPages(pages)) {
        return false;
    }
    images = pages;
    return true;
}

} // namespace ofd
