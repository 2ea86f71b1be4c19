// Behaviour of the toolkit's widgets, windows and dialogs that the program
// relies on.
#include "testwait.h"

#include <lbackgroundgroup.h>
#include <lbuttonbox.h>
#include <lbuttonboxbutton.h>
#include <ldialog.h>
#include <lfileiconprovider.h>
#include <lfloatingmessage.h>
#include <lguiapplicationhelper.h>
#include <llabel.h>
#include <lmainwindow.h>
#include <lmessagemanager.h>
#include <lslider.h>
#include <lswitchbutton.h>
#include <lsysinfo.h>
#include <ltitlebar.h>
#include <lwindowbutton.h>

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "testwait.h"

namespace {

// Runs "min:N", "max:N", "range:A,B", "value:N" on any slider-like object.
template <typename Slider> void runSliderOps(Slider& slider, const QStringList& ops)
{
    // Each op is split at its first colon into a verb and a comma-separated argument list, so
    // "range:0,10" gives the verb "range" and the args {"0","10"}. Ops run in list order, and the
    // slider clamps at every step, so the same ops in a different order can end at a different
    // value. A verb that matches none of the four is skipped silently.
    for (const QString& op : ops) {
        const QString verb = op.section(QLatin1Char(':'), 0, 0);
        const QStringList args = op.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        if (verb == QLatin1String("min")) {
            slider.setMinimum(args[0].toInt());
        } else if (verb == QLatin1String("max")) {
            slider.setMaximum(args[0].toInt());
        } else if (verb == QLatin1String("range")) {
            slider.setRange(args[0].toInt(), args[1].toInt());
        } else if (verb == QLatin1String("value")) {
            slider.setValue(args[0].toInt());
        }
    }
}

// Takes the first argument of every emission the spy recorded, in emission order. This lets a
// valueChanged spy be compared with a plain list such as {50, 30}.
QList<int> intsOf(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy) {
        values.append(call.at(0).toInt());
    }
    return values;
}

// Fills the image with transparency first, so pixels the widget leaves unpainted are equal in both
// images. Two renders of same-sized widgets share one format, so QImage equality then compares
// pixel by pixel.
QImage renderOf(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

} // namespace

// Records the objectName of whichever object emitted the signal, so a test can check who sent it,
// not just the value.
class SenderRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList names;
public slots:
    // sender() is only set while the slot runs from a signal, so this slot is reached only through
    // the connection made in sliderSignalsComeFromTheSlider.
    void onValue(int) { names.append(sender()->objectName()); }
};

// QtTest runs each private slot as a test function. A slot ending in _data supplies rows, and its
// partner runs once per row. initTestCase runs once, and init and cleanup run around every test
// function and row.
class TestLtkWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sliderFollowsAbstractSliderRules_data();
    void sliderFollowsAbstractSliderRules();
    void sliderSignalsComeFromTheSlider();
    void buttonBoxIsExclusive();
    void switchReportsEveryChange();

    void dialogExec_data();
    void dialogExec();
    void dialogIsSizedBeforeShowAndKeepsButtons();

    void floatingMessageHidesAndStaysAlive();
    void convenienceMessageIsDeletedWhenHidden();

    void labelElidesOnlyWhenPainting();
    void titlebarFollowsSizeModeAtOnce();
    void titlebarButtonsFollowWindowFlags();
    void titlebarShowsTheWindowTitle();
    void titlebarMovesOnlyAfterTheDragDistance_data();
    void titlebarMovesOnlyAfterTheDragDistance();
    void windowButtonLooksEndWithThePointer();
    void windowButtonLooksEndWithAPopup_data();
    void windowButtonLooksEndWithAPopup();
    void backgroundGroupFills_data();
    void backgroundGroupFills();

    void themeIconsHaveFallbackArtwork_data();
    void themeIconsHaveFallbackArtwork();
    void fileIconProviderNamesTypes();
    void sysInfoMinorVersionIsSettable();
};

void TestLtkWidgets::initTestCase()
{
    // QSignalSpy can only store signal arguments of a registered meta type. Registering
    // QAbstractButton* lets it record LButtonBox::buttonClicked, and lets
    // value<QAbstractButton*>() read the pointer back.
    qRegisterMetaType<QAbstractButton*>();
}

void TestLtkWidgets::init()
{
    // The helper is a singleton, so its theme and size mode outlive a single test.
    // titlebarFollowsSizeModeAtOnce switches to compact mode; if it failed midway, later tests
    // expecting the normal title bar height of 50 would still see compact mode without this reset.
    LGuiApplicationHelper::instance()->setThemeType(LGuiApplicationHelper::LightType);
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
}

void TestLtkWidgets::cleanup()
{
    // The responder is static, and dialogExec's responder captures locals by reference. Installing
    // an empty one after each test keeps a later exec from calling into a finished test's stack
    // frame.
    LDialog::setTestResponder(LDialog::TestResponder());
}

