#pragma once

#include <QString>

namespace ofd {

// Names of parts inside an OFD package. A reference is relative to the folder of the part that holds
// it, or to the package root when it starts with "/"; it may not climb above the root.
class PackagePath
{
public:
    // The folder of a part name ("Doc_0/Document.xml" gives "Doc_0", a root part gives "").
    static QString folderOf(const QString& part);
    // The part name that reference names from folder; false when it is empty or leaves the package.
    static bool resolve(const QString& folder, const QString& reference, QString& result);
};

} // namespace ofd
