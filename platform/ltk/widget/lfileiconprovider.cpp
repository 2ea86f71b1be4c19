/*
 * Supplies file icons and type names. Each lookup checks directories first, then the "ofd" suffix
 * in any letter case, then the MIME type. The MIME type is matched by file name extension only, so
 * file contents are not read. Icons come from the icon theme and fall back to artwork bundled
 * under :/ltk/filetypes. Type names come from the MIME comment, or from a label built on the
 * suffix.
 */
#include "lfileiconprovider.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>

namespace {

QIcon artwork(const char* name)
{
    return QIcon(QStringLiteral(":/ltk/filetypes/%1.svg").arg(QLatin1String(name)));
}

bool isOfd(const QFileInfo& info)
{
    return info.suffix().compare(QLatin1String("ofd"), Qt::CaseInsensitive) == 0;
}

} // namespace

LFileIconProvider::LFileIconProvider() = default;

QIcon LFileIconProvider::icon(IconType type) const
{
    switch (type) {
    case Folder:
        return QIcon::fromTheme(QStringLiteral("folder"), artwork("filetype_folder"));
    case File:
        return QIcon::fromTheme(QStringLiteral("text-x-generic"), artwork("filetype_document"));
    default:
        // Icon types other than Folder and File use the base class's icons.
        return QFileIconProvider::icon(type);
    }
}

QIcon LFileIconProvider::icon(const QFileInfo& info) const
{
    if (info.isDir()) {
        return icon(Folder);
    }
    if (isOfd(info)) {
        return QIcon::fromTheme(QStringLiteral("application-ofd"), artwork("filetype_ofd"));
    }
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    QIcon fallback = artwork("filetype_document");
    if (mime.name() == QLatin1String("application/pdf")) {
        fallback = artwork("filetype_pdf");
    } else if (mime.name().startsWith(QLatin1String("image/"))) {
        fallback = artwork("filetype_image");
    }
    // The chain is the MIME type's own theme icon, then its generic theme icon, then the bundled
    // artwork. A PNG file with neither theme icon gets filetype_image.
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), fallback));
}

QString LFileIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir()) {
        return tr("Folder");
    }
    if (isOfd(info)) {
        return tr("OFD document");
    }
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    // The default MIME type and empty comments are skipped, so an unmatched "data.xyz" is labelled
    // "XYZ file", and a name with no suffix "File".
    if (mime.isValid() && !mime.isDefault() && !mime.comment().isEmpty()) {
        return mime.comment();
    }
    return info.suffix().isEmpty() ? tr("File") : tr("%1 file").arg(info.suffix().toUpper());
}
