#include "linstancechannel.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstanceChannel, "ltk.instancechannel")

namespace {

// The address for path, or false when the path does not fit one.
bool toAddress(const QByteArray& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A knocking start waits this long for a busy instance to take its connection.
constexpr int kKnockTimeoutMs = 1000;

} // namespace

LInstanceChannel::LInstanceChannel(QObject* parent) : QObject(parent) {}

LInstanceChannel::~LInstanceChannel()
{
    close();
}

bool LInstanceChannel::listen(const QString& path)
{
    close();
    const QByteArray finalPath = QFile::encodeName(path);
    // A socket can be reached the moment it is bound, with whatever the umask
    // leaves it. It is therefore bound inside a folder of its own that only
    // the owner can enter, narrowed to the owner, and only then moved to its
    // place; the move also replaces a socket a killed holder left behind.
    QByteArray folder = finalPath + ".XXXXXX";
    sockaddr_un address;
    if (!toAddress(folder + "/s", address)) {
        qCWarning(lcInstanceChannel) << "the path is too long for a socket:" << path;
        return false;
    }
    if (!::mkdtemp(folder.data())) {
        qCWarning(lcInstanceChannel) << "cannot make a folder beside" << path << std::strerror(errno);
        return false;
    }
    const QByteArray bound = folder + "/s";
    toAddress(bound, address);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const char* failed = nullptr;
    if (fd < 0) {
        failed = "socket";
    } else if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        failed = "bind";
    } else if (::chmod(bound.constData(), S_IRUSR | S_IWUSR) != 0) {
        failed = "chmod";
    } else if (::listen(fd, SOMAXCONN) != 0) {
        failed = "listen";
    } else if (::rename(bound.constData(), finalPath.constData()) != 0) {
        failed = "rename";
    }
    const int error = errno;
    if (failed) {
        ::unlink(bound.constData());
    }
    ::rmdir(folder.constData());
    if (failed) {
        qCWarning(lcInstanceChannel) << "cannot listen on" << path << failed << std::strerror(error);
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }

    m_fd = fd;
    m_path = path;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LInstanceChannel::acceptPending);
    return true;
}

void LInstanceChannel::acceptPending()
{
    for (;;) {
        const int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                qCWarning(lcInstanceChannel) << "cannot take a knock:" << std::strerror(errno);
            }
            return;
        }
        ::close(peer);
        emit knocked();
    }
}

void LInstanceChannel::close()
{
    if (m_fd < 0) {
        return;
    }
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    // The socket is ours as long as the claim is held, which outlasts this.
    QFile::remove(m_path);
    m_path.clear();
}

bool LInstanceChannel::knock(const QString& path)
{
    sockaddr_un address;
    if (!toAddress(QFile::encodeName(path), address)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Bounds the connect, which waits while the instance's queue is full.
    timeval timeout{kKnockTimeoutMs / 1000, (kKnockTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (reached) {
        // Earlier versions of the instance read a line; its text is not interpreted.
        static const char kLine[] = "activate\n";
        ::send(fd, kLine, sizeof(kLine) - 1, MSG_NOSIGNAL);
    }
    ::close(fd);
    return reached;
}
