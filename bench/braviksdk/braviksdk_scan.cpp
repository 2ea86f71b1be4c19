// Scans through libBravikSDK as the program does (enumerate, open, set the
// options, Scan) and writes every page as a PNM file, as scanimage --batch
// does, so that the two can be timed on the same settings.
//
//   braviksdk_scan [-b BATCHES] DEVICE PATTERN SOURCE [OPTION=VALUE ...]
//
// PATTERN names the file of each page, "%d" standing for its number from 1
// (as scanimage's --batch); "-" counts the pages and writes none. BATCHES
// scans run one after another on the open device (a feeder batch each).
// Each OPTION is set as a number when its capability is a range or a word
// list, else as a text.

#include "braviksdk.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>

#include <csignal>
#include <cstdio>

namespace {
QString g_pattern;
int g_pages = 0;
int g_status = 0;

int onImage(const unsigned char* data, int size, int width, int height, int bytesPerPixel,
            [[maybe_unused]] int dpi)
{
    ++g_pages;
    if (size <= 0 || g_pattern == QLatin1String("-")) {
        return 0;
    }
    QFile file(QString(g_pattern).replace(QLatin1String("%d"), QString::number(g_pages)));
    // Unbuffered: the page goes to the file as it is, without a copy in between.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return 0;
    }
    file.write(QByteArray(bytesPerPixel == 3 ? "P6\n" : "P5\n") + QByteArray::number(width) + ' ' +
               QByteArray::number(height) + "\n255\n");
    file.write(reinterpret_cast<const char*>(data), size);
    return 0;
}

int onStatus(int status)
{
    g_status = status;
    return 0;
}

// Capability name to (index, type code) of the open device.
QMap<QByteArray, QPair<long, int>> capabilities()
{
    QMap<QByteArray, QPair<long, int>> result;
    long count = 0;
    if (GetCapCount(0, count) != 0) {
        return result;
    }
    for (long k = 0; k < count; ++k) {
        char name[256] = {};
        long type = -1;
        void* data = nullptr;
        if (GetCapInfo(0, k, name, type, &data) == 0) {
            result.insert(QByteArray(name), qMakePair(k, static_cast<int>(type)));
        }
    }
    return result;
}

bool set(const QMap<QByteArray, QPair<long, int>>& caps, QByteArray name, QByteArray value)
{
    if (!caps.contains(name)) {
        std::fprintf(stderr, "the device has no option %s\n", name.constData());
        return false;
    }
    const auto cap = caps.value(name);
    const int type = cap.second == 1 || cap.second == 2 ? cap.second : 3;
    if (SetCapCtrl(cap.first, name.data(), type, value.data()) != 0) {
        std::fprintf(stderr, "option %s refused %s\n", name.constData(), value.constData());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // As the program does: a network backend's write to a dead connection fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    int batches = 1;
    if (argc > 2 && QByteArray(argv[1]) == "-b") {
        batches = qMax(1, QByteArray(argv[2]).toInt());
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s [-b BATCHES] DEVICE PATTERN SOURCE [OPTION=VALUE ...]\n", argv[0]);
        return 2;
    }
    g_pattern = QString::fromLocal8Bit(argv[2]);
    long count = 0;
    ExitDev();
    Init();
    if (GetDevCount(count) != 0) {
        return 1;
    }
    QByteArray device(argv[1]);
    if (OpenDev(device.data()) != 0) {
        return 1;
    }
    const auto caps = capabilities();
    bool ok = set(caps, "source", argv[3]);
    for (int i = 4; i < argc; ++i) {
        const QByteArray option(argv[i]);
        const int equals = option.indexOf('=');
        ok = ok && equals > 0 && set(caps, option.left(equals), option.mid(equals + 1));
    }
    for (int batch = 0; ok && batch < batches && g_status == 0; ++batch) {
        Scan(0, &onImage, &onStatus);
    }
    CloseDev(0);
    ExitDev();
    std::printf("%d pages, status %d\n", g_pages, g_status);
    return ok && g_status == 0 ? 0 : 1;
}