void TestLtkWidgets::sliderFollowsAbstractSliderRules_data()
{
    // Columns: the ops to run, the expected final value, and every value valueChanged carried, in
    // order.
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("emitted");

    // A new slider starts at 0 with QSlider's default range 0..99. "min:75" pulls the value up to
    // 75 and emits 75; "max:1200" leaves it there.
    QTest::newRow("range set after value pulls 0 up")
        << QStringList{"min:75", "max:1200"} << 75 << QList<int>{75};
    QTest::newRow("range around 0 keeps it") << QStringList{"min:-100", "max:100"} << 0 << QList<int>{};
    // range 0..10 keeps 0 silent; value 50 clamps to 10, and only 10 is emitted.
    QTest::newRow("value above range clamps")
        << QStringList{"range:0,10", "value:50"} << 10 << QList<int>{10};
    QTest::newRow("value below range clamps") << QStringList{"range:5,10", "value:-3"} << 5 << QList<int>{5};
    // Setting the value the slider already holds (0) emits nothing.
    QTest::newRow("unchanged value sends nothing") << QStringList{"value:0"} << 0 << QList<int>{};
    QTest::newRow("same value twice sends once")
        << QStringList{"value:20", "value:20"} << 20 << QList<int>{20};
    // Trace: value 50 fits in 0..99 and emits 50; max 30 then clamps the value to 30 and emits 30.
    QTest::newRow("maximum below value") << QStringList{"value:50", "max:30"} << 30 << QList<int>{50, 30};
    // range 10..20 pulls 0 up to 10 and emits 10. A maximum of 5 below the minimum also lowers the
    // minimum to 5, and the value follows to 5.
    QTest::newRow("maximum below minimum moves both")
        << QStringList{"range:10,20", "max:5"} << 5 << QList<int>{10, 5};
    // range 0..20 keeps 0 silently, value 15 emits 15, and a minimum of 40 above the maximum
    // raises the maximum to 40 too. That clamps the value to 40.
    QTest::newRow("minimum above maximum moves both")
        << QStringList{"range:0,20", "value:15", "min:40"} << 40 << QList<int>{15, 40};
}

void TestLtkWidgets::sliderFollowsAbstractSliderRules()
{
    QFETCH(QStringList, ops);
    QFETCH(int, value);
    QFETCH(QList<int>, emitted);

    // The hard-coded table is checked first. Then the same ops run on a QSlider, so a wrong table
    // row fails as well as a wrong LSlider.
    LSlider slider(Qt::Horizontal);
    QSignalSpy spy(&slider, &LSlider::valueChanged);
    runSliderOps(slider, ops);
    QCOMPARE(slider.value(), value);
    QCOMPARE(intsOf(spy), emitted);

    // Qt's own slider is the reference for every rule.
    QSlider reference(Qt::Horizontal);
    QSignalSpy referenceSpy(&reference, &QSlider::valueChanged);
    runSliderOps(reference, ops);
    QCOMPARE(slider.value(), reference.value());
    QCOMPARE(intsOf(spy), intsOf(referenceSpy));
    // The bounds are compared as well, since the value alone cannot show whether setting one bound
    // moved the other.
    QCOMPARE(slider.minimum(), reference.minimum());
    QCOMPARE(slider.maximum(), reference.maximum());
}

void TestLtkWidgets::sliderSignalsComeFromTheSlider()
{
    LSlider slider(Qt::Horizontal);
    // SenderRecorder records this name for each emission. Both entries must read "brightness", so
    // each emission must come with the LSlider as sender, unless the inner widget carried the same
    // name.
    slider.setObjectName(QStringLiteral("brightness"));
    slider.setRange(-100, 100);
    slider.setBelowTicks({QStringLiteral("-100"), QStringLiteral(" "), QStringLiteral(" "),
                          QStringLiteral(" "), QStringLiteral("100")});
    slider.setTipValue(QStringLiteral("0"));
    SenderRecorder recorder;
    // The string-based connect resolves valueChanged(int) by signature at runtime on the LSlider
    // itself.
    QObject::connect(&slider, SIGNAL(valueChanged(int)), &recorder, SLOT(onValue(int)));
    slider.setValue(12);
    // The key goes to the inner widget returned by slider(). Its single step of 1 moves 12 to 13,
    // and that change must still come out as LSlider's own valueChanged.
    QTest::keyClick(slider.slider(), Qt::Key_Right);
    QCOMPARE(slider.value(), 13);
    QCOMPARE(recorder.names, QStringList({QStringLiteral("brightness"), QStringLiteral("brightness")}));
    // The tip and the tick labels take room above and below the groove.
    QVERIFY(slider.sizeHint().height() > slider.slider()->sizeHint().height());
}

