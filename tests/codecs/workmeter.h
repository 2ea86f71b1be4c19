#pragma once

// What one piece of work cost: the processor time the process spent on it (all its threads) and how
// far the process's resident memory rose above where it stood when the work began. Tests use it only
// as a guard against runaway work on bad files, with limits far above what the work needs; normal
// files are never timed. Processor time rather than the time on the clock: a loaded machine stretches
// the latter many times over, while a decompression bomb burns the former wherever it runs.

#include <QFile>
#include <QtGlobal>

#include <ctime>
#include <utility>

namespace WorkMeter {

struct Cost
{
    // Processor time.
    qint64 milliseconds = 0;
    // -1 when the kernel does not let the peak be reset, so no figure can be had.
    qint64 peakMegabytes = -1;
};

// The number after key on its line of the /proc file; -1 when there is none.
inline qint64 procField(const QString& file, const char* key)
{
    QFile proc(file);
    if (!proc.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : proc.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// A "VmHWM:" or "VmRSS:" line of /proc/self/status, in kilobytes.
inline qint64 statusKilobytes(const char* key)
{
    return procField(QStringLiteral("/proc/self/status"), key);
}

// The bytes the process has read so far through read calls, of files and pipes alike, whichever of
// its threads read them.
inline qint64 bytesRead()
{
    return procField(QStringLiteral("/proc/self/io"), "rchar:");
}

// Sets the peak back to the present resident size.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The processor time of all the process's threads so far.
inline qint64 processorMilliseconds()
{
    timespec spent{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent) != 0) {
        return 0;
    }
    return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1000000;
}

template <typename Work> Cost measure(Work&& work)
{
    const bool peakReset = resetPeak();
    const qint64 before = statusKilobytes("VmRSS:");
    const qint64 started = processorMilliseconds();
    std::forward<Work>(work)();
    Cost cost;
    cost.milliseconds = processorMilliseconds() - started;
    const qint64 peak = statusKilobytes("VmHWM:");
    if (peakReset && before >= 0 && peak >= 0) {
        cost.peakMegabytes = qMax<qint64>(0, peak - before) / 1024;
    }
    return cost;
}

inline QByteArray describe(const Cost& cost)
{
    return QByteArray::number(cost.milliseconds) + " ms of processor time, " +
           QByteArray::number(cost.peakMegabytes) + " MB";
}

// Holds when the work stayed within both limits (a memory figure that cannot be had passes).
inline bool within(const Cost& cost, qint64 milliseconds, qint64 megabytes)
{
    return cost.milliseconds <= milliseconds && cost.peakMegabytes <= megabytes;
}

} // namespace WorkMeter
