#pragma once

#include <quazip.h>

#include <QByteArray>
#include <QString>

namespace ofd {

// The ZIP container of an OFD package, opened for reading. Parts are read whole, up to a size limit,
// and their checksums are verified.
class PackageArchive
{
public:
    bool open(const QString& path);
    bool read(const QString& part, qint64 maxSize, QByteArray& data);

private:
    QuaZip zip;
};

} // namespace ofd
