#include "filelistfixture.h"
#include "testwait.h"

#include "helper/globalhelper.h"
#include "windows/zvr/filelistform_zvr.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QTest>

FileListFixture::FileListFixture()
{
    GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("savepath"), m_dir.path());
}

bool FileListFixture::writeImage(const QString& name, const QColor& colour, int width, int height) const
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    const QByteArray format = suffix == QLatin1String("jpeg") ? QByteArray("jpg") : suffix.toLatin1();
    return image.save(path(name), format.constData());
}

bool FileListFixture::writeBytes(const QString& name, const QByteArray& bytes) const
{
    QFile file(path(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool FileListFixture::age(const QString& name, int seconds) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadWrite) && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                                                               QFileDevice::FileModificationTime);
}

void FileListFixture::writeSetting(const QString& key, const QString& value)
{
    GlobalHelper::writeSettingValue(QStringLiteral("set"), key, value);
}

bool FileListFixture::waitForRows(FileListForm_ZVR& page, int timeoutMs)
{
    // The listing runs on a worker; its result is applied from the event loop.
    // A notice that comes meanwhile (a write into a file of the folder is
    // reported once it has been quiet a while) starts one more listing, which is waited for too.
    const QDeadlineTimer deadline(paginortest::guardMs(timeoutMs));
    do {
        QTest::qWait(0);
        if (!QTest::qWaitFor([&page] { return !page.isLoading(); },
                             int(qMax<qint64>(1, deadline.remainingTime())))) {
            return false;
        }
        QTest::qWait(0);
    } while (page.isLoading());
    return true;
}

QStringList FileListFixture::shownNames(const FileListForm_ZVR& page)
{
    QStringList names;
    const QSortFilterProxyModel* proxy = page.picViewProxyModel;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        names << proxy->index(row, 0).data(FileListForm_ZVR::NameRole).toString();
    }
    return names;
}
