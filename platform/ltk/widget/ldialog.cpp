/*
 * Builds a frameless message dialog from three stacked layouts. The top bar holds the icon, window
 * title and close button. The content column starts with the title and message labels, followed by
 * any added widgets. The bottom row holds buttons that share its width. Every setter ends in
 * relayout, which picks a width and resizes to the layout's height for it. A button click records
 * its index and accepts, so exec returns that index. A process-wide test responder, when set,
 * clicks buttons in place of a user, one round per event-loop pass.
 */
#include "ldialog.h"

#include "lfontsizemanager.h"
#include "lstyle.h"
#include "lstylehelper.h"
#include "lwindowbutton.h"

#include <lguiapplicationhelper.h>

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const int kDialogWidth = 380;
const int kSideMargin = 20;
// A responder that keeps a dialog open this many times in a row is stuck.
const int kMaxResponderRounds = 16;

// A function-local static holds one responder for the whole process, shared by every LDialog; it
// starts empty, which leaves exec fully interactive.
LDialog::TestResponder& responder()
{
    static LDialog::TestResponder r;
    return r;
}

} // namespace

void LDialog::setTestResponder(const TestResponder& r)
{
    responder() = r;
}

LDialog::LDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_iconLabel(new QLabel(this)), m_windowTitleLabel(new QLabel(this)),
      m_closeButton(new LWindowButton(QStringLiteral("window_close"), this)), m_titleLabel(new QLabel(this)),
      m_messageLabel(new QLabel(this)), m_contentLayout(new QVBoxLayout), m_buttonLayout(new QHBoxLayout),
      m_topLayout(new QHBoxLayout)
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    auto* mainLayout = new QVBoxLayout(this);
    // The one-pixel margin leaves room for the border drawn in paintEvent.
    mainLayout->setContentsMargins(1, 1, 1, 1);
    mainLayout->setSpacing(0);
    // With no size constraint the layout does not fix the dialog's size, so relayout can resize it
    // itself.
    mainLayout->setSizeConstraint(QLayout::SetNoConstraint);

    m_topLayout->setContentsMargins(10, 5, 5, 0);
    m_topLayout->setSpacing(0);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_windowTitleLabel->setAlignment(Qt::AlignCenter);
    m_windowTitleLabel->setForegroundRole(QPalette::PlaceholderText);
    m_closeButton->setToolTip(tr("Close"));
    // The close button rejects, which leaves m_clickedIndex at -1, so exec reports that no button
    // closed the dialog.
    connect(m_closeButton, &QAbstractButton::clicked, this, &QDialog::reject);
    m_topLayout->addWidget(m_iconLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_topLayout->addWidget(m_windowTitleLabel, 1);
    m_topLayout->addWidget(m_closeButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    mainLayout->addLayout(m_topLayout);

    m_contentLayout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    m_contentLayout->setSpacing(6);
    for (QLabel* label : {m_titleLabel, m_messageLabel}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Both labels stay hidden until updateTexts gives them non-empty text.
        label->hide();
        m_contentLayout->addWidget(label);
    }
    LFontSizeManager::instance()->bind(m_titleLabel, LFontSizeManager::T5, 500);
    LFontSizeManager::instance()->bind(m_messageLabel, LFontSizeManager::T6);
    mainLayout->addLayout(m_contentLayout);

    // With kSideMargin at 20, the buttons sit 10 pixels from each side, 20 below the content and
    // 10 above the bottom. relayout sums the row's width with the same 2 * (kSideMargin - 10).
    m_buttonLayout->setContentsMargins(kSideMargin - 10, 20, kSideMargin - 10, 10);
    m_buttonLayout->setSpacing(10);
    mainLayout->addLayout(m_buttonLayout);

    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            &LDialog::applySizeMode);
    applySizeMode();
}

LDialog::LDialog(const QString& title, const QString& message, QWidget* parent) : LDialog(parent)
{
    setTitle(title);
    setMessage(message);
}

void LDialog::setTitle(const QString& title)
{
    m_title = title;
    updateTexts();
}

void LDialog::setMessage(const QString& message)
{
    m_message = message;
    updateTexts();
}

void LDialog::setIcon(const QIcon& icon)
{
    m_icon = icon;
    applySizeMode();
}

int LDialog::addButton(const QString& text, bool isDefault, ButtonType type)
{
    auto* button = new QPushButton(text, this);
    if (type == ButtonRecommend) {
        button->setProperty(LStyle::buttonRoleProperty(), QStringLiteral("recommend"));
    } else if (type == ButtonWarning) {
        button->setProperty(LStyle::buttonRoleProperty(), QStringLiteral("warning"));
    }
    // With auto-default off, only the button marked default takes Enter, and moving focus between
    // buttons does not change that.
    button->setAutoDefault(false);
    if (isDefault) {
        // At most one button stays default: an earlier default loses the flag when a new button is
        // added with isDefault.
        for (const Button& other : qAsConst(m_buttons)) {
            if (auto* push = qobject_cast<QPushButton*>(other.widget)) {
                push->setDefault(false);
            }
        }
        button->setDefault(true);
        button->setFocus();
    }
    button->setMinimumHeight(LStyleHelper::controlHeight());
    connect(button, &QAbstractButton::clicked, this, [this, button]() { onButtonClicked(button); });
    m_buttons.append(Button{button, type});
    m_buttonLayout->addWidget(button, 1);
    relayout();
    return m_buttons.size() - 1;
}

