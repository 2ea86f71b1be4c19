/*
 * A window title bar built from one horizontal layout: the icon, a left area, a stretch, a right
 * area, then the menu and window buttons. A centre area holding the title label sits outside that
 * layout, and placeCentre positions it by hand. Every change that can move the side widgets ends
 * in placeCentre: resizes, shows, layout requests, size-mode changes, and added or removed
 * widgets. m_centreWidgets counts the program's widgets in the centre, so the title label shows
 * only while there are none. The press, move and release handlers share m_pressed, m_dragging and
 * the stored positions to tell a click from a window drag.
 */
#include "ltitlebar.h"

#include "lfontsizemanager.h"
#include "lstylehelper.h"
#include "lwindowbutton.h"

#include <lguiapplicationhelper.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// Each side area gets a row with no margins and 6 px spacing, so added widgets sit flush with the
// bar's own layout.
QHBoxLayout* areaLayout(QWidget* area)
{
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

// Only widgets that are not explicitly hidden count; spacers and nested layouts yield no widget,
// so an area holding only those counts as empty.
bool hasVisibleChild(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget* widget = layout->itemAt(i)->widget(); widget && !widget->isHidden()) {
            return true;
        }
    }
    return false;
}

// An alignment without vertical flags falls back to vertical centring; e.g. Qt::AlignLeft alone
// yields Qt::AlignVCenter.
Qt::Alignment verticalPart(Qt::Alignment alignment)
{
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    return vertical ? vertical : Qt::AlignVCenter;
}

} // namespace

// The initialisers run in declaration order, which creates each area before its layout and
// m_centreArea before m_titleLabel; reordering the header's fields would pass areaLayout or QLabel
// an uninitialised pointer.
LTitlebar::LTitlebar(QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_iconLabel(new QLabel(this)),
      m_leftArea(new QWidget(this)), m_leftLayout(areaLayout(m_leftArea)), m_rightArea(new QWidget(this)),
      m_rightLayout(areaLayout(m_rightArea)), m_centreArea(new QWidget(this)),
      m_centreLayout(areaLayout(m_centreArea)), m_titleLabel(new QLabel(m_centreArea)),
      m_menuButton(new LWindowButton(QStringLiteral("window_menu"), this)),
      m_minButton(new LWindowButton(QStringLiteral("window_minimize"), this)),
      m_maxButton(new LWindowButton(QStringLiteral("window_maximize"), this)),
      m_closeButton(new LWindowButton(QStringLiteral("window_close"), this))
{
    setObjectName(QStringLiteral("titlebar"));
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title label is the centre area's first item and starts hidden, and updateTitle decides
    // when it shows. The centre area itself is never added to m_layout, so only placeCentre sets
    // its geometry.
    m_centreLayout->addWidget(m_titleLabel);
    m_titleLabel->hide();
    LFontSizeManager::instance()->bind(m_titleLabel, LFontSizeManager::T6, 500);

    m_layout->setSpacing(2);
    m_layout->addWidget(m_iconLabel);
    m_layout->addSpacing(4);
    m_layout->addWidget(m_leftArea);
    m_layout->addStretch(1);
    m_layout->addWidget(m_rightArea);
    m_layout->addWidget(m_menuButton);
    m_layout->addWidget(m_minButton);
    m_layout->addWidget(m_maxButton);
    m_layout->addWidget(m_closeButton);
    // The menu button stays hidden until setMenu and setMenuVisible both allow it, through
    // updateWindowButtons.
    m_menuButton->hide();

    m_menuButton->setToolTip(tr("Menu"));
    m_minButton->setToolTip(tr("Minimize"));
    m_maxButton->setToolTip(tr("Maximize"));
    m_closeButton->setToolTip(tr("Close"));
    connect(m_menuButton, &QAbstractButton::clicked, this, &LTitlebar::showMenu);
    connect(m_minButton, &QAbstractButton::clicked, this, [this]() { window()->showMinimized(); });
    connect(m_maxButton, &QAbstractButton::clicked, this, &LTitlebar::toggleMaximized);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this]() { window()->close(); });

    // The title bar reacts before any window connected later does: their
    // handlers read its new height.
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            &LTitlebar::applySizeMode);
    // Layout requests of the centre area arrive through this filter, so a centre widget that
    // changes size is re-centred.
    m_centreArea->installEventFilter(this);
    // A popup takes the pointer and its release from under the buttons
    // without their hearing of it (a list opened over them, or from a press
    // beside them): they learn of every popup that opens or closes.
    qApp->installEventFilter(this);
    // Runs once now, so the button sizes, the height and the icon are right before the first show.
    applySizeMode();
    updateIcon();
}

void LTitlebar::setTitle(const QString& title)
{
    m_title = title;
    updateTitle();
}

void LTitlebar::setIcon(const QIcon& icon)
{
    m_icon = icon;
    updateIcon();
}

void LTitlebar::setMenu(QMenu* menu)
{
    m_menu = menu;
    updateWindowButtons();
}

void LTitlebar::setMenuVisible(bool visible)
{
    m_menuVisible = visible;
    updateWindowButtons();
}

