#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

struct tiff;

// The pages of a TIFF file, one at a time, read with libtiff (strips and tiles, every compression and
// sample layout it knows) and shown the way each page's Orientation tag states. Fax and office software
// keep a whole document in one file, page after page; the image library reads only the first picture of
// a file, and its reader mirrors the pages whose rows are stored as columns. A page is 8-bit grey (grey
// and black-and-white pages) or RGB, transparency put on white, with the density the page states, else
// the program's default one. A page of more than 2^28 pixels, or whose stored data cannot cover what its
// header claims, is refused before it is allocated. One instance serves one file and one thread.
class TiffPageReader
{
public:
    // path opens the file (LocalFile::pathBytes()).
    explicit TiffPageReader(const QByteArray& path);
    ~TiffPageReader();
    TiffPageReader(const TiffPageReader&) = delete;
    TiffPageReader& operator=(const TiffPageReader&) = delete;

    // Whether a file's first four bytes are those of a TIFF file (classic or big).
    static bool isTiff(const QByteArray& head);

    // Whether the file is a TIFF file libtiff opens.
    bool isOpen() const { return m_tiff != nullptr; }
    // 0 when the file does not open.
    int pageCount() const { return m_pageCount; }
    // The size a page is shown at, from its header alone; invalid when there is no such page.
    QSize shownSize(int index);
    // The page as it is shown; null when it is missing, damaged or refused.
    QImage page(int index);

private:
    bool select(int index);

    tiff* m_tiff = nullptr;
    qint64 m_fileSize = 0;
    int m_pageCount = 0;
};