void TestLtkWidgets::buttonBoxIsExclusive()
{
    LButtonBox box;
    // The buttons start without a parent. setButtonList reparents them into the box, as checked
    // below, so the box's destruction deletes them.
    auto* scan = new LButtonBoxButton(QStringLiteral("Scan"));
    auto* files = new LButtonBoxButton(QIcon(), QStringLiteral("Files"));
    auto* more = new LButtonBoxButton(QStringLiteral("More"));
    // With the second argument true, the buttons become checkable, as the next checks show.
    // Passing false later leaves the new buttons uncheckable.
    box.setButtonList({scan, files, more}, true);
    QCOMPARE(box.buttonList().size(), 3);
    QVERIFY(scan->isCheckable() && files->isCheckable());
    QCOMPARE(scan->parentWidget(), &box);

    QSignalSpy clicked(&box, &LButtonBox::buttonClicked);
    scan->click();
    QVERIFY(scan->isChecked());
    files->click();
    QVERIFY(files->isChecked());
    QVERIFY(!scan->isChecked());
    // In an exclusive group, clicking the checked button does not uncheck it, but it still counts
    // as a click.
    files->click(); // a checked segment stays checked
    QVERIFY(files->isChecked());
    // setChecked is not a click. buttonClicked therefore stays at three: scan, files, files.
    more->setChecked(true);
    QVERIFY(!files->isChecked());
    QCOMPARE(box.checkedButton(), static_cast<QAbstractButton*>(more));
    // The id is the button's position in the list given to setButtonList: scan 0, files 1, more 2.
    QCOMPARE(box.checkedId(), 2);
    QCOMPARE(clicked.count(), 3);
    // Entry 1 is the second click, the first one on files.
    QCOMPARE(clicked.at(1).at(0).value<QAbstractButton*>(), static_cast<QAbstractButton*>(files));

    // A new list replaces the old one; the old buttons leave the group.
    auto* a = new LButtonBoxButton(QStringLiteral("A"));
    auto* b = new LButtonBoxButton(QStringLiteral("B"));
    box.setButtonList({a, b}, false);
    QCOMPARE(box.buttonList().size(), 2);
    QVERIFY(!a->isCheckable());
    // After the replacement, scan is outside the exclusive group. Checking it therefore leaves
    // more checked.
    scan->setChecked(true);
    QVERIFY(more->isChecked());
}

void TestLtkWidgets::switchReportsEveryChange()
{
    LSwitchButton button;
    QSignalSpy spy(&button, &LSwitchButton::checkedChanged);
    // Trace: false to true emits true. The repeated setChecked(true) changes nothing and emits
    // nothing. click toggles to false and emits false. The last setChecked(true) emits true,
    // giving three emissions.
    button.setChecked(true);
    button.setChecked(true);
    button.click();
    button.setChecked(true);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(spy.at(2).at(0).toBool(), true);
    QVERIFY(button.isChecked());
}

void TestLtkWidgets::dialogExec_data()
{
    // With closeOnClick false, a button answer reports the click but leaves the dialog open. The
    // responder is then asked again.
    QTest::addColumn<bool>("closeOnClick");
    QTest::addColumn<QList<int>>("choices"); // what the responder answers, in turn
    QTest::addColumn<int>("closeOnIndex");   // a handler closes the dialog on this button, -1 none
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("clicked"); // buttonClicked indexes

    // The responder picks button 1, buttonClicked reports 1, and exec returns 1.
    QTest::newRow("second button") << true << QList<int>{1} << -1 << 1 << QList<int>{1};
    QTest::newRow("first button") << true << QList<int>{0} << -1 << 0 << QList<int>{0};
    // An answer of -1 closes the dialog without any button: exec returns -1 and no click is
    // reported.
    QTest::newRow("closed without a button") << true << QList<int>{-1} << -1 << -1 << QList<int>{};
    // Index 7 lies past the two buttons. It is handled like a close, not a click.
    QTest::newRow("index out of range closes") << true << QList<int>{7} << -1 << -1 << QList<int>{};
    // Two clicks on button 0 keep the dialog open; the third answer, -1, closes it, so exec
    // returns -1 after two reported clicks.
    QTest::newRow("kept open while clicked") << false << QList<int>{0, 0, -1} << -1 << -1 << QList<int>{0, 0};
    // The handler's close on button 1 ends exec with -1, although button 1 was reported as
    // clicked.
    QTest::newRow("kept open, handler closes") << false << QList<int>{0, 1} << 1 << -1 << QList<int>{0, 1};
}

void TestLtkWidgets::dialogExec()
{
    QFETCH(bool, closeOnClick);
    QFETCH(QList<int>, choices);
    QFETCH(int, closeOnIndex);
    QFETCH(int, result);
    QFETCH(QList<int>, clicked);

    QWidget parent;
    // QPointer turns null if the dialog is deleted. This lets the test check that exec only hid
    // it.
    QPointer<LDialog> dialog = new LDialog(&parent);
    dialog->setWindowTitle(QStringLiteral(" "));
    dialog->setIcon(QIcon::fromTheme(QStringLiteral("icon_warning")));
    dialog->setMessage(QStringLiteral("Are you sure you want to delete the file(s) permanently?"));
    dialog->addButton(QStringLiteral("Cancel"));
    dialog->addButton(QStringLiteral("Delete"), true, LDialog::ButtonWarning);
    dialog->setOnButtonClickedClose(closeOnClick);

    QList<int> seen;
    // The handler checks that the reported text matches the button at that index. It closes the
    // dialog when the index equals closeOnIndex; -1 matches no real button.
    connect(dialog, &LDialog::buttonClicked, dialog, [&](int index, const QString& text) {
        seen.append(index);
        QCOMPARE(text, dialog->buttonText(index));
        if (index == closeOnIndex) {
            dialog->close();
        }
    });
    // asked counts responder calls and picks the next answer. It is reset before the second exec
    // so the same answers repeat.
    int asked = 0;
    // exec asks the responder for answers while the dialog is shown. Once the list is used up, the
    // answer is -1, which closes the dialog, so every row ends.
    LDialog::setTestResponder([&](LDialog* d) {
        // On failure QVERIFY returns from the function it is in. Wrapping it in an immediately
        // called void lambda keeps that return out of this int-returning responder.
        [&]() { QVERIFY(d->isVisible()); }();
        return asked < choices.size() ? choices.at(asked++) : -1;
    });

    // exec must return, not hang, with the expected result. The clicks seen must match the row
    // exactly, in order.
    QCOMPARE(dialog->exec(), result);
    QCOMPARE(seen, clicked);
    QVERIFY(!dialog.isNull());
    // After exec the dialog is hidden but still alive, so the same object can run exec again.
    QVERIFY(!dialog->isVisible());
    // A dialog can run again after it closed.
    asked = 0;
    seen.clear();
    QCOMPARE(dialog->exec(), result);
    QCOMPARE(seen, clicked);
}

