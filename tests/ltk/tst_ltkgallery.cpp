// Builds one window with every toolkit widget and the toolkit's dialogs,
// switches it through both themes and both size modes, and renders each
// variant. Rendering must not warn, and the theme must show in the pixels.
// With LTK_GALLERY_OUTPUT naming a folder, the renders are written there as
// PNG files to look at.
#include "testwait.h"

#include <lapplication.h>
#include <lapplicationhelper.h>
#include <lbackgroundgroup.h>
#include <lbuttonbox.h>
#include <lbuttonboxbutton.h>
#include <ldialog.h>
#include <lfileiconprovider.h>
#include <lfloatingmessage.h>
#include <lfloatingwidget.h>
#include <lfontsizemanager.h>
#include <lframe.h>
#include <lguiapplicationhelper.h>
#include <liconbutton.h>
#include <llabel.h>
#include <llineedit.h>
#include <llistview.h>
#include <lmainwindow.h>
#include <lmessagemanager.h>
#include <lprogressbar.h>
#include <lslider.h>
#include <lspinner.h>
#include <lstyle.h>
#include <lstyleoptionbutton.h>
#include <lsuggestbutton.h>
#include <lswitchbutton.h>
#include <ltitlebar.h>
#include <ltoolbutton.h>
#include <lwidget.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A function-local static, created on first use. It is shared by the message handler and the test,
// and cleared at the start of each data row.
QStringList& capturedWarnings()
{
    static QStringList warnings;
    return warnings;
}

// The handler that was installed before this test's handler. Each message is passed on to it, and
// cleanupTestCase puts it back.
QtMessageHandler previousHandler = nullptr;

// What the headless platform says about requests it cannot carry out; a
// real display takes them.
bool isPlatformLimitation(const QString& message)
{
    // A prefix match, so any message starting this way is left out of the warning check.
    return message.startsWith(QLatin1String("This plugin does not support"));
}

// Only warnings and criticals that are not platform limits are recorded. Every message of any type
// still goes on to the previous handler, so output is not lost.
void captureWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !isPlatformLimitation(message)) {
        capturedWarnings().append(message);
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

// Simple line icons for the gallery's buttons, drawn here so the test needs
// no artwork of the program.
QIcon lineIcon(const QString& kind, const QColor& color)
{
    // Each icon is a 32 by 32 transparent pixmap drawn with a 2.4 pixel round-capped pen. A kind
    // not listed below gives a blank, fully transparent icon.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (kind == QLatin1String("back")) {
        p.drawPolyline(QPolygonF({QPointF(19, 8), QPointF(11, 16), QPointF(19, 24)}));
    } else if (kind == QLatin1String("grid")) {
        for (int x : {7, 18}) {
            for (int y : {7, 18}) {
                p.drawRoundedRect(QRectF(x, y, 7, 7), 1.5, 1.5);
            }
        }
    } else if (kind == QLatin1String("list")) {
        for (int y : {9, 16, 23}) {
            p.drawLine(QPointF(7, y), QPointF(25, y));
        }
    } else if (kind == QLatin1String("refresh")) {
        // Arc angles are in sixteenths of a degree. The arc starts at 60 degrees and spans 280, so
        // it ends at 340 and leaves a gap at the upper right, where the arrowhead sits.
        p.drawArc(QRectF(8, 8, 16, 16), 60 * 16, 280 * 16);
        p.drawPolyline(QPolygonF({QPointF(21, 6), QPointF(24, 9.5), QPointF(20, 12)}));
    } else if (kind == QLatin1String("folder")) {
        p.drawRoundedRect(QRectF(6, 10, 20, 14), 2, 2);
        p.drawLine(QPointF(6, 13), QPointF(14, 13));
    } else if (kind == QLatin1String("zoom")) {
        p.drawEllipse(QRectF(7, 7, 14, 14));
        p.drawLine(QPointF(19, 19), QPointF(25, 25));
    } else if (kind == QLatin1String("rotate")) {
        // The arc starts at 12 o'clock and sweeps 270 degrees to 3 o'clock. The open quarter is at
        // the top right, and the arrowhead is drawn at the top.
        p.drawArc(QRectF(8, 8, 16, 16), 90 * 16, 270 * 16);
        p.drawPolyline(QPolygonF({QPointF(13, 5), QPointF(16, 8), QPointF(13, 11)}));
    } else if (kind == QLatin1String("scanner")) {
        p.drawRoundedRect(QRectF(5, 14, 22, 10), 2, 2);
        p.drawLine(QPointF(9, 10), QPointF(23, 10));
    }
    return QIcon(pixmap);
}

