#include "filelistfixture.h"
#include "testwait.h"

#include "helper/globalhelper.h"
#include "windows/zvr/filelistform_zvr.h"

#include <QDateTime>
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
    QTest::qWait(0);
    return QTest::qWaitFor([&page] { return !page.isLoading(); }, paginortest::guardMs(timeoutMs)) &&
           (QTest::qWait(0), !page.isLoading());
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