void TestLtkWidgets::dialogIsSizedBeforeShowAndKeepsButtons()
{
    LDialog dialog;
    dialog.setTitle(QStringLiteral("Failed to combine files"));
    dialog.setMessage(QStringLiteral("b.jpg should not be smaller than 10*10 pixels"));
    dialog.addButton(QStringLiteral("Show Details"));
    dialog.addButton(QStringLiteral("OK"), true, LDialog::ButtonRecommend);
    // Two buttons were added. The first, added without a type, is ButtonNormal; the second is the
    // default because of its true argument.
    QCOMPARE(dialog.buttonCount(), 2);
    QCOMPARE(dialog.buttonType(0), LDialog::ButtonNormal);
    QCOMPARE(dialog.buttonType(1), LDialog::ButtonRecommend);
    QCOMPARE(dialog.defaultButtonIndex(), 1);
    QCOMPARE(dialog.title(), QStringLiteral("Failed to combine files"));

    QVERIFY(!dialog.isVisible());
    // The size is read before the dialog was ever shown. It must already meet the minimums below,
    // and exec must not change it.
    const QSize before = dialog.size();
    QVERIFY(before.width() >= 380);
    QVERIFY(before.height() >= 120);
    QSize during;
    // The responder runs while the dialog is shown, records its size, and answers 1 (OK).
    LDialog::setTestResponder([&](LDialog* d) {
        during = d->size();
        return 1;
    });
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(during, before);

    // Content makes the dialog taller, at once.
    auto* details = new QLabel(QStringLiteral("a.jpg is damaged\nb.jpg is damaged\nc.jpg is damaged"));
    // addContent must grow the dialog's height immediately, without showing it or waiting for a
    // layout pass.
    dialog.setSpacing(10);
    dialog.addContent(details);
    QVERIFY(dialog.height() > before.height());
    // contents() lists only widgets added with addContent, here just the details label.
    QCOMPARE(dialog.contents(), QList<QWidget*>{details});
}

void TestLtkWidgets::floatingMessageHidesAndStaysAlive()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    // Geometry and visibility checks need a window the platform has exposed. The wait is bounded
    // by the guard timeout.
    QVERIFY(QTest::qWaitForWindowExposed(&window, PAGINOR_GUARD_MS));

    // QPointer reveals whether the message gets deleted. A transient message hides after its
    // duration.
    QPointer<LFloatingMessage> message = new LFloatingMessage(LFloatingMessage::TransientType, &window);
    message->setBlurBackgroundEnabled(true);
    message->setIcon(QIcon::fromTheme(QStringLiteral("notify_success")));
    message->setMessage(QStringLiteral("Scan completed"));
    message->setDuration(150);
    QSignalSpy closed(message.data(), &LFloatingMessage::messageClosed);

    LMessageManager* manager = LMessageManager::instance();
    // This window's bottom margin of 20 px sets where messages sit.
    manager->setContentMargins(&window, QMargins(0, 0, 0, 20));
    manager->sendMessage(&window, message);
    QVERIFY(message->isVisible());
    QCOMPARE(manager->lastMessage(&window), message.data());
    // QRect::bottom() is top + height - 1. With the 400 px window and the 20 px margin, the
    // message's bottom row is 400 - 20 - 1 = 379.
    QCOMPARE(message->geometry().bottom(), window.height() - 20 - 1);
    // Centre within 1 px, allowing for integer halving of odd widths.
    QVERIFY(qAbs(message->geometry().center().x() - window.width() / 2) <= 1);

    // Once the 150 ms duration has passed, the message hides and emits messageClosed once. Because
    // it was sent by pointer, it stays alive and remains the window's last message.
    QTRY_VERIFY_WITH_TIMEOUT(!message->isVisible(), PAGINOR_GUARD_MS);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!message.isNull());
    QCOMPARE(manager->lastMessage(&window), message.data());

    // A resident message outlives any duration.
    auto* resident = new LFloatingMessage(LFloatingMessage::ResidentType, &window);
    resident->setMessage(QStringLiteral("Stays"));
    resident->setDuration(50);
    manager->sendMessage(&window, resident);
    QTest::qWait(250);
    QVERIFY(resident->isVisible());

    // Sent again, it is the newest: it takes the bottom place and the
    // resident one moves up.
    manager->sendMessage(&window, message);
    QVERIFY(message->isVisible());
    QCOMPARE(message->geometry().bottom(), window.height() - 20 - 1);
    // The messages stack without overlap: the resident message ends above the top of the newer
    // one.
    QVERIFY(resident->geometry().bottom() < message->geometry().top());
    QCOMPARE(manager->lastMessage(&window), message.data());
}