// A thumbnail card with the toolkit's round check, as the file list draws it.
class CheckCard : public QWidget
{
public:
    explicit CheckCard(bool checked, QWidget* parent = nullptr) : QWidget(parent), m_checked(checked)
    {
        // The fixed 120 by 120 size is the basis of all the drawing coordinates in paintEvent.
        setFixedSize(120, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The palette is taken from the toolkit for this widget, so the card follows the current
        // theme.
        const LPalette palette = LApplicationHelper::instance()->palette(this);
        QColor card = palette.color(QPalette::Active, LPalette::ItemBackground);
        if (m_checked) {
            // A checked card adds 30 to the item background's alpha. For example, an alpha of 40
            // becomes 70, so the card looks stronger.
            card.setAlpha(card.alpha() + 30);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(card);
        // The card is inset by 4 pixels on each side, giving a 112 by 112 shape with 14 pixel
        // corners.
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 14, 14);
        const QIcon icon = LFileIconProvider().icon(QFileInfo(QStringLiteral("page.pdf")));
        // The 48 pixel icon is centred: (120 - 48) / 2 = 36.
        icon.paint(&painter, QRect(36, 26, 48, 48));
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(QRect(0, 82, width(), 24), Qt::AlignCenter, QStringLiteral("page.pdf"));
        if (m_checked) {
            LStyleOptionButton check;
            check.state = QStyle::State_On | QStyle::State_Enabled;
            // x is 120 - 25 - 4 = 91, so the 20 pixel check spans 91 to 110. That keeps it inside
            // the card's right edge at 116.
            check.rect = QRect(width() - 25 - 4, 9, 20, 20);
            // Drawing through the style's item-view check primitive gives the toolkit's round
            // check instead of a hand-drawn one.
            style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, &painter, this);
        }
    }

private:
    bool m_checked;
};

// With stretch, the right widget is pushed to the far edge at its own width. Without it, a 10
// pixel gap separates the two and the right widget gets stretch factor 1, so it fills the rest of
// the row.
QWidget* row(QWidget* left, QWidget* right, bool stretch)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addWidget(left);
    if (stretch) {
        layout->addStretch(1);
    } else {
        layout->addSpacing(10);
    }
    layout->addWidget(right, stretch ? 0 : 1);
    return widget;
}

// Binding to the font size manager lets the label's size follow the size mode. Weight -1 is passed
// on unchanged.
LLabel* label(const QString& text, LFontSizeManager::SizeType size, int weight = -1)
{
    auto* l = new LLabel(text);
    LFontSizeManager::instance()->bind(l, size, weight);
    return l;
}

// Holds the widgets the test inspects after building. The notice, the dialogs and the menu are
// parented to the window, and the spinner sits in the window's layouts, so deleting the window
// frees them all.
struct Gallery
{
    LMainWindow* window = nullptr;
    LFloatingMessage* notice = nullptr;
    LDialog* confirm = nullptr;
    LDialog* failed = nullptr;
    LDialog* details = nullptr;
    LSpinner* spinner = nullptr;
};

