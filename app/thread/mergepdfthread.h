#pragma once

#include "imvarahelper/imvarahelper.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class MergeOutput;
class PageOrientation;
class QTemporaryDir;
class TiffPageReader;
class hpdfoperation;
struct MImage;

// Combines the selected images into one PDF document, one page per image in
// selection order (every page of a multi-page TIFF file, in its order), on a
// thread of its own. Every input is checked first; a
// damaged or too small input refuses the whole merge. The user's files are
// never changed: a JPEG the PDF writer refuses becomes a page through a
// re-encoded copy in a private temporary folder. A merge whose thread is asked
// to stop gives up before its next page, or before it publishes the document,
// and writes nothing; like a refusal that names no file, it ends with empty
// lists in signalHaveErrorPic.
class MergePDFThread : public QObject
{
    Q_OBJECT

public:
    explicit MergePDFThread(QObject* parent = nullptr);
    ~MergePDFThread() override;

    // Each input's path bytes, as the folder lists them.
    void setFileList(QList<QByteArray> list);

public slots:
    void startMerge();

signals:
    void signalSingleFileMergeOver(QString filePath, int fileIndex);
    void signalOver();
    // The inputs that refused the merge, their paths as shown; both lists are
    // empty when no input is to blame (the document could not be written).
    void signalHaveErrorPic(QStringList damaged, QStringList tooSmall);

private:
    struct Page;

    // How the merge ended: its document written, or the inputs that refused it.
    struct End
    {
        bool written = false;
        QStringList damaged;
        QStringList tooSmall;
    };

    // The merge itself; startMerge then hands the memory it freed back to the system and tells its end.
    void merge();
    // Ends the merge without a document, naming the inputs to blame.
    void refuse(const QStringList& damaged = QStringList(), const QStringList& tooSmall = QStringList());

    // The damaged inputs, the last input first.
    QStringList checkPicFileValid();
    // Adds the inputs smaller than 10 x 10 pixels to tooSmall and the ones
    // that do not load to damaged, the last input first.
    void checkPicFileSize(QStringList& damaged, QStringList& tooSmall);
    // A copy of the JPEG that the PDF writer takes, turned as the original states.
    bool reencodeJpeg(const QByteArray& path, const QByteArray& copyPath, const PageOrientation& orientation);
    // Writes the pages into output's temporary file; false (the end refused,
    // naming the file that broke it) when a page failed.
    bool mergePages(MergeOutput& output);
    // The pages of the input when it is a TIFF file, every one of them a page; null for the other
    // formats, which give one page each.
    std::unique_ptr<TiffPageReader> tiffPagesOf(int index);
    // tiffPages: what tiffPagesOf gave the input, whose page pageNumber is read.
    bool preparePage(int index, TiffPageReader* tiffPages, int pageNumber, Page& page);
    int addPage(hpdfoperation& writer, const Page& page, const QByteArray& target);

    bool imageLibraryReady() const;
    MImage* loadWithImageLibrary(const QByteArray& path);
    void releaseImage(MImage* image);

    QList<QByteArray> fileList;
    ImvaraHelper imageHelper;
    bool imageHelperLoaded = false;
    std::unique_ptr<QTemporaryDir> copyFolder;
    End end;
};