void LTitlebar::setMenuDisabled(bool disabled)
{
    m_menuButton->setDisabled(disabled);
}

// Left and leading are tested first, so a flag combining left and right goes left. No horizontal
// flag, or AlignHCenter, sends the widget to the centre, where it hides the title.
void LTitlebar::addWidget(QWidget* widget, Qt::Alignment alignment)
{
    if (!widget) {
        return;
    }
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal & (Qt::AlignLeft | Qt::AlignLeading)) {
        m_leftLayout->addWidget(widget, 0, verticalPart(alignment));
    } else if (horizontal & (Qt::AlignRight | Qt::AlignTrailing)) {
        m_rightLayout->addWidget(widget, 0, verticalPart(alignment));
    } else {
        m_centreLayout->addWidget(widget, 0, verticalPart(alignment));
        ++m_centreWidgets;
        updateTitle();
    }
    // removeWidget leaves widgets explicitly hidden, and a layout does not show such a widget, so
    // the widget is shown here.
    widget->show();
    placeCentre();
}

void LTitlebar::removeWidget(QWidget* widget)
{
    if (!widget) {
        return;
    }
    // The count drops only for the program's widgets in the centre; the title label lives there
    // too but is never counted.
    if (m_centreLayout->indexOf(widget) >= 0 && widget != m_titleLabel) {
        --m_centreWidgets;
    }
    // The widget's side is not recorded, so removal is tried on all three layouts; a layout that
    // lacks the widget ignores the call.
    m_leftLayout->removeWidget(widget);
    m_rightLayout->removeWidget(widget);
    m_centreLayout->removeWidget(widget);
    widget->hide();
    // With its parent cleared, the widget no longer belongs to the bar; the caller must delete or
    // reuse it.
    widget->setParent(nullptr);
    updateTitle();
    placeCentre();
}

void LTitlebar::updateWindowButtons()
{
    QWidget* top = window();
    // Buttons appear only when the bar sits inside a real top-level window; a free-standing bar,
    // for which window() returns itself, shows none. Each button then follows its own window hint.
    const bool isWindowBar = top && top != this && top->isWindow() && top->isAncestorOf(this);
    const Qt::WindowFlags flags = isWindowBar ? top->windowFlags() : Qt::WindowFlags();
    m_minButton->setVisible(isWindowBar && (flags & Qt::WindowMinimizeButtonHint));
    m_maxButton->setVisible(isWindowBar && (flags & Qt::WindowMaximizeButtonHint));
    m_closeButton->setVisible(isWindowBar && (flags & Qt::WindowCloseButtonHint));
    m_menuButton->setVisible(m_menu && m_menuVisible);
    if (isWindowBar) {
        m_maxButton->setGlyph(top->isMaximized() ? QStringLiteral("window_restore")
                                                 : QStringLiteral("window_maximize"));
        m_maxButton->setToolTip(top->isMaximized() ? tr("Restore") : tr("Maximize"));
    }
}

QSize LTitlebar::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), LStyleHelper::titlebarHeight());
}

void LTitlebar::applySizeMode()
{
    const int height = LStyleHelper::titlebarHeight();
    // The buttons are 10 px shorter than the bar: 40 px in normal mode, 30 in compact mode.
    const int button = height - 10;
    for (LWindowButton* b : {m_menuButton, m_minButton, m_maxButton, m_closeButton}) {
        b->setFixedSize(button, button);
    }
    m_layout->setContentsMargins(10, 0, 5, 0);
    setFixedHeight(height);
    // The size is set at once as well, so that a window reading the title
    // bar's size in its own handler of the same change finds the new one.
    resize(width(), height);
    updateIcon();
    placeCentre();
}

void LTitlebar::updateIcon()
{
    // The icon side follows the mode, 32 or 24 px. Without an icon of its own the bar uses the
    // application's icon, and it hides the label when both are null.
    const int side = LGuiApplicationHelper::instance()->isCompactMode() ? 24 : 32;
    m_iconLabel->setFixedSize(side, side);
    const QIcon icon = m_icon.isNull() ? QApplication::windowIcon() : m_icon;
    m_iconLabel->setPixmap(icon.pixmap(QSize(side, side)));
    m_iconLabel->setVisible(!icon.isNull());
}

void LTitlebar::updateTitle()
{
    m_titleLabel->setText(m_title);
    // The title shows only while no program widget is in the centre and the text is non-empty.
    m_titleLabel->setVisible(m_centreWidgets == 0 && !m_title.isEmpty());
    placeCentre();
}

