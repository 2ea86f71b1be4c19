// Starts a program and prints the milliseconds from its start until a line
// of its output (standard output or error) contains the marker; then ends it.
// Usage: startup_timer TIMEOUT_MS MARKER PROGRAM [ARGUMENTS...]
// Exit code 0 when the marker came, 1 on a time-out or a program that ended first.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: startup_timer TIMEOUT_MS MARKER PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const int timeout = args.at(1).toInt();
    const QByteArray marker = args.at(2).toUtf8();
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    program.start(args.at(3), args.mid(4));
    if (!program.waitForStarted(timeout)) {
        std::fprintf(stderr, "startup_timer: %s did not start\n", qPrintable(args.at(3)));
        return 1;
    }
    QByteArray output;
    qint64 elapsed = -1;
    while (timer.elapsed() < timeout && program.state() == QProcess::Running) {
        program.waitForReadyRead(5);
        output += program.readAll();
        if (output.contains(marker)) {
            elapsed = timer.elapsed();
            break;
        }
    }
    program.kill();
    program.waitForFinished(5000);
    if (elapsed < 0) {
        std::fprintf(stderr, "startup_timer: no \"%s\" from %s within %d ms; its output:\n%s\n",
                     marker.constData(), qPrintable(args.at(3)), timeout, output.right(2000).constData());
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(elapsed));
    return 0;
}
