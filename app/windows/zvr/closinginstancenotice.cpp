/*
 * Shows a dialog while an earlier Paginor still holds the single instance, and turns the task
 * names it reports into readable lines. waitForClaim runs a local event loop that ends on a claim,
 * a refusal or the dialog finishing; only the claim signal makes it return true. The dialog
 * appears only after kShowAfterMs, and its text is replaced each time the holder's task list
 * changes.
 */
#include "closinginstancenotice.h"

#include <lapplication.h>
#include <lwindowutils.h>

#include <QEventLoop>
#include <QIcon>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QTimer>

namespace {
Q_LOGGING_CATEGORY(lcStart, "paginor.start")
} // namespace

QStringList ClosingInstanceNotice::taskNames(const QList<Task>& tasks)
{
    const QMetaEnum names = QMetaEnum::fromType<Task>();
    QStringList result;
    for (const Task task : tasks) {
        // The enum key, such as "PdfMerge", is the name setTasks reads back with keyToValue, so
        // the names sent and read are the enum keys themselves.
        result << QString::fromLatin1(names.valueToKey(task));
    }
    return result;
}

ClosingInstanceNotice::ClosingInstanceNotice(QWidget* parent) : LDialog(parent)
{
    // It is the only window of its start: it never ends the program by closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Paginor"));
    setWindowIcon(QIcon(QStringLiteral(":/img/logo/logo-16.svg")));
    setIcon(QIcon(QStringLiteral(":/img/logo/logo-64.svg")));
    setTitle(tr("Paginor is still closing"));
    addButton(tr("Cancel"), false, LDialog::ButtonNormal);
    // An empty list still yields the closing sentence, so the dialog never starts with an empty
    // message.
    setTasks({});
}

QString ClosingInstanceNotice::taskText(Task task)
{
    switch (task) {
    case PageScan:
        return tr("The page being scanned is saved.");
    case ScannerClose:
        return tr("The scanner is being closed.");
    case DeviceSearch:
        return tr("The device search is ending.");
    case PdfMerge:
        return tr("A PDF document is being combined.");
    case OfdMerge:
        return tr("An OFD document is being combined.");
    }
    return QString();
}

void ClosingInstanceNotice::setTasks(const QStringList& names)
{
    const QMetaEnum known = QMetaEnum::fromType<Task>();
    QStringList lines;
    for (const QString& name : names) {
        bool ok = false;
        const int task = known.keyToValue(name.toLatin1().constData(), &ok);
        if (ok) {
            lines << taskText(Task(task));
        }
    }
    // What opens, apart from what is being finished.
    if (!lines.isEmpty()) {
        // The empty entry becomes a blank line after the tasks; ["PdfMerge"] gives "A PDF document
        // is being combined.", a blank line, then "Paginor opens as soon as it has finished."
        lines << QString();
    }
    lines << tr("Paginor opens as soon as it has finished.");
    setMessage(lines.join(QLatin1Char('\n')));
}

bool ClosingInstanceNotice::waitForClaim(LApplication& app)
{
    qCInfo(lcStart) << "the Paginor before this start is still closing; waiting for it:"
                    << app.instanceHolderTasks();
    ClosingInstanceNotice notice;
    notice.setTasks(app.instanceHolderTasks());
    QEventLoop loop;
    bool claimed = false;
    connect(&app, &LApplication::instanceHolderTasksChanged, &notice, [&notice](const QStringList& tasks) {
        qCInfo(lcStart) << "the closing Paginor still finishes" << tasks;
        notice.setTasks(tasks);
    });
    connect(&app, &LApplication::singleInstanceClaimed, &loop, [&]() {
        claimed = true;
        loop.quit();
    });
    connect(&app, &LApplication::singleInstanceRefused, &loop, &QEventLoop::quit);
    // Cancel, Escape or the close button: this start ends.
    connect(&notice, &QDialog::finished, &loop, &QEventLoop::quit);
    // The timer's context is the notice, so it cannot fire once the notice is destroyed on return;
    // a claim within 400 ms ends the loop before the dialog is ever shown.
    QTimer::singleShot(kShowAfterMs, &notice, [&notice]() {
        notice.show();
        moveToCenter(&notice);
        qCInfo(lcStart) << "the notice of the closing Paginor is shown";
    });
    app.waitForSingleInstance();
    loop.exec();
    disconnect(&notice, &QDialog::finished, &loop, &QEventLoop::quit);
    notice.hide();
    qCInfo(lcStart) << (claimed ? "the Paginor before has ended; this start opens its window"
                                : "this start ends without a window");
    return claimed;
}