// Builds the left column: a settings list, crop choices, a button row and a progress row, all
// inside background groups.
QWidget* settingsCard()
{
    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);

    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(14, 12, 14, 14);
    innerLayout->setSpacing(8);
    innerLayout->addWidget(label(QStringLiteral("General Settings"), LFontSizeManager::T5, 500));

    auto* rowsLayout = new QVBoxLayout;
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    // The group wraps rowsLayout, so every row added to that layout below is drawn inside this
    // group.
    auto* rows = new LBackgroundGroup(rowsLayout);
    rows->setItemSpacing(2);
    rows->setUseWidgetBackground(false);

    auto* pathRow = new QWidget;
    auto* pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(12, 6, 12, 6);
    pathLayout->setSpacing(10);
    pathLayout->addWidget(label(QStringLiteral("Location"), LFontSizeManager::T6));
    auto* path = new LLineEdit(QStringLiteral("/home/user/Downloads/scanner"));
    path->setClearButtonEnabled(false);
    pathLayout->addWidget(path, 1);
    auto* choose = new LSuggestButton;
    choose->setIcon(lineIcon(QStringLiteral("folder"), Qt::white));
    choose->setFixedSize(40, 36);
    pathLayout->addWidget(choose);
    rowsLayout->addWidget(pathRow);

    auto* sound = new LSwitchButton;
    sound->setChecked(true);
    rowsLayout->addWidget(
        row(label(QStringLiteral("Play a sound when completed"), LFontSizeManager::T6), sound, true));

    auto* resolution = new QComboBox;
    resolution->addItems({QStringLiteral("150"), QStringLiteral("300"), QStringLiteral("600")});
    resolution->setFixedWidth(140);
    auto* resolutionLabel = label(QStringLiteral("Resolution of the scan"), LFontSizeManager::T6);
    // The fixed 80 pixel width is narrower than the text, so the label renders elided with a
    // trailing ellipsis.
    resolutionLabel->setElideMode(Qt::ElideRight);
    resolutionLabel->setFixedWidth(80);
    rowsLayout->addWidget(row(resolutionLabel, resolution, true));

    auto* slider = new LSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("brightness"));
    slider->setRange(-100, 100);
    slider->setPageStep(1);
    // Five tick labels below the slider. Only the two ends carry text; the three single spaces
    // hold the inner places.
    slider->setBelowTicks({QStringLiteral("-100"), QStringLiteral(" "), QStringLiteral(" "),
                           QStringLiteral(" "), QStringLiteral("100")});
    slider->setValue(35);
    // The tip text is set by hand to match the value 35.
    slider->setTipValue(QStringLiteral("35"));
    auto* sliderLabel = label(QStringLiteral("Brightness"), LFontSizeManager::T6);
    sliderLabel->setFixedWidth(80);
    rowsLayout->addWidget(row(sliderLabel, slider, false));
    innerLayout->addWidget(rows);

    innerLayout->addWidget(label(QStringLiteral("Crop"), LFontSizeManager::T5, 450));
    auto* cropLayout = new QVBoxLayout;
    cropLayout->setContentsMargins(0, 0, 0, 0);
    auto* crop = new LBackgroundGroup(cropLayout);
    crop->setItemSpacing(1);
    crop->setUseWidgetBackground(false);
    // A QButtonGroup is exclusive by default, so only "Single area" (index 1) stays checked.
    auto* group = new QButtonGroup(crop);
    const QStringList choices = {QStringLiteral("No crop"), QStringLiteral("Single area"),
                                 QStringLiteral("Multiple areas")};
    for (int i = 0; i < choices.size(); ++i) {
        auto* radio = new QRadioButton(choices.at(i));
        radio->setChecked(i == 1);
        group->addButton(radio);
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(12, 8, 12, 8);
        l->addWidget(radio);
        cropLayout->addWidget(w);
    }
    auto* repair = new QCheckBox(QStringLiteral("Fill missing corners"));
    repair->setChecked(true);
    auto* repairRow = new QWidget;
    auto* repairLayout = new QHBoxLayout(repairRow);
    repairLayout->setContentsMargins(12, 8, 12, 8);
    repairLayout->addWidget(repair);
    // Left unchecked so both check box states show in the render.
    auto* unticked = new QCheckBox(QStringLiteral("Keep colours"));
    repairLayout->addWidget(unticked);
    cropLayout->addWidget(repairRow);
    innerLayout->addWidget(crop);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    // The button role property gives this button the style's warning look.
    remove->setProperty(LStyle::buttonRoleProperty(), QStringLiteral("warning"));
    buttons->addWidget(remove);
    auto* disabled = new QPushButton(QStringLiteral("Rename"));
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    buttons->addWidget(new LSuggestButton(QStringLiteral("Scan")));
    innerLayout->addLayout(buttons);

    auto* progressRow = new QHBoxLayout;
    auto* progress = new LProgressBar;
    // A value of 3 in the range 0 to 5 draws the bar 60 percent full, matching the "3 / 5" label.
    progress->setRange(0, 5);
    progress->setValue(3);
    progress->setFixedHeight(10);
    progressRow->addWidget(label(QStringLiteral("Combining into PDF ( 3 / 5 )"), LFontSizeManager::T8));
    progressRow->addWidget(progress, 1);
    innerLayout->addLayout(progressRow);
    innerLayout->addStretch(1);

    content->addWidget(inner);
    return new LBackgroundGroup(content);
}

