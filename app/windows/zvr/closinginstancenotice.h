#pragma once

#include <ldialog.h>

#include <QList>
#include <QStringList>

class LApplication;

// What a start of Paginor shows while the Paginor before it is still
// closing: what that one still finishes, kept true as it says so, and a
// Cancel that ends this start. The start opens its own window once the
// closing one has ended.
class ClosingInstanceNotice : public LDialog
{
    Q_OBJECT
public:
    // What a closing Paginor still finishes, told to a later start by name.
    enum Task
    {
        PageScan,
        ScannerClose,
        DeviceSearch,
        PdfMerge,
        OfdMerge
    };
    Q_ENUM(Task)

    // A start that has waited this long shows the notice; a Paginor that ends
    // sooner lets the window open without it.
    static constexpr int kShowAfterMs = 400;

    static QStringList taskNames(const QList<Task>& tasks);

    explicit ClosingInstanceNotice(QWidget* parent = nullptr);

    // The tasks by the names the closing Paginor gave; names this one does
    // not know (from another version) are left out.
    void setTasks(const QStringList& names);

    // Waits for the closing Paginor that holds the single instance (the
    // refused claim of app said so) to end, showing the notice meanwhile,
    // then claims the instance. True once claimed; false when a running
    // Paginor holds it by then (its window came forward) or the user cancelled.
    static bool waitForClaim(LApplication& app);

private:
    static QString taskText(Task task);
};
