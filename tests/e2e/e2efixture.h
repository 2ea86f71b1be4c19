#pragma once

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class LApplication;
class MainWindow_ZVR;
class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QDialog;
class QModelIndex;
class QPushButton;
class QTimer;
class QWidget;

// What the end-to-end suites share: the process set up as main() sets it up,
// the real window made and shown, the user's hands (clicks, list choices,
// menu entries, answers to dialogs) and the screenshots every step leaves
// under e2e-screens/<screen size>/ in the build folder.
namespace e2e {

// Runs a suite inside the application object the program itself uses, named
// as main() names it.
int run(int argc, char** argv, QObject* suite);
// The names and flags main() gives the application object.
void nameAsTheProgram(LApplication& app);

// The flags, meta types and settings main() sets before the window exists;
// the scan folder is Downloads/scanner of the private HOME, as for a new user.
void prepareProcess();
QString scanFolder();
// The regular files of the scan folder, by name.
QStringList scanFiles();

// The environment of a program of its own (a case run as a process) in
// folder: its HOME and runtime folder (so its single instance) are there.
QProcessEnvironment processEnvironmentIn(const QString& folder);

// For a program started as a case of its own with the tests' own SANE
// backend: processEnvironmentIn(folder) with the SANE configuration folder
// ("sane") under folder, and libraryDir first on the library path (where
// that backend is).
QProcessEnvironment caseEnvironment(const QString& folder, const QString& libraryDir);

// A SANE configuration under folder/sane with the tests' own backend only and
// one scanner of it, "fakescan:name": a colour flatbed with a feeder (ADF),
// small pages, and the further settings of extra (lines of fakescan.conf).
bool writeFakeScanner(const QString& folder, const QByteArray& name, const QString& model,
                      const QByteArray& extra);

// Makes and shows the program's window and waits until it is on the screen.
bool showWindow(MainWindow_ZVR*& window);

// A picture of the widget (or of the whole screen, with menus and dialogs on
// top) as name.png; "-dark" and "-compact" are added in those modes.
void shoot(QWidget* widget, const QString& name);
void shootScreen(const QString& name);
// Where the pictures of this screen size go.
QString screenDir();

// A mouse click in the middle of a button, as a user makes it.
void click(QAbstractButton* button);
// Opens the list and clicks the entry with that text; false when there is none.
bool choose(QComboBox* box, const QString& text);

// The Scan button of the nth device row whose texts contain text; null when none.
QPushButton* deviceButton(MainWindow_ZVR* window, const QString& text, int nth = 0);
// The texts of every device row, " / " between lines, in row order.
QStringList deviceNames(MainWindow_ZVR* window);

// Goes to the device list (with the back button when needed) and clicks the
// Scan button of the nth row whose texts contain text; the scan page then shows.
void openDevice(MainWindow_ZVR* window, const QString& text, int nth = 0);
// Opens the first device whose row texts contain text and starts a scan of its
// feeder with the options as they stand.
void scanFromTheFeeder(MainWindow_ZVR* window, const QString& text);
// The texts that tell the devices of the demo environment apart.
extern const QString kScanner; // both test scanners, the first is test:0
extern const QString kCamera;
// In the scanner's column: the colour mode, the resolution (a slider moved
// with the arrow keys), JPEG files and the paper source.
void chooseScannerOptions(MainWindow_ZVR* window, int dpi, const QString& source);
// Pictures the window in both themes and both size modes, then goes back to
// light and normal.
void allModes(MainWindow_ZVR* window, const QString& shot);

// Opens the context menu of a view at an index, as a right click does, and
// takes the entry with that object name once the menu is on the screen
// (pictured as shot); false when it could not.
bool chooseFromContextMenu(QAbstractItemView* view, const QModelIndex& index, const QString& actionName,
                           const QString& shot);

// Watches for the program's dialogs while it lives: every dialog seen is
// written down as "title|message" and pictured once it is on the screen; the
// answers planned with answerNext are given in order, one a dialog.
class DialogWatch : public QObject
{
    Q_OBJECT
public:
    DialogWatch();
    ~DialogWatch() override;
    // The next dialog gets the button with that text (an LDialog) or the
    // folder (a folder chooser, "" cancels it); pictured as shot first.
    void answerNext(const QString& shot, const QString& answer);
    // The texts of the dialogs seen so far.
    QStringList seen;
    // Whether a planned answer is still waiting for its dialog.
    bool pending() const { return !m_plans.isEmpty(); }
    // The dialog on the screen that no plan answered; null when none is.
    QDialog* unanswered() const;

private:
    struct Plan
    {
        QString shot;
        QString answer;
    };
    void look();
    QTimer* m_timer = nullptr;
    QList<Plan> m_plans;
    QList<QPointer<QDialog>> m_known;
    QPointer<QDialog> m_unanswered;
};

} // namespace e2e