void TestLtkWidgets::convenienceMessageIsDeletedWhenHidden()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, PAGINOR_GUARD_MS));
    // This overload builds the message itself from an icon and text, so the test can only reach it
    // through lastMessage.
    LMessageManager::instance()->sendMessage(&window, QIcon(), QStringLiteral("Saved"));
    QPointer<LFloatingMessage> message = LMessageManager::instance()->lastMessage(&window);
    QVERIFY(message);
    QCOMPARE(message->message(), QStringLiteral("Saved"));
    // The message built by the manager is deleted once hidden, unlike one passed by pointer. After
    // that, lastMessage gives null for the window.
    message->setDuration(50);
    QTRY_VERIFY_WITH_TIMEOUT(message.isNull(), PAGINOR_GUARD_MS);
    // The cast gives QCOMPARE two arguments of the same pointer type.
    QCOMPARE(LMessageManager::instance()->lastMessage(&window), static_cast<LFloatingMessage*>(nullptr));
}

void TestLtkWidgets::labelElidesOnlyWhenPainting()
{
    const QString text = QStringLiteral("Flatbed scanner with a very long model name");
    LLabel label(text);
    label.setElideMode(Qt::ElideRight);
    // 90 px is too narrow for the text, so it must be elided.
    label.setFixedSize(90, 24);
    // Eliding leaves text() whole. Only displayedText is shortened, and it ends in U+2026, the
    // horizontal ellipsis.
    QCOMPARE(label.text(), text);
    QVERIFY(label.displayedText().endsWith(QChar(0x2026)));
    QVERIFY(label.displayedText().length() < text.length());

    // What it paints is exactly a label holding the shortened text.
    QLabel reference(label.displayedText());
    // The same size and font leave the text as the only difference between the two labels.
    reference.setFixedSize(label.size());
    reference.setFont(label.font());
    // Equal images show that painting uses only displayedText. The next check shows painting left
    // text() untouched.
    QCOMPARE(renderOf(&label), renderOf(&reference));
    QCOMPARE(label.text(), text);

    // Without eliding it paints like QLabel with the whole text.
    label.setElideMode(Qt::ElideNone);
    // With ElideNone the label must paint exactly like a QLabel showing the full text.
    reference.setText(text);
    QCOMPARE(renderOf(&label), renderOf(&reference));

    // A label wide enough shows its whole text.
    label.setElideMode(Qt::ElideRight);
    // The full text advance plus 10 px leaves room to spare, so displayedText must equal the whole
    // text.
    label.setFixedWidth(label.fontMetrics().horizontalAdvance(text) + 10);
    QCOMPARE(label.displayedText(), text);
}

void TestLtkWidgets::titlebarFollowsSizeModeAtOnce()
{
    LMainWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    window.resize(700, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, PAGINOR_GUARD_MS));
    // NormalMode, set in init, gives a title bar height of 50.
    QCOMPARE(window.titlebar()->height(), 50);

    // A window that connects later reads the new height in its own handler.
    int seen = 0;
    // &window is the context object, so the lambda is disconnected when the window is destroyed.
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, &window,
            [&]() { seen = window.titlebar()->height(); });
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
    // The handler already sees 40. The title bar's height therefore changed within the signal
    // emission, not in a later event.
    QCOMPARE(seen, 40);
    QCOMPARE(window.titlebar()->height(), 40);
    // The window's layout then agrees: the content starts right below.
    QTRY_COMPARE_WITH_TIMEOUT(content->y(), window.titlebar()->geometry().bottom() + 1, PAGINOR_GUARD_MS);
    QCOMPARE(window.titlebar()->height(), 40);
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
    // Switching back runs the handler again, and it reads the normal height of 50.
    QCOMPARE(seen, 50);

    // Title, icon and menu are the title bar's own.
    window.setWindowTitle(QStringLiteral("Combining into PDF..."));
    // An empty title set on the bar after the window title stays empty. The bar's title is not
    // re-read from the window.
    window.titlebar()->setTitle(QString());
    QCOMPARE(window.titlebar()->title(), QString());
    QMenu menu;
    // The bar keeps the menu pointer it was given. setMenuVisible(false) is reported back by
    // menuIsVisible.
    window.titlebar()->setMenu(&menu);
    window.titlebar()->setMenuVisible(false);
    QCOMPARE(window.titlebar()->menu(), &menu);
    QVERIFY(!window.titlebar()->menuIsVisible());
}