// Builds the right column. The spinner it creates is handed back through the out parameter so the
// test can check it is still running.
QWidget* devicesCard(LSpinner** spinner)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new LFrame;
    inner->setFrameShape(QFrame::NoFrame);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(14, 12, 14, 14);
    innerLayout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Scanners"), LFontSizeManager::T5, 500));
    header->addStretch(1);
    *spinner = new LSpinner;
    (*spinner)->setFixedSize(24, 24);
    (*spinner)->start();
    header->addWidget(*spinner);
    auto* refresh = new LIconButton(lineIcon(QStringLiteral("refresh"), QColor(0x60, 0x60, 0x66)));
    refresh->setIconSize(QSize(20, 16));
    refresh->setToolTip(QStringLiteral("Refresh"));
    header->addWidget(refresh);
    innerLayout->addLayout(header);

    // The first device has a very long title to exercise elision. The second is not idle, so its
    // Scan button is disabled.
    const struct
    {
        const char* title;
        const char* model;
        const char* status;
        bool idle;
    } devices[] = {{"Flatbed scanner with a remarkably long product name", "Model:Lumetra FS-2400",
                    "Status:Idle (Recent)", true},
                   {"Capture 1", "Model:/dev/video0", "Status:Disconnected", false}};
    for (const auto& device : devices) {
        auto* box = new QGroupBox;
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(12, 8, 12, 8);
        auto* icon = new LLabel;
        icon->setFixedSize(48, 48);
        // QIcon::fromTheme gives a null icon when the theme lacks the name, and the label then
        // shows no picture.
        icon->setPixmap(QIcon::fromTheme(QStringLiteral("lumetra-scanner")).pixmap(48, 48));
        boxLayout->addWidget(icon);
        boxLayout->addSpacing(12);
        auto* texts = new QVBoxLayout;
        auto* title = label(QString::fromLatin1(device.title), LFontSizeManager::T6, 500);
        title->setElideMode(Qt::ElideRight);
        texts->addWidget(title);
        auto* model = label(QString::fromLatin1(device.model), LFontSizeManager::T7);
        model->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(model);
        texts->addWidget(label(QString::fromLatin1(device.status), LFontSizeManager::T7));
        boxLayout->addLayout(texts, 1);
        auto* scan = new QPushButton(QStringLiteral("Scan"));
        scan->setFixedSize(110, 36);
        scan->setEnabled(device.idle);
        boxLayout->addWidget(scan);
        innerLayout->addWidget(box);
    }

    // The model is parented to the frame, so it is freed with the window.
    auto* model = new QStandardItemModel(inner);
    LFileIconProvider icons;
    // Different file types make the icon provider return several different icons.
    for (const char* name : {"20240501093011123.jpg", "contract.pdf", "invoice.ofd", "receipt.png"}) {
        auto* item = new QStandardItem(icons.icon(QFileInfo(QLatin1String(name))), QLatin1String(name));
        model->appendRow(item);
    }
    auto* list = new LListView;
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(48, 48));
    list->setGridSize(QSize(110, 84));
    list->setMovement(QListView::Static);
    list->setModel(model);
    list->setFixedHeight(96);
    // Selecting row 1 ("contract.pdf") renders the list's selected state.
    list->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select);
    innerLayout->addWidget(list);

    auto* cards = new QHBoxLayout;
    // One unchecked and one checked card show both states side by side.
    cards->addWidget(new CheckCard(false));
    cards->addWidget(new CheckCard(true));
    cards->addStretch(1);
    innerLayout->addLayout(cards);

    auto* toolbarBand = new QWidget;
    auto* bandLayout = new QHBoxLayout(toolbarBand);
    bandLayout->setContentsMargins(0, 4, 0, 4);
    auto* toolbar = new LFloatingWidget;
    toolbar->setBlurBackgroundEnabled(false);
    toolbar->setFixedSize(250, 56);
    auto* toolbarLayout = new QHBoxLayout(toolbar);
    toolbarLayout->setContentsMargins(10, 0, 10, 0);
    for (const char* kind : {"zoom", "rotate", "grid", "list"}) {
        auto* tool = new LToolButton;
        tool->setIcon(lineIcon(QLatin1String(kind), QColor(0x70, 0x70, 0x76)));
        tool->setIconSize(QSize(16, 16));
        tool->setFixedSize(40, 40);
        tool->setCheckable(true);
        // Only the "grid" tool starts checked, so checked and unchecked tool buttons appear
        // together.
        tool->setChecked(qstrcmp(kind, "grid") == 0);
        toolbarLayout->addWidget(tool);
    }
    bandLayout->addStretch(1);
    bandLayout->addWidget(toolbar);
    auto* capture = new LSuggestButton;
    capture->setIcon(lineIcon(QStringLiteral("scanner"), Qt::white));
    capture->setIconSize(QSize(24, 24));
    capture->setFixedSize(70, 48);
    // The stretches on both sides keep the toolbar and the capture button centred as a pair.
    bandLayout->addSpacing(16);
    bandLayout->addWidget(capture);
    bandLayout->addStretch(1);
    innerLayout->addWidget(toolbarBand);
    innerLayout->addStretch(1);

    layout->addWidget(inner);
    return new LBackgroundGroup(layout);
}

