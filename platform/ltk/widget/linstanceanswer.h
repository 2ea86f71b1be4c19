#pragma once

#include <QByteArray>
#include <QStringList>

// What the holder of an instance claim answers a later start on its channel:
// one line, "running" or "closing" followed by the names of what it still
// finishes, each without blanks. The names are the application's own; the
// toolkit carries them and does not interpret them.
struct LInstanceAnswer
{
    enum State
    {
        // The channel could not be reached.
        Unreached,
        // It was reached but said nothing: an instance of an earlier version,
        // or one that ended just then.
        NoAnswer,
        Running,
        Closing
    };

    State state = Unreached;
    QStringList tasks;

    static LInstanceAnswer running() { return {Running, {}}; }
    static LInstanceAnswer closing(const QStringList& tasks) { return {Closing, tasks}; }

    // The line as it goes over the channel, with its line feed.
    QByteArray line() const;
    // A line without its line feed; whatever it does not understand reads as no answer.
    static LInstanceAnswer parse(const QByteArray& line);

    bool operator==(const LInstanceAnswer& other) const
    {
        return state == other.state && tasks == other.tasks;
    }
    bool operator!=(const LInstanceAnswer& other) const { return !(*this == other); }
};