void TestLtkWidgets::titlebarShowsTheWindowTitle()
{
    LMainWindow window;
    window.setWindowTitle(QStringLiteral("Paginor"));
    QCOMPARE(window.titlebar()->title(), QStringLiteral("Paginor"));
    // A title set on the bar itself stands until the window's title changes again.
    window.titlebar()->setTitle(QStringLiteral("Scan"));
    QCOMPARE(window.titlebar()->title(), QStringLiteral("Scan"));
    // Changing the window title replaces the title set on the bar.
    window.setWindowTitle(QStringLiteral("Files"));
    QCOMPARE(window.titlebar()->title(), QStringLiteral("Files"));
}

void TestLtkWidgets::titlebarMovesOnlyAfterTheDragDistance_data()
{
    // Read when the rows are built, so every offset scales with the platform's start drag
    // distance.
    const int distance = QApplication::startDragDistance();
    QTest::addColumn<QList<QPoint>>("motion");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("click without motion") << QList<QPoint>() << true << QPoint();
    // Each step stays under the distance on both axes, measured from the press point, so the
    // window must not move.
    QTest::newRow("a tremble within the drag distance")
        << QList<QPoint>{QPoint(1, 0), QPoint(distance - 1, 0), QPoint(0, distance - 1)} << true << QPoint();
    // Once past the distance, the window moves by the full offset from the press point, including
    // the part within the distance. The final offset (distance + 25, 13) is the expected move.
    QTest::newRow("a drag past the distance")
        << QList<QPoint>{QPoint(1, 1), QPoint(distance + 5, 3), QPoint(distance + 25, 13)} << true
        << QPoint(distance + 25, 13);
    // The button goes up before any motion, so the motion is buttonless and must not move the
    // window.
    QTest::newRow("motion after the button went up")
        << QList<QPoint>{QPoint(distance + 25, 13)} << false << QPoint();
}

