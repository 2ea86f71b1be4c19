#include "linstancechannel.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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
// And this long for its answer, which the instance's own thread gives at once.
constexpr int kAnswerTimeoutMs = 2000;
// The longest answer line a knocking start reads.
constexpr int kMaxAnswerBytes = 4096;

void setTimeout(int fd, int option, int ms)
{
    timeval timeout{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, option, &timeout, sizeof(timeout));
}

// One line from fd, without its line feed, read a byte at a time so that
// nothing after it is taken; false when the connection ended or timed out first.
bool readLine(int fd, QByteArray& line)
{
    char c = 0;
    while (line.size() < kMaxAnswerBytes) {
        const ssize_t got = ::recv(fd, &c, 1, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        line += c;
    }
    return false;
}

} // namespace

LInstanceChannel::LInstanceChannel(QObject* parent)
    : QObject(parent), m_answer(LInstanceAnswer::running().line())
{
}

LInstanceChannel::~LInstanceChannel()
{
    stopListening();
    closePeers();
}

bool LInstanceChannel::listen(const QString& path)
{
    stopListening();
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

    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcInstanceChannel) << "cannot make the channel's wake-up pipe:" << std::strerror(errno);
        ::close(fd);
        QFile::remove(path);
        m_wake[0] = m_wake[1] = -1;
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_acceptor = std::thread(&LInstanceChannel::acceptLoop, this);
    return true;
}

void LInstanceChannel::acceptLoop()
{
    for (;;) {
        pollfd watched[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            qCWarning(lcInstanceChannel) << "the channel stops taking knocks:" << std::strerror(errno);
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            acceptPending();
        }
    }
}

void LInstanceChannel::acceptPending()
{
    for (;;) {
        const int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                qCWarning(lcInstanceChannel) << "cannot take a knock:" << std::strerror(errno);
            }
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (sendAnswer(peer) && m_keepPeers) {
                m_peers.push_back(peer);
            } else {
                ::close(peer);
            }
        }
        QMetaObject::invokeMethod(
            this, [this]() { emit knocked(); }, Qt::QueuedConnection);
    }
}

bool LInstanceChannel::sendAnswer(int peer) const
{
    // A few bytes into an empty socket buffer: the send never waits.
    const ssize_t sent =
        ::send(peer, m_answer.constData(), size_t(m_answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent == ssize_t(m_answer.size());
}

void LInstanceChannel::setAnswer(const LInstanceAnswer& answer)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_answer = answer.line();
    m_keepPeers = answer.state == LInstanceAnswer::Closing;
    for (auto peer = m_peers.begin(); peer != m_peers.end();) {
        // A start that gave up waiting, or one no longer to be kept, is let go.
        if (m_keepPeers && sendAnswer(*peer)) {
            ++peer;
        } else {
            ::close(*peer);
            peer = m_peers.erase(peer);
        }
    }
}

void LInstanceChannel::stopListening()
{
    if (m_acceptor.joinable()) {
        const char wake = 0;
        while (::write(m_wake[1], &wake, 1) < 0 && errno == EINTR) {
        }
        m_acceptor.join();
    }
    for (int& end : m_wake) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
    if (m_fd < 0) {
        return;
    }
    ::close(m_fd);
    m_fd = -1;
    // The socket is ours as long as the claim is held, which outlasts this.
    QFile::remove(m_path);
    m_path.clear();
}

void LInstanceChannel::closePeers()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const int peer : m_peers) {
        ::close(peer);
    }
    m_peers.clear();
}

LInstanceAnswer LInstanceChannel::knock(const QString& path, int* keptConnection)
{
    if (keptConnection) {
        *keptConnection = -1;
    }
    LInstanceAnswer answer;
    sockaddr_un address;
    if (!toAddress(QFile::encodeName(path), address)) {
        return answer;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return answer;
    }
    // Bounds the connect, which waits while the instance's queue is full, and the answer.
    setTimeout(fd, SO_SNDTIMEO, kKnockTimeoutMs);
    setTimeout(fd, SO_RCVTIMEO, kAnswerTimeoutMs);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return answer;
    }
    // Earlier versions of the instance read a line; its text is not interpreted.
    static const char kLine[] = "activate\n";
    ::send(fd, kLine, sizeof(kLine) - 1, MSG_NOSIGNAL);
    QByteArray line;
    answer =
        readLine(fd, line) ? LInstanceAnswer::parse(line) : LInstanceAnswer{LInstanceAnswer::NoAnswer, {}};
    if (answer.state == LInstanceAnswer::Closing && keptConnection) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        *keptConnection = fd;
    } else {
        ::close(fd);
    }
    return answer;
}