void LDialog::addButtons(const QStringList& texts)
{
    for (const QString& text : texts) {
        addButton(text);
    }
}

void LDialog::removeButton(int index)
{
    if (index < 0 || index >= m_buttons.size()) {
        return;
    }
    // Later buttons move down one index, so an index saved before a removal may now name a
    // different button.
    QAbstractButton* button = m_buttons.takeAt(index).widget;
    m_buttonLayout->removeWidget(button);
    // Deletion waits for the event loop, so removing a button from a slot reached through its own
    // click does not destroy it during the signal.
    button->deleteLater();
    relayout();
}

void LDialog::clearButtons()
{
    while (!m_buttons.isEmpty()) {
        // Removing from the end each time means no remaining entry shifts.
        removeButton(m_buttons.size() - 1);
    }
}

QAbstractButton* LDialog::getButton(int index) const
{
    return (index >= 0 && index < m_buttons.size()) ? m_buttons.at(index).widget : nullptr;
}

QString LDialog::buttonText(int index) const
{
    const QAbstractButton* button = getButton(index);
    return button ? button->text() : QString();
}

LDialog::ButtonType LDialog::buttonType(int index) const
{
    return (index >= 0 && index < m_buttons.size()) ? m_buttons.at(index).type : ButtonNormal;
}

int LDialog::defaultButtonIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        const auto* push = qobject_cast<const QPushButton*>(m_buttons.at(i).widget);
        if (push && push->isDefault()) {
            return i;
        }
    }
    return -1;
}

void LDialog::setOnButtonClickedClose(bool close)
{
    m_closeOnClick = close;
}

void LDialog::setSpacing(int spacing)
{
    m_contentLayout->setSpacing(spacing);
    relayout();
}

int LDialog::spacing() const
{
    return m_contentLayout->spacing();
}

void LDialog::addContent(QWidget* widget, Qt::Alignment alignment)
{
    insertContent(m_contents.size(), widget, alignment);
}

void LDialog::insertContent(int index, QWidget* widget, Qt::Alignment alignment)
{
    // Null and already-added widgets are ignored.
    if (!widget || m_contents.contains(widget)) {
        return;
    }
    // Out-of-range indices are clamped: -3 inserts first, and 99 appends.
    index = qBound(0, index, m_contents.size());
    // The title and the message come first in the content layout.
    m_contentLayout->insertWidget(index + 2, widget, 0, alignment);
    m_contents.insert(index, widget);
    widget->show();
    relayout();
}

void LDialog::removeContent(QWidget* widget, bool isDelete)
{
    // Widgets that were never added as content are ignored.
    if (!m_contents.removeOne(widget)) {
        return;
    }
    m_contentLayout->removeWidget(widget);
    if (isDelete) {
        widget->deleteLater();
    } else {
        widget->hide();
        // When not deleted, the widget is hidden and unparented, so the caller owns it from then
        // on.
        widget->setParent(nullptr);
    }
    relayout();
}

QList<QWidget*> LDialog::contents() const
{
    return m_contents;
}

void LDialog::onButtonClicked(QAbstractButton* button)
{
    int index = -1;
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i).widget == button) {
            index = i;
        }
    }
    if (index < 0) {
        return;
    }
    // The text is read before the signal, since a handler may delete or change the button.
    const QString text = button->text();
    QPointer<LDialog> guard(this);
    emit buttonClicked(index, text);
    // A handler may have deleted the dialog or closed it itself.
    if (!guard || !m_closeOnClick || !isVisible()) {
        return;
    }
    // Only a click that closes the dialog sets m_clickedIndex. With
    // setOnButtonClickedClose(false), the dialog stays open and the index stays -1.
    m_clickedIndex = index;
    done(QDialog::Accepted);
}

void LDialog::consultResponder(int round)
{
    if (!isVisible() || !responder()) {
        return;
    }
    // Each round clicks one button. If the dialog is still open after kMaxResponderRounds rounds,
    // it is rejected with a warning instead of asking forever.
    if (round >= kMaxResponderRounds) {
        qWarning() << "the test responder left the dialog" << m_title << "open" << round
                   << "times; closing it";
        reject();
        return;
    }
    QPointer<LDialog> guard(this);
    const int choice = responder()(this);
    // The responder may have closed or deleted the dialog itself.
    if (!guard || !isVisible()) {
        return;
    }
    // A choice that names no button, such as -1, rejects the dialog, which is how a responder
    // closes it.
    QAbstractButton* button = getButton(choice);
    if (!button) {
        reject();
        return;
    }
    button->click();
    if (guard && isVisible()) {
        // Asking again on a later event-loop pass lets the click's effects finish before the
        // responder looks at the dialog again.
        QTimer::singleShot(0, this, [this, round]() { consultResponder(round + 1); });
    }
}

