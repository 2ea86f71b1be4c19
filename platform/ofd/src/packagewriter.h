#pragma once

#include "xmlbuilder.h"

#include <quazip.h>

#include <QByteArray>
#include <QSaveFile>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <memory>

namespace ofd {

// One OFD package being written, a page at a time, into a temporary file beside its path. Each
// page's image resource and content part go into the ZIP as the page comes; the parts that list
// every page (Document.xml, DocumentRes.xml) are written at the end, from a few bytes a page. A
// failed step discards the package, and so does destroying it unfinished.
class PackageWriter
{
public:
    PackageWriter(const QString& path, double marginX, double marginY);
    ~PackageWriter();
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;

    // Creates the temporary file and writes OFD.xml.
    bool open();
    // One page showing an image resource of pixelSize pixels that measures imageMm millimetres.
    bool addPage(const QByteArray& data, const QString& suffix, const QSize& pixelSize,
                 const QSizeF& imageMm);
    // Writes the closing parts and renames the package into place.
    bool finish();
    void discard();

    bool isOpen() const { return state == State::Open; }
    int pageCount() const { return pages.size(); }

private:
    enum class State
    {
        New,
        Open,
        Finished,
        Discarded
    };

    bool addEntry(const QString& name, const QByteArray& data, bool compress);
    bool fail();

    QString path;
    double marginX;
    double marginY;
    QSaveFile file;
    std::unique_ptr<QuaZip> zip;
    State state = State::New;
    QVector<PageRef> pages;
    QVector<MediaRef> media;
    QSizeF firstPage;
    int lastUnitId = 0;
};

} // namespace ofd