Gallery buildGallery()
{
    Gallery g;
    g.window = new LMainWindow;
    // At 980 by 660, a device pixel ratio of 2 would give a 1960 by 1320 grab in
    // renderEveryVariant.
    g.window->resize(980, 660);
    g.window->setWindowTitle(QStringLiteral("Toolkit gallery"));
    LTitlebar* bar = g.window->titlebar();
    bar->setTitle(QStringLiteral("Toolkit gallery"));
    bar->setIcon(QIcon::fromTheme(QStringLiteral("lumetra-scanner")));

    auto* back = new LIconButton(lineIcon(QStringLiteral("back"), QColor(0x60, 0x60, 0x66)));
    back->setToolTip(QStringLiteral("Back"));
    bar->addWidget(back, Qt::AlignLeft);

    auto* scanTab =
        new LButtonBoxButton(lineIcon(QStringLiteral("scanner"), Qt::white), QStringLiteral("Scan"));
    auto* filesTab = new LButtonBoxButton(lineIcon(QStringLiteral("grid"), QColor(0x60, 0x60, 0x66)),
                                          QStringLiteral("Files"));
    for (LButtonBoxButton* tab : {scanTab, filesTab}) {
        tab->setFixedSize(120, 36);
        tab->setIconSize(QSize(20, 18));
    }
    auto* tabs = new LButtonBox;
    tabs->setButtonList({scanTab, filesTab}, true);
    tabs->setFixedWidth(240);
    // The Scan tab is checked after the list is set, so it shows as the active tab.
    scanTab->setChecked(true);
    bar->addWidget(tabs, Qt::AlignCenter);

    auto* layoutButtons = new QWidget;
    auto* layoutButtonsLayout = new QHBoxLayout(layoutButtons);
    layoutButtonsLayout->setContentsMargins(0, 0, 0, 0);
    for (const char* kind : {"grid", "list"}) {
        auto* tool = new LToolButton;
        tool->setIcon(lineIcon(QLatin1String(kind), QColor(0x60, 0x60, 0x66)));
        tool->setIconSize(QSize(16, 16));
        tool->setFixedSize(36, 36);
        tool->setCheckable(true);
        tool->setChecked(qstrcmp(kind, "grid") == 0);
        layoutButtonsLayout->addWidget(tool);
    }
    bar->addWidget(layoutButtons, Qt::AlignRight);
    auto* menu = new QMenu(g.window);
    menu->addAction(QStringLiteral("Settings"));
    menu->addAction(QStringLiteral("Display in file manager"));
    menu->addSeparator();
    auto* checked = menu->addAction(QStringLiteral("Icon"));
    checked->setCheckable(true);
    checked->setChecked(true);
    menu->addAction(QStringLiteral("Delete"))->setEnabled(false);
    // The first action is made active so the menu renders with one highlighted entry.
    menu->setActiveAction(menu->actions().constFirst());
    bar->setMenu(menu);

    auto* central = new LWidget;
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(10, 10, 10, 10);
    columns->setSpacing(10);
    // Equal stretch factors give the two columns the same width.
    columns->addWidget(settingsCard(), 1);
    columns->addWidget(devicesCard(&g.spinner), 1);
    g.window->setCentralWidget(central);

    // The notice is parented to the window and is later sent through the message manager, which
    // places it.
    g.notice = new LFloatingMessage(LFloatingMessage::TransientType, g.window);
    g.notice->setObjectName(QStringLiteral("_l_message_float_gallery"));
    g.notice->setBlurBackgroundEnabled(true);
    g.notice->setIcon(QIcon::fromTheme(QStringLiteral("notify_success")));
    g.notice->setMessage(QStringLiteral("Scan completed: 3 pages saved"));
    // 600000 ms is ten minutes, so the transient notice stays visible through every data row.
    g.notice->setDuration(600000);

    g.confirm = new LDialog(g.window);
    g.confirm->setWindowTitle(QStringLiteral(" "));
    g.confirm->setIcon(QIcon::fromTheme(QStringLiteral("icon_warning")));
    g.confirm->setMessage(QStringLiteral("Are you sure you want to delete the file(s) permanently?"));
    g.confirm->addButton(QStringLiteral("Cancel"));
    // The Delete button uses the warning type, so dialogs with both warning and recommended
    // buttons get rendered.
    g.confirm->addButton(QStringLiteral("Delete"), true, LDialog::ButtonWarning);

    g.failed = new LDialog(g.window);
    g.failed->setWindowTitle(QStringLiteral(" "));
    g.failed->setIcon(QIcon::fromTheme(QStringLiteral("icon_warning")));
    g.failed->setTitle(QStringLiteral("Failed to combine files"));
    g.failed->setMessage(QStringLiteral("tiny.png should not be smaller than 10*10 pixels"));
    g.failed->addButton(QStringLiteral("Show Details"));
    g.failed->addButton(QStringLiteral("OK"), true, LDialog::ButtonRecommend);

    g.details = new LDialog(g.window);
    g.details->setWindowTitle(QStringLiteral("Errors:"));
    g.details->setIcon(QIcon::fromTheme(QStringLiteral("icon_warning")));
    g.details->setSpacing(10);
    auto* frame = new LFrame;
    auto* frameLayout = new QVBoxLayout(frame);
    auto* text = new QPlainTextEdit;
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    // The read-only text takes no keyboard focus.
    text->setFocusPolicy(Qt::NoFocus);
    text->setPlainText(
        QStringLiteral("broken.jpg is damaged\nold.pdf is damaged\ntiny.png should not be smaller "
                       "than 10*10 pixels"));
    text->setFixedHeight(90);
    frameLayout->addWidget(text);
    // A dialog with extra content is rendered alongside the two message-only dialogs.
    g.details->addContent(frame);
    g.details->addButton(QStringLiteral("Hide Details"));
    g.details->addButton(QStringLiteral("OK"), true, LDialog::ButtonRecommend);
    return g;
}

} // namespace

class TestLtkGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void renderEveryVariant_data();
    void renderEveryVariant();

private:
    void save(const QImage& image, const QString& name) const;

    Gallery m_gallery;
    QString m_output;
};

void TestLtkGallery::initTestCase()
{
    // Passes only if the application style is the toolkit's LStyle or a proxy style.
    QVERIFY(qobject_cast<LStyle*>(QApplication::style()) || QApplication::style()->inherits("QProxyStyle"));
    m_output = qEnvironmentVariable("LTK_GALLERY_OUTPUT");
    // Without LTK_GALLERY_OUTPUT no folder is made, and save does nothing.
    if (!m_output.isEmpty()) {
        QVERIFY(QDir().mkpath(m_output));
    }
    // The handler is installed before the gallery is built. Warnings logged before a row clears
    // the list are not part of that row's check.
    previousHandler = qInstallMessageHandler(captureWarnings);
    m_gallery = buildGallery();
    m_gallery.window->show();
    // Waiting for exposure ensures the window has real geometry before the notice is placed and
    // the pixels are read.
    QVERIFY(QTest::qWaitForWindowExposed(m_gallery.window, PAGINOR_GUARD_MS));
    // The 20 pixel bottom margin is what the check on the notice's bottom edge in
    // renderEveryVariant relies on.
    LMessageManager::instance()->setContentMargins(m_gallery.window, QMargins(0, 0, 0, 20));
    LMessageManager::instance()->sendMessage(m_gallery.window, m_gallery.notice);
}

