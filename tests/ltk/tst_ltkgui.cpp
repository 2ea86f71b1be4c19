// Theme and size-mode state, colour arithmetic, the type scale and the
// shortening of a line of text.
#include <lapplicationhelper.h>
#include <lfontsizemanager.h>
#include <lguiapplicationhelper.h>
#include <lpalette.h>
#include <ltextelide.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

class Receiver : public QObject
{
    Q_OBJECT
public:
    int sizeChanges = 0;
    QList<LGuiApplicationHelper::ColorType> themes;

public slots:
    void onSizeModeChanged() { ++sizeChanges; }
    void onThemeTypeChanged(LGuiApplicationHelper::ColorType type) { themes.append(type); }
};

class TestLtkGui : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stringConnectionsAndInvokableMode();
    void adjustColor_data();
    void adjustColor();
    void toColorType_data();
    void toColorType();
    void paletteFollowsThemeAndAccent();
    void weightMapping_data();
    void weightMapping();
    void boundFontFollowsSizeMode();
    void elidedTextKeepsAVisibleMark_data();
    void elidedTextKeepsAVisibleMark();
};

// Runs before every test function and puts the shared helper back to the light theme, normal size
// mode and an empty QColor accent, so that the theme and mode changes one test makes do not leak
// into the next.
void TestLtkGui::init()
{
    LGuiApplicationHelper* helper = LGuiApplicationHelper::instance();
    helper->setThemeType(LGuiApplicationHelper::LightType);
    helper->setSizeMode(LGuiApplicationHelper::NormalMode);
    helper->setAccentColor(QColor());
}

// The setters emit only on a real change. Repeated calls with the same value must add nothing to
// the Receiver's records.
void TestLtkGui::stringConnectionsAndInvokableMode()
{
    LGuiApplicationHelper* helper = LGuiApplicationHelper::instance();
    Receiver receiver;
    // The program connects these by their signature strings, with the enum
    // types written fully qualified.
    QVERIFY(QObject::connect(helper, SIGNAL(sizeModeChanged(LGuiApplicationHelper::SizeMode)), &receiver,
                             SLOT(onSizeModeChanged())));
    // A slot with an argument must name the enum exactly as the signal does. Otherwise connect
    // fails and the QVERIFY fails with it.
    QVERIFY(QObject::connect(helper, SIGNAL(themeTypeChanged(LGuiApplicationHelper::ColorType)), &receiver,
                             SLOT(onThemeTypeChanged(LGuiApplicationHelper::ColorType))));

    // Starts as true so that reading false afterwards proves invokeMethod really wrote the result.
    bool compact = true;
    // invokeMethod finds isCompactMode by name, so it fails unless the helper exposes it to the
    // meta-object system.
    QVERIFY(QMetaObject::invokeMethod(helper, "isCompactMode", Qt::DirectConnection,
                                      Q_RETURN_ARG(bool, compact)));
    QCOMPARE(compact, false);

    // The second identical call must not emit again, which leaves exactly one size change.
    helper->setSizeMode(LGuiApplicationHelper::CompactMode);
    helper->setSizeMode(LGuiApplicationHelper::CompactMode);
    QCOMPARE(receiver.sizeChanges, 1);
    QVERIFY(QMetaObject::invokeMethod(helper, "isCompactMode", Qt::DirectConnection,
                                      Q_RETURN_ARG(bool, compact)));
    QCOMPARE(compact, true);

    // Dark, Dark, Light records only two themes, because the repeated Dark is ignored.
    helper->setThemeType(LGuiApplicationHelper::DarkType);
    helper->setThemeType(LGuiApplicationHelper::DarkType);
    helper->setThemeType(LGuiApplicationHelper::LightType);
    QCOMPARE(receiver.themes, QList<LGuiApplicationHelper::ColorType>(
                                  {LGuiApplicationHelper::DarkType, LGuiApplicationHelper::LightType}));
    // The program relies on DarkType keeping the value 2.
    QCOMPARE(int(LGuiApplicationHelper::DarkType), 2);
}

