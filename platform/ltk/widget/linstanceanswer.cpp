/*
 * Writes and reads the one-line answer. A closing answer carries each task as one blank-free word.
 */
#include "linstanceanswer.h"

namespace {
const char kRunning[] = "running";
const char kClosing[] = "closing";
} // namespace

QByteArray LInstanceAnswer::line() const
{
    if (state != Closing) {
        return QByteArray(kRunning) + '\n';
    }
    QByteArray text(kClosing);
    for (const QString& task : tasks) {
        // simplified() collapses runs of whitespace and trims the ends, and the remaining spaces
        // become hyphens. For example, " save  file " becomes "save-file". A task that ends up
        // empty is dropped.
        const QByteArray name = task.toUtf8().simplified().replace(' ', '-');
        if (!name.isEmpty()) {
            text += ' ' + name;
        }
    }
    return text + '\n';
}

LInstanceAnswer LInstanceAnswer::parse(const QByteArray& line)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    LInstanceAnswer answer;
    answer.state = NoAnswer;
    // An empty line splits into one empty word, so first() has an element and the line reads as
    // NoAnswer.
    if (words.first() == kRunning) {
        answer.state = Running;
    } else if (words.first() == kClosing) {
        answer.state = Closing;
        for (int i = 1; i < words.size(); ++i) {
            answer.tasks << QString::fromUtf8(words.at(i));
        }
    }
    return answer;
}
