/*
 * Reads parts of an OFD package's ZIP through QuaZip. read() selects a part by its case-sensitive
 * name, checks the stated size against maxSize, then inflates it in 64 KiB chunks. On any failure
 * data is left empty and a warning is logged.
 */
#include "packagearchive.h"

#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QtGlobal>

namespace ofd {

bool PackageArchive::open(const QString& path)
{
    zip.setZipName(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        qWarning("%s is not a readable OFD package (%d)", qUtf8Printable(path), zip.getZipError());
        return false;
    }
    return true;
}

bool PackageArchive::read(const QString& part, qint64 maxSize, QByteArray& data)
{
    data.clear();
    if (!zip.setCurrentFile(part, QuaZip::csSensitive)) {
        qWarning("the OFD package has no part %s", qUtf8Printable(part));
        return false;
    }
    QuaZipFileInfo64 info;
    // The size stated in the directory is checked first, so an oversized part is refused before
    // anything is inflated.
    if (!zip.getCurrentFileInfo(&info) || info.uncompressedSize > quint64(maxSize)) {
        qWarning("part %s of the OFD package is unreadable or too large", qUtf8Printable(part));
        return false;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot open part %s of the OFD package (%d)", qUtf8Printable(part), file.getZipError());
        return false;
    }
    // The sizes in the directory may lie; the limit holds for what is actually inflated.
    char chunk[65536];
    bool ok = true;
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        // A read error, or a chunk that would take data past maxSize, stops the loop; with maxSize
        // 100 and 96 bytes already read, a 5-byte chunk is refused.
        if (n < 0 || data.size() + n > maxSize) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        data.append(chunk, int(n));
    }
    file.close();
    // The error is read after close(), which is where QuaZip checks the inflated data against the
    // part's stored checksum.
    if (!ok || file.getZipError() != UNZ_OK) {
        qWarning("part %s of the OFD package is damaged (%d)", qUtf8Printable(part), file.getZipError());
        data.clear();
        return false;
    }
    return true;
}

} // namespace ofd