void TestLtkGui::adjustColor_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QList<int>>("amounts"); // hue, saturation, lightness, red, green, blue, alpha
    QTest::addColumn<QColor>("expected");

    // Judging by the rows below, each amount is a percentage. Hue is a share of the full circle,
    // and the other channels are shares of 255, added to the current value and clamped.
    QTest::newRow("no change") << QColor(47, 123, 245) << QList<int>{0, 0, 0, 0, 0, 0, 0}
                               << QColor(47, 123, 245);
    QTest::newRow("lightness +100 of black")
        << QColor(Qt::black) << QList<int>{0, 0, 100, 0, 0, 0, 0} << QColor(Qt::white);
    QTest::newRow("lightness -100 of white")
        << QColor(Qt::white) << QList<int>{0, 0, -100, 0, 0, 0, 0} << QColor(Qt::black);
    QTest::newRow("lightness clamps at white")
        << QColor(250, 250, 250) << QList<int>{0, 0, 50, 0, 0, 0, 0} << QColor(Qt::white);
    // Grey 100 has lightness 100/255, about 39.2%. Adding 10 points gives about 49.2%, and 0.492 ×
    // 255 is about 125.5, so the expected value is 126.
    QTest::newRow("lightness +10 of grey")
        << QColor(100, 100, 100) << QList<int>{0, 0, 10, 0, 0, 0, 0} << QColor(126, 126, 126);
    // 20% of 255 is 51, so black gains red 51.
    QTest::newRow("red +20") << QColor(Qt::black) << QList<int>{0, 0, 0, 20, 0, 0, 0} << QColor(51, 0, 0);
    QTest::newRow("blue clamps at 0")
        << QColor(10, 10, 10) << QList<int>{0, 0, 0, 0, 0, -10, 0} << QColor(10, 10, 0);
    QTest::newRow("green clamps at 255")
        << QColor(250, 250, 250) << QList<int>{0, 0, 0, 0, 10, 0, 0} << QColor(250, 255, 250);
    // 5% of 255 is 12.75, which rounds to 13, and 8 + 13 = 21. Alpha is compared exactly, unlike
    // the colour channels.
    QTest::newRow("alpha +5") << QColor(0, 0, 0, 8) << QList<int>{0, 0, 0, 0, 0, 0, 5} << QColor(0, 0, 0, 21);
    QTest::newRow("alpha clamps at opaque")
        << QColor(0, 0, 0) << QList<int>{0, 0, 0, 0, 0, 0, 5} << QColor(0, 0, 0);
    // 50% of the hue circle is 180 degrees, which turns red into cyan. 254 lies within the
    // one-step tolerance of 255.
    QTest::newRow("hue +50 turns red to cyan")
        << QColor(255, 0, 0) << QList<int>{50, 0, 0, 0, 0, 0, 0} << QColor(0, 254, 254);
    // A pure grey has no hue, so a hue turn leaves it as it is.
    QTest::newRow("grey has no hue to turn")
        << QColor(128, 128, 128) << QList<int>{50, 0, 0, 0, 0, 0, 0} << QColor(128, 128, 128);
    // With no saturation, red at 50% lightness becomes mid grey, about 127.
    QTest::newRow("saturation -100 greys")
        << QColor(255, 0, 0) << QList<int>{0, -100, 0, 0, 0, 0, 0} << QColor(127, 127, 127);
}

void TestLtkGui::adjustColor()
{
    QFETCH(QColor, base);
    QFETCH(QList<int>, amounts);
    QFETCH(QColor, expected);
    // Each amount is narrowed to a signed byte, so only -128 to 127 fits. Every row stays within
    // ±100.
    const QColor result = LGuiApplicationHelper::adjustColor(
        base, qint8(amounts[0]), qint8(amounts[1]), qint8(amounts[2]), qint8(amounts[3]), qint8(amounts[4]),
        qint8(amounts[5]), qint8(amounts[6]));
    // HSL round trips may be one step off per channel.
    QVERIFY2(qAbs(result.red() - expected.red()) <= 1 && qAbs(result.green() - expected.green()) <= 1 &&
                 qAbs(result.blue() - expected.blue()) <= 1 && result.alpha() == expected.alpha(),
             qPrintable(QStringLiteral("got %1").arg(result.name(QColor::HexArgb))));
}

void TestLtkGui::toColorType_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("type");
    QTest::newRow("black") << QColor(Qt::black) << int(LGuiApplicationHelper::DarkType);
    QTest::newRow("white") << QColor(Qt::white) << int(LGuiApplicationHelper::LightType);
    // The boundary between light and dark lies between grey 127 and grey 128.
    QTest::newRow("mid grey 128") << QColor(128, 128, 128) << int(LGuiApplicationHelper::LightType);
    QTest::newRow("grey 127") << QColor(127, 127, 127) << int(LGuiApplicationHelper::DarkType);
    QTest::newRow("dark window") << QColor(38, 38, 38) << int(LGuiApplicationHelper::DarkType);
    QTest::newRow("yellow") << QColor(255, 255, 0) << int(LGuiApplicationHelper::LightType);
    // Alpha is not considered: a fully transparent black still counts as dark.
    QTest::newRow("transparent black counts by colour")
        << QColor(0, 0, 0, 0) << int(LGuiApplicationHelper::DarkType);
    // An invalid colour has no lightness to judge, so it maps to UnknownType.
    QTest::newRow("invalid") << QColor() << int(LGuiApplicationHelper::UnknownType);
}

