/*
 * Puts a byte buffer at a path in one step. The bytes go to a newly created hidden file in the
 * same folder and are flushed with fsync; only then is that file renamed onto the path. The
 * helpers below build the temporary name, write with retries, and move without replacing. Every
 * failure after the temporary file exists unlinks it before returning false.
 */
#include "imvara/atomicfile.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace imvara {

namespace {

std::string folderOf(const std::string& path)
{
    // A bare name such as "a.jpg" lives in the current folder, and "/a.jpg" in the root.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside the target that nobody can predict.
std::string temporaryName(const std::string& path)
{
    std::random_device entropy;
    // Two 32-bit draws make one 64-bit token. "scans/a.jpg" becomes "scans/.a.jpg." followed by 16
    // hex digits, and the 18 characters fit the 24-byte buffer.
    const uint64_t token = (uint64_t(entropy()) << 32) ^ uint64_t(entropy());
    char suffix[24];
    std::snprintf(suffix, sizeof(suffix), ".%016llx", static_cast<unsigned long long>(token));
    return folderOf(path) + "/." + nameOf(path) + suffix;
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is simply retried.
        if (written < 0 && errno == EINTR)
            continue;
        // A write that makes no progress counts as failure, so the loop cannot spin forever.
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

// Moves the temporary file to the target without ever replacing one that exists.
bool moveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these errors mean the kernel or file system lacks the call. Any other error, such as an
    // existing target, is a real refusal.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // File systems without that rename: a hard link fails as well when the target exists.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

} // namespace

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, bool overwrite)
{
    if (path.empty() || path.back() == '/')
        return false;
    std::string temporary;
    int fd = -1;
    // O_EXCL guarantees the file is new. Only a name collision (EEXIST) earns another of the 8
    // tries, and any other error stops at once.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        qWarning("cannot create a file beside %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close can overwrite it. The message shows the write or fsync error, or
    // close's own error when only close failed.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        qWarning("cannot write %s: %s", temporary.c_str(), std::strerror(written ? errno : writeError));
        ::unlink(temporary.c_str());
        return false;
    }
    // Plain rename replaces an existing target, while the fallback never does.
    const bool moved =
        overwrite ? ::rename(temporary.c_str(), path.c_str()) == 0 : moveWithoutReplacing(temporary, path);
    if (!moved) {
        qWarning("cannot put the new file at %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace imvara