void LTitlebar::placeCentre()
{
    // The centre area is centred on the whole bar, not between the left and
    // right areas. When that would put it under one of them, it moves aside
    // as far as the room between them allows, and is cut only when even that
    // room is too narrow.
    const QSize hint = m_centreArea->sizeHint();
    // leftEdge starts 8 px in and moves to 8 px past the icon or the left area when they take
    // room; the left area counts only if it has a shown child.
    int leftEdge = 8;
    for (QWidget* w : {static_cast<QWidget*>(m_iconLabel), m_leftArea}) {
        if (w->isVisible() && w->width() > 0 && (w != m_leftArea || hasVisibleChild(m_leftLayout))) {
            leftEdge = qMax(leftEdge, w->geometry().right() + 1 + 8);
        }
    }
    // rightEdge likewise stops 8 px before the leftmost visible item on the right.
    int rightEdge = width() - 8;
    for (QWidget* w : {static_cast<QWidget*>(m_rightArea), static_cast<QWidget*>(m_menuButton),
                       static_cast<QWidget*>(m_minButton), static_cast<QWidget*>(m_maxButton),
                       static_cast<QWidget*>(m_closeButton)}) {
        if (w->isVisible() && w->width() > 0 && (w != m_rightArea || hasVisibleChild(m_rightLayout))) {
            rightEdge = qMin(rightEdge, w->x() - 8);
        }
    }
    // Example: a bar 800 wide, a hint of 200 and rightEdge 600 give x = 300, which fits. With
    // rightEdge 450, x becomes 250. If leftEdge is also 300, x becomes 300 and w shrinks to 150.
    int w = hint.width();
    int x = (width() - w) / 2;
    if (x + w > rightEdge) {
        x = rightEdge - w;
    }
    if (x < leftEdge) {
        x = leftEdge;
    }
    if (x + w > rightEdge) {
        w = qMax(0, rightEdge - x);
    }
    m_centreArea->setGeometry(x, 0, w, height());
}

void LTitlebar::showMenu()
{
    if (!m_menu) {
        return;
    }
    // menuAboutToShow is sent before the popup opens, so receivers can still fill or change the
    // menu.
    emit menuAboutToShow();
    // The button looks pressed or hovered no longer once its menu is gone.
    connect(m_menu, &QMenu::aboutToHide, m_menuButton, &LWindowButton::resetPointerState,
            Qt::UniqueConnection);
    // The menu opens at the button's bottom-left corner, in global coordinates.
    m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

void LTitlebar::toggleMaximized()
{
    QWidget* top = window();
    // Nothing happens when the window lacks the maximise hint, so a double click on the bar of a
    // fixed-size window is ignored.
    if (!top || !(top->windowFlags() & Qt::WindowMaximizeButtonHint)) {
        return;
    }
    if (top->isMaximized()) {
        top->showNormal();
    } else {
        top->showMaximized();
    }
}

void LTitlebar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // The whole bar is filled with the Base role; autoFillBackground is off, so nothing else
    // paints beneath it.
    painter.fillRect(rect(), palette().color(QPalette::Base));
}

void LTitlebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCentre();
}

bool LTitlebar::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Show:
        placeCentre();
        break;
    // window() may now be a different top-level, with other flags, so the buttons are evaluated
    // again.
    case QEvent::ParentChange:
        updateWindowButtons();
        break;
    default:
        break;
    }
    return result;
}

bool LTitlebar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_centreArea && event->type() == QEvent::LayoutRequest) {
        placeCentre();
    }
    // As an application-wide filter this sees every object's events, but only the Show and Hide of
    // Qt::Popup widgets trigger the reset of all four buttons.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
        for (LWindowButton* button : {m_menuButton, m_minButton, m_maxButton, m_closeButton}) {
            button->resetPointerState();
        }
    }
    // Events are never consumed here; they go on to their target.
    return QWidget::eventFilter(watched, event);
}

void LTitlebar::mousePressEvent(QMouseEvent* event)
{
    QWidget* top = window();
    // Presses other than left, presses on a free-standing bar and presses on a maximised window
    // fall through to QWidget, so no drag can begin.
    if (event->button() != Qt::LeftButton || !top || top == this || top->isMaximized()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press alone is a click: the move waits until the pointer has travelled
    // the drag distance with the button held, so that a tap leaves the window
    // where it is.
    m_pressed = true;
    m_pressPos = event->globalPos();
    // The pointer's offset from the frame's top-left is kept, so a manual move keeps the pointer
    // on the same spot of the bar.
    m_dragOffset = event->globalPos() - top->frameGeometry().topLeft();
}

void LTitlebar::mouseMoveEvent(QMouseEvent* event)
{
    // A move without the left button held ends any press or drag, which covers releases that never
    // reached the bar.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pressed = false;
        m_dragging = false;
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Example: with a drag distance of 10, a move of (6, 5) from the press, Manhattan length 11,
    // starts the move. m_pressed is cleared, so this check runs once per press.
    if (m_pressed && !m_dragging &&
        (event->globalPos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        // The window manager moves the window when it can; the manual move
        // serves platforms that cannot.
        QWindow* handle = window()->windowHandle();
        if (handle && handle->startSystemMove()) {
            return;
        }
        // Only when the system refuses the move does the bar move the window itself on each later
        // move.
        m_dragging = true;
    }
    if (m_dragging) {
        window()->move(event->globalPos() - m_dragOffset);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void LTitlebar::mouseReleaseEvent(QMouseEvent* event)
{
    // A release clears both flags, so the next press starts over.
    m_pressed = false;
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void LTitlebar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A left double click toggles maximise and is not passed on to QWidget.
    if (event->button() == Qt::LeftButton) {
        toggleMaximized();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