void TestLtkGui::toColorType()
{
    QFETCH(QColor, color);
    QFETCH(int, type);
    // The enum is compared as int to match the plain int data column.
    QCOMPARE(int(LGuiApplicationHelper::toColorType(color)), type);
}

void TestLtkGui::paletteFollowsThemeAndAccent()
{
    LGuiApplicationHelper* helper = LGuiApplicationHelper::instance();
    QLabel widget;
    // The palette is read for a given widget, so its colour group can follow the widget's state.
    LPalette light = LApplicationHelper::instance()->palette(&widget);
    QCOMPARE(LGuiApplicationHelper::toColorType(light), LGuiApplicationHelper::LightType);
    // The highlight colour is whatever accent the helper currently reports.
    QCOMPARE(light.color(QPalette::Highlight), helper->accentColor());
    QVERIFY(light.color(QPalette::Active, LPalette::ItemBackground).isValid());
    // The item background must be a faint, mostly transparent layer, with alpha under 64.
    QVERIFY(light.color(QPalette::Active, LPalette::ItemBackground).alpha() < 64);

    // The spy is created only after the light palette has been read. It therefore counts just the
    // theme switch and the accent change below.
    QSignalSpy paletteChanges(helper, &LGuiApplicationHelper::applicationPaletteChanged);
    helper->setThemeType(LGuiApplicationHelper::DarkType);
    const LPalette dark = LApplicationHelper::instance()->palette(&widget);
    QCOMPARE(LGuiApplicationHelper::toColorType(dark), LGuiApplicationHelper::DarkType);
    // A dark palette must draw its window text in a light colour.
    QCOMPARE(LGuiApplicationHelper::toColorType(dark.color(QPalette::Active, QPalette::WindowText)),
             LGuiApplicationHelper::LightType);
    QVERIFY(dark.color(QPalette::Active, LPalette::ItemBackground) !=
            light.color(QPalette::Active, LPalette::ItemBackground));

    const QColor accent(200, 40, 120);
    helper->setAccentColor(accent);
    QCOMPARE(LApplicationHelper::instance()->palette(&widget).color(QPalette::Highlight), accent);
    // Exactly one palette change is expected for the theme switch and one for the accent.
    QCOMPARE(paletteChanges.count(), 2);

    // A disabled widget reads the disabled group.
    widget.setEnabled(false);
    QCOMPARE(LApplicationHelper::instance()->palette(&widget).currentColorGroup(), QPalette::Disabled);
}

void TestLtkGui::weightMapping_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("qtWeight");
    // -1 passes through unchanged as the "keep the current weight" value.
    QTest::newRow("keep") << -1 << -1;
    // Values below 100 are taken to be on Qt's own weight scale already.
    QTest::newRow("qt scale taken as is") << 63 << 63;
    QTest::newRow("css 100 thin") << 100 << int(QFont::Thin);
    // CSS weights are interpolated between neighbouring stops on Qt 5's scale. 250 lies halfway
    // between 200 (ExtraLight, 12) and 300 (Light, 25); 18.5 rounds to 19.
    QTest::newRow("css 250 between") << 250 << 19;
    QTest::newRow("css 400 normal") << 400 << int(QFont::Normal);
    // 450 lies halfway between Normal (50) and Medium (57); 53.5 rounds to 54.
    QTest::newRow("css 450 between") << 450 << 54;
    QTest::newRow("css 500 medium") << 500 << int(QFont::Medium);
    QTest::newRow("css 600 demibold") << 600 << int(QFont::DemiBold);
    QTest::newRow("css 700 bold") << 700 << int(QFont::Bold);
    QTest::newRow("css 900 black") << 900 << int(QFont::Black);
    // Weights above 900 clamp to Black.
    QTest::newRow("above 900") << 1000 << int(QFont::Black);
}

void TestLtkGui::weightMapping()
{
    QFETCH(int, weight);
    QFETCH(int, qtWeight);
    QCOMPARE(LFontSizeManager::toQtWeight(weight), qtWeight);
}

