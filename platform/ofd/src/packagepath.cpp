/*
 * Resolves part references inside an OFD package by walking their steps over a stack of folder
 * names, starting from the given folder or from the root.
 */
#include "packagepath.h"

#include <QStringList>

namespace ofd {

QString PackagePath::folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

bool PackagePath::resolve(const QString& folder, const QString& reference, QString& result)
{
    QString ref = reference.trimmed();
    ref.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (ref.isEmpty()) {
        return false;
    }
    QStringList parts;
    // A reference starting with "/" ignores the folder and starts from the root.
    if (!ref.startsWith(QLatin1Char('/'))) {
        parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }
    for (const QString& step : ref.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QLatin1String(".")) {
            continue;
        }
        if (step == QLatin1String("..")) {
            // Climbing above the root fails: from "Doc_0", "../../x" removes Doc_0 and then finds
            // nothing left to remove.
            if (parts.isEmpty()) {
                return false;
            }
            parts.removeLast();
            continue;
        }
        parts.append(step);
    }
    // A reference that ends at the root itself, such as "." or "/", names no part.
    if (parts.isEmpty()) {
        return false;
    }
    result = parts.join(QLatin1Char('/'));
    return true;
}

} // namespace ofd