void TestLtkWidgets::titlebarMovesOnlyAfterTheDragDistance()
{
    QFETCH(QList<QPoint>, motion);
    QFETCH(bool, held);
    QFETCH(QPoint, moved);

    LMainWindow window;
    window.resize(700, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LTitlebar* bar = window.titlebar();
    const QPoint start = window.pos();
    // The press lands a third of the way across the bar, at half its height.
    const QPoint local(bar->width() / 3, bar->height() / 2);
    const QPoint global = bar->mapToGlobal(local);

    // The events go straight to the bar with sendEvent, bypassing the window system. The local
    // position is derived from the global one so both agree.
    auto send = [bar](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, bar->mapFromGlobal(at), at, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton);
    if (!held) {
        send(QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
    }
    for (const QPoint& step : motion) {
        send(QEvent::MouseMove, global + step, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
    }
    // The release lands where the last motion ended, or at the press point when there was no
    // motion.
    const QPoint end = global + (motion.isEmpty() ? QPoint() : motion.last());
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    // Motion after the release moves nothing either.
    send(QEvent::MouseMove, end + QPoint(40, 40), Qt::NoButton, Qt::NoButton);
    // Only the window's position change is compared, so where the window started does not matter.
    QCOMPARE(window.pos() - start, moved);
}

void TestLtkWidgets::windowButtonLooksEndWithThePointer()
{
    LMainWindow window;
    window.resize(700, 500);
    QMenu menu;
    menu.addAction(QStringLiteral("Settings"));
    window.titlebar()->setMenu(&menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LWindowButton* menuButton = nullptr;
    LWindowButton* minButton = nullptr;
    // The buttons are found by glyph name, so the checks do not depend on their order in the bar.
    for (LWindowButton* b : window.titlebar()->findChildren<LWindowButton*>()) {
        if (b->glyph() == QLatin1String("window_menu")) {
            menuButton = b;
        } else if (b->glyph() == QLatin1String("window_minimize")) {
            minButton = b;
        }
    }
    QVERIFY(menuButton && minButton);

    // The pointer over the button lights it.
    const QPoint over = menuButton->mapToGlobal(menuButton->rect().center());
    QCursor::setPos(over);
    // The under-mouse mark is set by hand, so isHovered can be checked without an enter event from
    // the window system.
    menuButton->setAttribute(Qt::WA_UnderMouse, true);
    QVERIFY(menuButton->isHovered());

    // Its menu takes the pointer: the button is lit no longer, and stays dark
    // once the menu closed with the pointer elsewhere.
    QTest::mouseClick(menuButton, Qt::LeftButton, Qt::NoModifier, menuButton->rect().center());
    // The menu opens as a popup, possibly after the click returns, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), PAGINOR_GUARD_MS);
    QVERIFY(!menuButton->isHovered());
    // The button is held down by hand. The menu then closes with the pointer in the middle of the
    // window, away from the button.
    menuButton->setDown(true);
    QCursor::setPos(window.mapToGlobal(QPoint(350, 300)));
    menu.hide();
    QVERIFY(!menuButton->isDown());
    QVERIFY(!menuButton->isHovered());

    // A button the window was hidden under, e.g. by its own minimise, keeps
    // neither look: the mark the widget kept does not decide.
    minButton->setAttribute(Qt::WA_UnderMouse, true);
    minButton->setDown(true);
    window.hide();
    // Hiding the window must release the held button.
    QVERIFY(!minButton->isDown());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window reappears without any new enter event. The stale under-mouse mark must not
    // relight the button.
    QVERIFY(!minButton->isHovered());
}

void TestLtkWidgets::windowButtonLooksEndWithAPopup_data()
{
    QTest::addColumn<bool>("pointerBack");
    QTest::newRow("the popup closes with the pointer elsewhere") << false;
    QTest::newRow("the popup closes with the pointer over the button") << true;
}

void TestLtkWidgets::windowButtonLooksEndWithAPopup()
{
    QFETCH(bool, pointerBack);

    LMainWindow window;
    window.resize(700, 500);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Flatbed"), QStringLiteral("Automatic Document Feeder")});
    // The combo box sits in the title bar, so its list popup opens over the title bar buttons.
    window.titlebar()->addWidget(combo, Qt::AlignRight);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LWindowButton* minButton = nullptr;
    for (LWindowButton* b : window.titlebar()->findChildren<LWindowButton*>()) {
        if (b->glyph() == QLatin1String("window_minimize")) {
            minButton = b;
        }
    }
    QVERIFY(minButton);

    // The pointer over the button lights it, and a press holds it down.
    const QPoint over = minButton->mapToGlobal(minButton->rect().center());
    QCursor::setPos(over);
    minButton->setAttribute(Qt::WA_UnderMouse, true);
    minButton->setDown(true);
    QVERIFY(minButton->isHovered());

    // A list popup opens over the title bar: the popup has the pointer and
    // the release, so the button is neither lit nor down.
    combo->showPopup();
    // activePopupWidget is non-null only while a popup is open, so this confirms showPopup opened
    // one.
    QWidget* popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QVERIFY(!minButton->isDown());
    QVERIFY(!minButton->isHovered());

    // The popup closes where the pointer then is; the button shows that at once.
    struct PaintCounter : QObject
    {
        // The filter writes to the test's counter. Parenting it to the button deletes it with the
        // button.
        int* count;
        explicit PaintCounter(int* c, QObject* parent) : QObject(parent), count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Paint events are counted and then passed on, since returning false lets painting
            // proceed.
            if (event->type() == QEvent::Paint) {
                ++*count;
            }
            return false;
        }
    };
    int paints = 0;
    minButton->installEventFilter(new PaintCounter(&paints, minButton));
    // The row decides where the pointer is when the popup closes: back over the button or in the
    // window's middle.
    QCursor::setPos(pointerBack ? over : window.mapToGlobal(QPoint(350, 300)));
    combo->hidePopup();
    // The popup may hide after hidePopup returns, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), PAGINOR_GUARD_MS);
    // Both the widget's under-mouse mark and the lit look must match where the pointer ended, in
    // either row.
    QCOMPARE(minButton->underMouse(), pointerBack);
    QCOMPARE(minButton->isHovered(), pointerBack);
    QVERIFY(!minButton->isDown());
    // At least one repaint must follow, or the changed look would not show.
    QTRY_VERIFY_WITH_TIMEOUT(paints > 0, PAGINOR_GUARD_MS);
}

void TestLtkWidgets::titlebarButtonsFollowWindowFlags()
{
    // isVisibleTo checks visibility relative to the window, not on screen. Sorting makes the
    // comparison independent of button order.
    auto visibleGlyphs = [](LMainWindow& window) {
        QStringList glyphs;
        for (LWindowButton* button : window.titlebar()->findChildren<LWindowButton*>()) {
            if (button->isVisibleTo(&window)) {
                glyphs.append(button->glyph());
            }
        }
        glyphs.sort();
        return glyphs;
    };

    LMainWindow plain;
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain, PAGINOR_GUARD_MS));
    // LMainWindow adds the frameless hint itself; the test never sets it on plain.
    QVERIFY(plain.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(visibleGlyphs(plain), QStringList({"window_close", "window_maximize", "window_minimize"}));

    LMainWindow progress;
    // With both hints cleared, only the close button remains.
    progress.setWindowFlags(progress.windowFlags() & ~Qt::WindowMinimizeButtonHint &
                            ~Qt::WindowMaximizeButtonHint);
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress, PAGINOR_GUARD_MS));
    QCOMPARE(visibleGlyphs(progress), QStringList({"window_close"}));

    // A tool window that sets its own flags still gets the toolkit's frame.
    LMainWindow tool(&plain);
    // setWindowFlags replaces every flag, including the frameless hint. The window must still end
    // up frameless, as checked below.
    tool.setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    tool.setWindowFlags(tool.windowFlags() & ~Qt::WindowMinimizeButtonHint & ~Qt::WindowMaximizeButtonHint);
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool, PAGINOR_GUARD_MS));
    QVERIFY(tool.windowFlags() & Qt::FramelessWindowHint);
    // The frame the toolkit adds keeps the Tool window type the test set.
    QCOMPARE(tool.windowType(), Qt::Tool);
    QCOMPARE(visibleGlyphs(tool), QStringList({"window_close"}));

    // The menu button shows once a menu is set, unless it is hidden.
    QMenu menu;
    plain.titlebar()->setMenu(&menu);
    // The menu button appears once a menu is set. Sorting places "window_menu" between maximize
    // and minimize.
    QCOMPARE(visibleGlyphs(plain),
             QStringList({"window_close", "window_maximize", "window_menu", "window_minimize"}));
    plain.titlebar()->setMenuVisible(false);
    QVERIFY(!visibleGlyphs(plain).contains(QStringLiteral("window_menu")));
}

