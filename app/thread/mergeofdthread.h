#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class OfdDocumentWriter;
class PictureReader;

// Combines the selected images and OFD documents into one OFD document, on a
// thread of its own: each image is a page (each page of a multi-page TIFF
// file), each OFD document gives all its pages, in selection order. PDF inputs refuse the merge. Pages go
// into the document as they are read, so a long merge holds one input at a time; a JPEG file shown as stored
// goes in as its own bytes. A merge that fails, or whose thread is asked to stop before the document is
// published, writes nothing.
class MergeOFDThread : public QObject
{
    Q_OBJECT

public:
    explicit MergeOFDThread(QObject* parent = nullptr);

    // Each input's path bytes, as the folder lists them.
    void setFileList(QList<QByteArray> list);

    // The page as it goes to the writer: one byte a pixel for grey and palette
    // pictures, three for colour, transparency laid over white, as on paper.
    static QImage compactPage(const QImage& image);

public slots:
    void startMerge();

signals:
    // After each input whose pages are in the document: its path (as shown)
    // and its index in the list (from 0).
    void signalSingleFileMergeOver(QString filePath, int fileIndex);
    void signalOFDOver();
    // The first input that broke the merge (its path as shown): in damaged when it cannot be
    // read, in tooSmall when it is under 10 x 10 pixels. Both lists are empty
    // when no input is to blame (a PDF input, the document not written).
    void signalHaveErrorPic(QStringList damaged, QStringList tooSmall);

private:
    enum class PageResult
    {
        Added,
        Unreadable,
        TooSmall,
        NotWritten
    };

    // How the merge ended: its document written, or the input that broke it.
    struct End
    {
        bool written = false;
        QStringList damaged;
        QStringList tooSmall;
    };

    // The merge itself; startMerge then hands the memory it freed back to the system and tells its end.
    void merge();
    PageResult addDocument(OfdDocumentWriter& writer, const QByteArray& path);
    PageResult addImage(OfdDocumentWriter& writer, PictureReader& reader, const QByteArray& path);
    // path opens the file (LocalFile::pathBytes()).
    PageResult addTiffPages(OfdDocumentWriter& writer, const QByteArray& path);
    void fail(PageResult result = PageResult::NotWritten, const QByteArray& path = QByteArray());

    QList<QByteArray> fileList;
    End end;
};