void TestLtkGallery::cleanupTestCase()
{
    // Deleting the window also frees the dialogs, the notice, the menu and all card widgets
    // parented under it.
    delete m_gallery.window;
    // The original handler is restored before the theme is reset, so messages from the reset go to
    // it and not into the capture list.
    qInstallMessageHandler(previousHandler);
    LGuiApplicationHelper::instance()->setThemeType(LGuiApplicationHelper::LightType);
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
}

// When no output folder is set, nothing is written.
void TestLtkGallery::save(const QImage& image, const QString& name) const
{
    if (!m_output.isEmpty()) {
        // A failing QVERIFY here returns only from save, but the failure is still recorded for the
        // running row.
        QVERIFY(image.save(QDir(m_output).filePath(name + QStringLiteral(".png"))));
    }
}

// In this order each row changes exactly one setting from the row before: theme, then size, then
// theme. Each switch is tested on its own.
void TestLtkGallery::renderEveryVariant_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("size");
    QTest::newRow("light-normal") << int(LGuiApplicationHelper::LightType)
                                  << int(LGuiApplicationHelper::NormalMode);
    QTest::newRow("dark-normal") << int(LGuiApplicationHelper::DarkType)
                                 << int(LGuiApplicationHelper::NormalMode);
    QTest::newRow("dark-compact") << int(LGuiApplicationHelper::DarkType)
                                  << int(LGuiApplicationHelper::CompactMode);
    QTest::newRow("light-compact") << int(LGuiApplicationHelper::LightType)
                                   << int(LGuiApplicationHelper::CompactMode);
}

