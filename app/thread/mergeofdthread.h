#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

// Combines the selected images and OFD documents into one OFD document, on a
// thread of its own: each image is a page, each OFD document gives all its
// pages, in selection order. PDF inputs refuse the merge.
class MergeOFDThread : public QObject
{
    Q_OBJECT

public:
    explicit MergeOFDThread(QObject* parent = nullptr);

    void setFileList(QStringList list);

    // The page as it is kept while the merge gathers pages: one byte a pixel
    // for grey and palette pictures, three for colour, transparency laid over
    // white, so a long merge holds no 32-bit pages.
    static QImage compactPage(const QImage& image);

public slots:
    void startMerge();

signals:
    void signalOFDOver();
    void signalHaveErrorPic(QStringList damaged, QStringList tooSmall);

private:
    void fail();

    QStringList fileList;
};