int LDialog::exec()
{
    // Reset so the result of an earlier exec does not carry over.
    m_clickedIndex = -1;
    relayout();
    if (responder()) {
        // The first question goes through a zero-delay timer, which fires only after QDialog::exec
        // has shown the dialog and entered its event loop.
        QTimer::singleShot(0, this, [this]() { consultResponder(0); });
    }
    QPointer<LDialog> guard(this);
    QDialog::exec();
    // If the dialog was deleted during exec, its members are gone, so -1 is returned without
    // reading them.
    return guard ? m_clickedIndex : -1;
}

void LDialog::setVisible(bool visible)
{
    if (visible) {
        // The frameless flag is put back if it was cleared after construction, because the dialog
        // draws its own title bar and border.
        if (!(windowFlags() & Qt::FramelessWindowHint)) {
            setWindowFlag(Qt::FramelessWindowHint, true);
        }
        const int index = defaultButtonIndex();
        if (index >= 0) {
            // On show, focus goes to the default button so Enter and Space act on it.
            m_buttons.at(index).widget->setFocus();
        }
    }
    QDialog::setVisible(visible);
}

void LDialog::applySizeMode()
{
    const bool compact = LGuiApplicationHelper::instance()->isCompactMode();
    // The icon is 24 pixels in compact mode and 32 otherwise, and its pixmap is rendered again at
    // that size.
    const int side = compact ? 24 : 32;
    m_iconLabel->setFixedSize(side, side);
    m_iconLabel->setPixmap(m_icon.pixmap(QSize(side, side)));
    const int button = LStyleHelper::titlebarHeight() - 10;
    m_closeButton->setFixedSize(button, button);
    for (const Button& b : qAsConst(m_buttons)) {
        b.widget->setMinimumHeight(LStyleHelper::controlHeight());
    }
    relayout();
}

void LDialog::updateTexts()
{
    m_titleLabel->setText(m_title);
    m_titleLabel->setVisible(!m_title.isEmpty());
    m_messageLabel->setText(m_message);
    m_messageLabel->setVisible(!m_message.isEmpty());
    relayout();
}

void LDialog::relayout()
{
    ensurePolished();
    int width = kDialogWidth;
    for (QWidget* content : qAsConst(m_contents)) {
        // Width is the largest of 380, each content widget's hint plus both side margins and the
        // two border pixels, and the button row's total. A content widget 400 wide gives 400 + 40
        // + 2 = 442.
        width = qMax(width, content->sizeHint().width() + 2 * kSideMargin + 2);
    }
    // The button row width is 20 for its margins, 2 for the border, the spacing between buttons
    // and each button's hint. Three 100-pixel buttons give 22 + 2·10 + 300 = 342, under the 380
    // base.
    int buttonsWidth = 2 * (kSideMargin - 10) + 2 + qMax(0, m_buttons.size() - 1) * m_buttonLayout->spacing();
    for (const Button& b : qAsConst(m_buttons)) {
        buttonsWidth += b.widget->sizeHint().width();
    }
    width = qMax(width, buttonsWidth);
    QLayout* top = layout();
    // activate() drops the cached sizes of the nested layouts too, which
    // invalidate() alone keeps from before a label was shown or hidden.
    top->invalidate();
    top->activate();
    // Word-wrapped labels make the height depend on the width, so the height is taken for the
    // chosen width and never goes below the layout's minimum.
    const int height =
        top->hasHeightForWidth() ? top->totalHeightForWidth(width) : top->totalSizeHint().height();
    resize(width, qMax(height, top->totalMinimumSize().height()));
}

void LDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange) {
        // The top-bar label shows the window title, trimmed, because there is no system frame to
        // show it.
        m_windowTitleLabel->setText(windowTitle().trimmed());
    }
    QDialog::changeEvent(event);
}

void LDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    QColor border = LGuiApplicationHelper::instance()->applicationPalette().color(QPalette::Active,
                                                                                  LPalette::FrameBorder);
    // The border colour's alpha is doubled and capped at 255.
    border.setAlpha(qMin(255, border.alpha() * 2));
    painter.setPen(border);
    // Shrinking the rect by one pixel keeps the one-pixel outline inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void LDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QWindow* handle = windowHandle();
        // The window system's own move is tried first. Only when that fails does the dialog track
        // the drag itself, using the offset between the cursor and the frame corner.
        if (handle && handle->startSystemMove()) {
            return;
        }
        m_dragging = true;
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        return;
    }
    QDialog::mousePressEvent(event);
}

void LDialog::mouseMoveEvent(QMouseEvent* event)
{
    // The manual drag moves the dialog only while the left button is still held.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void LDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
