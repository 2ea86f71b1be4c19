#pragma once

#include <QByteArray>
#include <QDate>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace ofd {

// One entry of a document's page list.
struct PageRef
{
    int id = 0;
    QString baseLoc;
};

// One image resource of a document.
struct MediaRef
{
    int id = 0;
    QString file;
};

// The XML parts of an OFD package, in the OFD namespace; all lengths in millimetres.
class XmlBuilder
{
public:
    static QByteArray ofdEntry(const QString& docId, const QDate& creationDate, const QString& docRoot);
    static QByteArray document(const QSizeF& pageArea, int maxUnitId, const QString& documentRes,
                               const QVector<PageRef>& pages);
    static QByteArray documentRes(const QString& baseLoc, const QVector<MediaRef>& media);
    static QByteArray pageContent(const QSizeF& pageSize, const QRectF& imageBox, int layerId, int objectId,
                                  int resourceId);

    // A length as OFD writes it: at most three decimals, no trailing zeros.
    static QString number(double value);
};

} // namespace ofd
