/*
 * Opens a file by its raw path bytes and names it /proc/self/fd/<n>, which reaches the same open
 * descriptor for as long as m_file holds it.
 */
#include "helper/localfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LocalFile::LocalFile(const QByteArray& localPath)
{
    if (localPath.isEmpty()) {
        return;
    }
    const int fd = ::open(localPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info
    {
    };
    // On any failure here the instance stays closed, with size -1 and an empty path.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) ||
        !m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    // Only a regular file has a meaningful st_size; for a pipe or device it is 0.
    m_size = S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
    m_path = "/proc/self/fd/" + QByteArray::number(fd);
}