void TestLtkGallery::renderEveryVariant()
{
    // The values are stored as int and cast back to the toolkit's enums below.
    QFETCH(int, theme);
    QFETCH(int, size);
    LGuiApplicationHelper* helper = LGuiApplicationHelper::instance();
    helper->setThemeType(LGuiApplicationHelper::ColorType(theme));
    helper->setSizeMode(LGuiApplicationHelper::SizeMode(size));
    // The list is cleared before the switch settles, so the final check counts only warnings from
    // this row's theme switch and rendering.
    capturedWarnings().clear();
    // The short wait and the event processing let the theme and size change reach every widget
    // before anything is grabbed.
    QTest::qWait(50);
    QCoreApplication::processEvents();

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const LPalette palette = LApplicationHelper::instance()->palette(m_gallery.window);
    const bool compact = size == LGuiApplicationHelper::CompactMode;

    // grab renders into device pixels, so the image is the window size times the device pixel
    // ratio. For example, 980 by 660 at ratio 2 gives 1960 by 1320.
    const QImage window = m_gallery.window->grab().toImage();
    QCOMPARE(window.size(), m_gallery.window->size() * m_gallery.window->devicePixelRatioF());
    save(window, name + QStringLiteral("-window"));

    LTitlebar* bar = m_gallery.window->titlebar();
    // The title bar is 40 pixels high in compact mode and 50 in normal mode.
    QCOMPARE(bar->height(), compact ? 40 : 50);
    // The title bar is drawn in the theme's base colour, the window behind
    // the cards in its window colour.
    QCOMPARE(window.pixelColor(m_gallery.window->width() / 3, 3).rgb(), palette.color(QPalette::Base).rgb());
    // This point lies 4 pixels into the central widget's 10 pixel margin, where no card is drawn.
    const QPoint gap = m_gallery.window->centralWidget()->geometry().topLeft() + QPoint(4, 4);
    QCOMPARE(window.pixelColor(gap).rgb(), palette.color(QPalette::Window).rgb());
    // The notice floats over the bottom centre.
    QVERIFY(m_gallery.notice->isVisible());
    // QRect::bottom is top + height - 1. In a 660 pixel high window with the 20 pixel margin, the
    // notice must end at row 639.
    QCOMPARE(m_gallery.notice->geometry().bottom(), m_gallery.window->height() - 20 - 1);

    for (const auto& dialog : {qMakePair(m_gallery.confirm, QStringLiteral("confirm")),
                               qMakePair(m_gallery.failed, QStringLiteral("failed")),
                               qMakePair(m_gallery.details, QStringLiteral("details"))}) {
        // Each dialog's size is recorded before it is shown, so showing it must not resize it.
        const QSize before = dialog.first->size();
        dialog.first->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.first, PAGINOR_GUARD_MS));
        QCOMPARE(dialog.first->size(), before);
        const QImage image = dialog.first->grab().toImage();
        QVERIFY(!image.isNull());
        // Every dialog must render at least 380 pixels wide.
        QVERIFY(dialog.first->width() >= 380);
        // The top middle of each dialog, 3 pixels down, must be in the theme's base colour.
        QCOMPARE(image.pixelColor(image.width() / 2, 3).rgb(), palette.color(QPalette::Base).rgb());
        save(image, name + QStringLiteral("-") + dialog.second);
        // The dialog is hidden again so the next dialog and the menu are grabbed on their own.
        dialog.first->hide();
    }

    // The title bar's menu, as it pops up under its button.
    QMenu* menu = m_gallery.window->titlebar()->menu();
    QVERIFY(menu);
    // Window coordinates (width - 200, 40) are mapped to the screen, placing the menu near the
    // title bar's right side.
    menu->popup(m_gallery.window->mapToGlobal(QPoint(m_gallery.window->width() - 200, 40)));
    QVERIFY(QTest::qWaitForWindowExposed(menu, PAGINOR_GUARD_MS));
    const QImage menuImage = menu->grab().toImage();
    // The menu background, sampled 2 pixels from its top, must match the base colour.
    QCOMPARE(menuImage.pixelColor(menuImage.width() / 2, 2).rgb(), palette.color(QPalette::Base).rgb());
    save(menuImage, name + QStringLiteral("-menu"));
    menu->hide();

    // The spinner must still be running after the theme and size switches.
    QVERIFY(m_gallery.spinner->isPlaying());
    // The failure message lists every captured warning, one per line.
    QVERIFY2(capturedWarnings().isEmpty(), qPrintable(capturedWarnings().join(QLatin1Char('\n'))));
}

int main(int argc, char** argv)
{
    // An LApplication replaces the QtTest main macro, so the toolkit helpers and the style are
    // present before the test runs.
    LApplication app(argc, argv);
    // High-DPI pixmaps are enabled, so pixmaps and grabs follow the device pixel ratio checked in
    // renderEveryVariant.
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    TestLtkGallery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ltkgallery.moc"
