/*
 * Shows a one-line message, with an optional icon, in a floating bar. A transient message starts a
 * single-shot timer each time it is shown and hides itself when the timer fires. A resident
 * message instead gets a close button and stays until that button is clicked. Both ways out hide
 * the widget and emit messageClosed, and any hide stops the timer. Sizes follow the application's
 * compact or normal mode and are applied again when the mode changes.
 */
#include "lfloatingmessage.h"

#include "lstylehelper.h"
#include "lwindowbutton.h"

#include <lguiapplicationhelper.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {
const int kMaximumTextWidth = 560;
} // namespace

LFloatingMessage::LFloatingMessage(MessageType type, QWidget* parent)
    : LFloatingWidget(parent), m_type(type), m_iconLabel(new QLabel(this)), m_textLabel(new QLabel(this)),
      m_timer(new QTimer(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->hide();
    m_textLabel->setTextFormat(Qt::PlainText);
    // The text stays on one line; applySizeMode caps the label at 560 pixels.
    m_textLabel->setWordWrap(false);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_textLabel, 1);
    if (m_type == ResidentType) {
        m_closeButton = new LWindowButton(QStringLiteral("window_close"), this);
        m_closeButton->setToolTip(tr("Close"));
        layout->addWidget(m_closeButton);
        // closeButtonClicked is emitted before the hide, and messageClosed after it.
        connect(m_closeButton, &QAbstractButton::clicked, this, [this]() {
            emit closeButtonClicked();
            hide();
            emit messageClosed();
        });
    }
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &LFloatingMessage::expire);
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            &LFloatingMessage::applySizeMode);
    applySizeMode();
}

QString LFloatingMessage::message() const
{
    return m_textLabel->text();
}

void LFloatingMessage::setMessage(const QString& message)
{
    m_textLabel->setText(message);
    const int width = m_textLabel->fontMetrics().horizontalAdvance(message);
    // Text wider than the 560-pixel cap may not fit, so the full message goes into a tooltip;
    // shorter text clears any earlier tooltip.
    m_textLabel->setToolTip(width > kMaximumTextWidth ? message : QString());
    adjustSize();
}

void LFloatingMessage::setIcon(const QIcon& icon)
{
    m_icon = icon;
    applySizeMode();
}

void LFloatingMessage::setDuration(int milliseconds)
{
    // Negative durations become 0. A running timer restarts from now with the new duration;
    // otherwise the value is used at the next show.
    m_duration = qMax(0, milliseconds);
    if (m_timer->isActive()) {
        m_timer->start(m_duration);
    }
}

QSize LFloatingMessage::sizeHint() const
{
    QSize hint = LFloatingWidget::sizeHint();
    // The bar is at least 40 pixels high in compact mode and 48 otherwise.
    const int height = LGuiApplicationHelper::instance()->isCompactMode() ? 40 : 48;
    hint.setHeight(qMax(hint.height(), height));
    return hint;
}

void LFloatingMessage::applySizeMode()
{
    const bool compact = LGuiApplicationHelper::instance()->isCompactMode();
    const int side = compact ? 18 : 22;
    m_iconLabel->setFixedSize(side, side);
    m_iconLabel->setPixmap(m_icon.pixmap(QSize(side, side)));
    // Without an icon the label is hidden, so the layout gives it neither room nor spacing.
    m_iconLabel->setVisible(!m_icon.isNull());
    m_textLabel->setMaximumWidth(kMaximumTextWidth);
    // With a close button the right margin shrinks to 8 pixels, because the button brings its own
    // padding.
    layout()->setContentsMargins(compact ? 14 : 18, 0, m_closeButton ? 8 : (compact ? 16 : 20), 0);
    if (m_closeButton) {
        const int button = compact ? 24 : 30;
        m_closeButton->setFixedSize(button, button);
    }
    adjustSize();
}

void LFloatingMessage::showEvent(QShowEvent* event)
{
    LFloatingWidget::showEvent(event);
    if (m_type == TransientType) {
        // Only transient messages time out, and each show restarts the countdown from the full
        // duration.
        m_timer->start(m_duration);
    }
}

void LFloatingMessage::hideEvent(QHideEvent* event)
{
    // Stopping here means a message hidden some other way does not emit messageClosed later from a
    // pending timeout.
    m_timer->stop();
    LFloatingWidget::hideEvent(event);
}

void LFloatingMessage::expire()
{
    hide();
    emit messageClosed();
}
