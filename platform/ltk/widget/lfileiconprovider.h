#pragma once

#include <QCoreApplication>
#include <QFileIconProvider>

// File icons and type names as the desktop shows them: the icon theme's
// icon for the file's type when it has one, else the toolkit's own artwork
// for images, PDF and OFD documents, folders and other files; the type name
// is the description of the file's content type.
class LFileIconProvider : public QFileIconProvider
{
    Q_DECLARE_TR_FUNCTIONS(LFileIconProvider)

public:
    LFileIconProvider();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