void TestLtkGui::boundFontFollowsSizeMode()
{
    LFontSizeManager* fonts = LFontSizeManager::instance();
    // T5 must stay the fifth step of the type scale, at index 4.
    QCOMPARE(int(LFontSizeManager::T5), 4);
    // The heading is allocated on the heap so it can be deleted mid-test while still bound.
    auto* heading = new QLabel(QStringLiteral("Scanners"));
    QLabel plain(QStringLiteral("plain"));
    const int plainSize = plain.font().pixelSize();
    // The weight is given on the CSS scale; 500 becomes QFont::Medium.
    fonts->bind(heading, LFontSizeManager::T5, 500);
    // In normal mode T5 is 17 pixels.
    QCOMPARE(heading->font().pixelSize(), 17);
    QCOMPARE(heading->font().weight(), int(QFont::Medium));

    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
    // In compact mode the bound heading follows the change down to 16 pixels and keeps its weight.
    QCOMPARE(heading->font().pixelSize(), 16);
    QCOMPARE(heading->font().weight(), int(QFont::Medium));
    // A label that was never bound keeps its own size.
    QCOMPARE(plain.font().pixelSize(), plainSize);

    // A destroyed widget is forgotten: the next change must not touch it.
    QPointer<QLabel> gone(heading);
    delete heading;
    QVERIFY(gone.isNull());
    // This mode change runs after the deletion, so it would reach a dangling widget if the binding
    // had not been dropped.
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);

    QLabel body(QStringLiteral("body"));
    // Without a weight argument the font is bound at T7 size only.
    fonts->bind(&body, LFontSizeManager::T7);
    QCOMPARE(body.font().pixelSize(), 13);
    fonts->unbind(&body);
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
    // After unbind, the switch to compact mode leaves the label at its normal-mode 13 pixels.
    QCOMPARE(body.font().pixelSize(), 13);
}

void TestLtkGui::elidedTextKeepsAVisibleMark_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("mode");
    // The Latin face draws the ellipsis; the face fontconfig puts first for
    // Chinese has neither the ellipsis nor the full stop.
    for (const char* family : {"DejaVu Sans", "Droid Sans Fallback"}) {
        // Each font family is paired with all three elide modes, giving six rows.
        QTest::addRow("%s left", family) << QString::fromLatin1(family) << int(Qt::ElideLeft);
        QTest::addRow("%s middle", family) << QString::fromLatin1(family) << int(Qt::ElideMiddle);
        QTest::addRow("%s right", family) << QString::fromLatin1(family) << int(Qt::ElideRight);
    }
}

void TestLtkGui::elidedTextKeepsAVisibleMark()
{
    QFETCH(QString, family);
    QFETCH(int, mode);
    QFont font(family);
    font.setPixelSize(14);
    // QFontInfo reports the family actually matched. A substituted face would test the wrong
    // glyphs, so the row is skipped.
    if (QFontInfo(font).family() != family) {
        QSKIP("the font is not installed");
    }
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("扫描仪 20261216133222440 文档.jpg");
    // Two thirds of the full width forces part of the text to be cut.
    const int width = metrics.horizontalAdvance(text) * 2 / 3;
    const QString shown = LTextElide::elidedText(font, text, Qt::TextElideMode(mode), width);
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    // The mark is the single ellipsis character when the face draws it, and three ASCII dots
    // otherwise.
    const QString mark = LTextElide::drawsEllipsis(font) ? QString(QChar(0x2026)) : QStringLiteral("...");
    const int at = shown.indexOf(mark);
    QVERIFY2(at >= 0, qPrintable(shown));
    const QString head = shown.left(at);
    const QString tail = shown.mid(at + mark.size());
    // Whatever stands before and after the mark must be an untouched prefix and suffix of the
    // original text.
    QVERIFY2(text.startsWith(head) && text.endsWith(tail), qPrintable(shown));
    // Eliding on the left leaves nothing before the mark, and eliding on the right leaves nothing
    // after it.
    QCOMPARE(head.isEmpty(), mode == Qt::ElideLeft);
    QCOMPARE(tail.isEmpty(), mode == Qt::ElideRight);
    // Only as much is cut as must be.
    QVERIFY2(head.size() + tail.size() >= text.size() / 2, qPrintable(shown));
    // When the full width is available, nothing is cut and the text comes back unchanged.
    QCOMPARE(LTextElide::elidedText(font, text, Qt::TextElideMode(mode), metrics.horizontalAdvance(text)),
             text);
}

QTEST_MAIN(TestLtkGui)
#include "tst_ltkgui.moc"