void TestLtkWidgets::backgroundGroupFills_data()
{
    QTest::addColumn<bool>("widgetBackground");
    QTest::newRow("cards") << true;
    QTest::newRow("rows") << false;
}

void TestLtkWidgets::backgroundGroupFills()
{
    QFETCH(bool, widgetBackground);
    QWidget host;
    // Host and group share one palette, so the sampled pixels can be compared with its colours.
    QPalette palette = LGuiApplicationHelper::instance()->applicationPalette();
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    auto* first = new QWidget;
    first->setFixedSize(120, 40);
    auto* second = new QWidget;
    second->setFixedSize(120, 40);
    rows->addWidget(first);
    rows->addWidget(second);
    auto* group = new LBackgroundGroup(rows, &host);
    // Two 40 px rows with 2 px spacing fill exactly 40 + 2 + 40 = 82 px, the size given below.
    group->setItemSpacing(2);
    group->setUseWidgetBackground(widgetBackground);
    group->setPalette(palette);
    host.resize(120, 82);
    group->resize(120, 82);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, PAGINOR_GUARD_MS));

    const QImage image = host.grab().toImage();
    const QColor window = palette.color(QPalette::Window);
    // (60, 20) lies inside the first row. (60, 41) lies in the 2 px gap between the rows, at y 40
    // and 41.
    const QColor inside = image.pixelColor(60, 20);
    const QColor gap = image.pixelColor(60, 41);
    // The gap between items is left unfilled, showing the host's window colour.
    QCOMPARE(gap, window);
    if (widgetBackground) {
        // With the widget background, each item is filled with the Base colour.
        QCOMPARE(inside, palette.color(QPalette::Base));
    } else {
        // Without it, rows get a fill other than the window colour. It may equal Base only when
        // the palette's Base and Window coincide.
        QVERIFY(inside != window);
        QVERIFY(inside != palette.color(QPalette::Base) || window == palette.color(QPalette::Base));
    }
    // The outer corners are rounded: the very corner shows the window.
    QCOMPARE(image.pixelColor(0, 0), window);
}

void TestLtkWidgets::themeIconsHaveFallbackArtwork_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("success") << "notify_success";
    QTest::newRow("warning") << "icon_warning";
    QTest::newRow("product") << "lumetra-scanner";
}

void TestLtkWidgets::themeIconsHaveFallbackArtwork()
{
    QFETCH(QString, name);
    // fromTheme returns a null icon when neither the theme nor a fallback supplies the name.
    const QIcon icon = QIcon::fromTheme(name);
    QVERIFY(!icon.isNull());
    // The icon is rendered at 32x32, so (16, 16) is its centre pixel.
    const QImage image = icon.pixmap(32, 32).toImage();
    QVERIFY(!image.isNull());
    // Real artwork: opaque pixels in the middle.
    QVERIFY(image.pixelColor(16, 16).alpha() > 0);
}

void TestLtkWidgets::fileIconProviderNamesTypes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LFileIconProvider provider;
    // Each file gets one byte, so it exists and is non-empty. The unknown extension must still
    // yield an icon and a type name.
    for (const char* name : {"scan.pdf", "scan.ofd", "scan.jpg", "scan.png", "notes.xyz"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        const QFileInfo info(file.fileName());
        // The file name is the failure message, identifying which file failed.
        QVERIFY2(!provider.icon(info).isNull(), name);
        QVERIFY2(!provider.icon(info).pixmap(48, 48).isNull(), name);
        QVERIFY2(!provider.type(info).isEmpty(), name);
    }
    // The OFD type name is compared exactly; the PDF type name need only contain "PDF".
    QCOMPARE(provider.type(QFileInfo(dir.filePath("scan.ofd"))), QStringLiteral("OFD document"));
    QVERIFY(provider.type(QFileInfo(dir.filePath("scan.pdf"))).contains(QLatin1String("PDF")));
    // A directory must get an icon too.
    QVERIFY(!provider.icon(QFileInfo(dir.path())).isNull());
}

void TestLtkWidgets::sysInfoMinorVersionIsSettable()
{
    // A minor version is available before anything sets it.
    QVERIFY(!LSysInfo::minorVersion().isEmpty());
    LSysInfo::setMinorVersion(QStringLiteral("1059"));
    QCOMPARE(LSysInfo::minorVersion(), QStringLiteral("1059"));
    // Any string is stored as given, with no numeric check.
    LSysInfo::setMinorVersion(QStringLiteral("not a number"));
    QCOMPARE(LSysInfo::minorVersion(), QStringLiteral("not a number"));
    // An empty string is kept and reported as empty, not replaced by the default.
    LSysInfo::setMinorVersion(QString());
    QCOMPARE(LSysInfo::minorVersion(), QString());
    // The reset brings back a non-empty default, so the version set here does not reach later
    // code.
    LSysInfo::resetMinorVersion();
    QVERIFY(!LSysInfo::minorVersion().isEmpty());
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT classes are defined in this .cpp.
QTEST_MAIN(TestLtkWidgets)
#include "tst_ltkwidgets.moc"
