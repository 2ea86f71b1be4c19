// What every benchmark needs to compare two ways of doing the same work fairly:
// both sides timed the same way (each as a whole process of its own, or both
// in-process), interleaved in one run so that a load on the machine weighs on
// both alike, and reported as minimum and median. A whole process also gives
// its peak memory (the kernel's high-water mark of its resident set).
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

struct Sample
{
    bool ok = false;
    double ms = 0;
    long peakKb = 0;
};

struct Figures
{
    bool ok = true;
    double minMs = 0;
    double medianMs = 0;
    long peakKb = 0;
};

// Runs program with its arguments to its end, standard output and error
// thrown away unless keepErrors; the wall time from fork to its exit.
inline Sample runProcess(const QString& program, const QStringList& arguments, bool keepErrors = false)
{
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& argument : arguments) {
        words.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    Sample sample;
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child < 0) {
        return sample;
    }
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        if (!keepErrors) {
            dup2(null, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        return sample;
    }
    sample.ms = double(timer.nsecsElapsed()) / 1e6;
    sample.peakKb = usage.ru_maxrss;
    sample.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

// Times work in this process.
inline Sample runHere(const std::function<bool()>& work)
{
    Sample sample;
    QElapsedTimer timer;
    timer.start();
    sample.ok = work();
    sample.ms = double(timer.nsecsElapsed()) / 1e6;
    return sample;
}

// Runs every side once a round for rounds rounds, each round starting with
// the next side, so that none always runs first (cold caches) or last.
inline std::vector<Figures> interleave(int rounds, const std::vector<std::function<Sample()>>& sides)
{
    std::vector<std::vector<double>> times(sides.size());
    std::vector<Figures> figures(sides.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t side = (k + size_t(round)) % sides.size();
            const Sample sample = sides[side]();
            figures[side].ok = figures[side].ok && sample.ok;
            figures[side].peakKb = std::max(figures[side].peakKb, sample.peakKb);
            times[side].push_back(sample.ms);
        }
    }
    for (size_t side = 0; side < sides.size(); ++side) {
        std::vector<double>& t = times[side];
        std::sort(t.begin(), t.end());
        if (!t.empty()) {
            figures[side].minMs = t.front();
            figures[side].medianMs =
                t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
        }
    }
    return figures;
}

inline void printFigures(const char* label, const Figures& f)
{
    if (f.peakKb > 0) {
        std::printf("  %-34s min %9.1f ms  median %9.1f ms  peak %7.1f MB\n", label, f.minMs, f.medianMs,
                    f.peakKb / 1024.0);
    } else {
        std::printf("  %-34s min %9.1f ms  median %9.1f ms\n", label, f.minMs, f.medianMs);
    }
}

// Prints the ratio of ours to the reference by minimum and by median; true
// when both are within target.
inline bool printRatio(const char* what, const Figures& ours, const Figures& reference, double target)
{
    const double byMin = ours.minMs / reference.minMs;
    const double byMedian = ours.medianMs / reference.medianMs;
    const bool met = byMin <= target && byMedian <= target;
    std::printf("  ratio %s: %.3f by min, %.3f by median (target at most %.2f) %s\n", what, byMin, byMedian,
                target, met ? "met" : "NOT MET");
    return met;
}

} // namespace bench
