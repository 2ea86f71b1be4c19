/*
 * A QWidget that wraps a child QSlider in a layout with no margins and draws its own label rows
 * above and below it. updateMargins() sets the top and bottom layout margins to one label height,
 * but only when there is a tip or there are ticks; paintEvent() then draws into those margins
 * while the child slider paints itself in between. Every value, range and step call is passed on
 * to the child, and the child's signals are re-emitted from this widget, with a repaint first
 * wherever the tip position could change. handleSpan() asks the style where the handle's centre
 * lies at the minimum and at the maximum, and the ticks are spread evenly between those two
 * points.
 */
#include "lslider.h"

#include "lfontsizemanager.h"

#include <lguiapplicationhelper.h>

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

LSlider::LSlider(QWidget* parent) : LSlider(Qt::Horizontal, parent) {}

LSlider::LSlider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_slider(new QSlider(orientation, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_slider);
    // The wrapper takes the child's size policy so that it stretches in the same direction;
    // setOrientation copies it again when the orientation changes.
    setSizePolicy(m_slider->sizePolicy());
    setFocusProxy(m_slider);
    // The filter is there only so that wheel events can be swallowed in eventFilter.
    m_slider->installEventFilter(this);

    // A value change moves the handle, so the tip drawn over it has to be repainted as well.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        update();
        emit valueChanged(value);
    });
    connect(m_slider, &QSlider::sliderMoved, this, [this](int position) {
        update();
        emit sliderMoved(position);
    });
    connect(m_slider, &QSlider::sliderPressed, this, &LSlider::sliderPressed);
    connect(m_slider, &QSlider::sliderReleased, this, &LSlider::sliderReleased);
    connect(m_slider, &QSlider::rangeChanged, this, [this](int minimum, int maximum) {
        update();
        emit rangeChanged(minimum, maximum);
    });
    // The label font depends on the application's size mode, so the height of the label rows is
    // worked out again when that mode changes.
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            &LSlider::updateMargins);
}

Qt::Orientation LSlider::orientation() const
{
    return m_slider->orientation();
}

void LSlider::setOrientation(Qt::Orientation orientation)
{
    m_slider->setOrientation(orientation);
    // Orientation decides whether the label rows exist at all, because updateMargins reserves them
    // only for horizontal sliders.
    setSizePolicy(m_slider->sizePolicy());
    updateMargins();
}

int LSlider::value() const
{
    return m_slider->value();
}

int LSlider::minimum() const
{
    return m_slider->minimum();
}

int LSlider::maximum() const
{
    return m_slider->maximum();
}

void LSlider::setMinimum(int minimum)
{
    m_slider->setMinimum(minimum);
}

void LSlider::setMaximum(int maximum)
{
    m_slider->setMaximum(maximum);
}

void LSlider::setRange(int minimum, int maximum)
{
    m_slider->setRange(minimum, maximum);
}

int LSlider::pageStep() const
{
    return m_slider->pageStep();
}

void LSlider::setPageStep(int step)
{
    m_slider->setPageStep(step);
}

int LSlider::singleStep() const
{
    return m_slider->singleStep();
}

void LSlider::setSingleStep(int step)
{
    m_slider->setSingleStep(step);
}

void LSlider::setValue(int value)
{
    m_slider->setValue(value);
}

void LSlider::setBelowTicks(const QStringList& ticks)
{
    m_belowTicks = ticks;
    updateMargins();
}

void LSlider::setTipValue(const QString& tip)
{
    if (tip == m_tip) {
        return;
    }
    // Only a change between empty and non-empty adds or removes the top row; any other change of
    // text just needs a repaint.
    const bool layoutChanges = tip.isEmpty() != m_tip.isEmpty();
    m_tip = tip;
    if (layoutChanges) {
        updateMargins();
    }
    update();
}

void LSlider::setMouseWheelEnabled(bool enabled)
{
    m_wheelEnabled = enabled;
}

QFont LSlider::labelFont() const
{
    return LFontSizeManager::instance()->get(LFontSizeManager::T8, font());
}

int LSlider::labelHeight() const
{
    // Two pixels are added to the font height as room around the label text.
    return QFontMetrics(labelFont()).height() + 2;
}

void LSlider::updateMargins()
{
    const bool horizontal = orientation() == Qt::Horizontal;
    // Vertical sliders get no label rows, and paintEvent draws nothing for them.
    const int top = (horizontal && !m_tip.isEmpty()) ? labelHeight() : 0;
    const int bottom = (horizontal && !m_belowTicks.isEmpty()) ? labelHeight() : 0;
    layout()->setContentsMargins(0, top, 0, bottom);
    updateGeometry();
    update();
}

QSize LSlider::sizeHint() const
{
    const QMargins m = layout()->contentsMargins();
    // Both hints add the reserved label rows to the child's hint so the layout leaves room for the
    // texts.
    return m_slider->sizeHint() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize LSlider::minimumSizeHint() const
{
    const QMargins m = layout()->contentsMargins();
    return m_slider->minimumSizeHint() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QPair<qreal, qreal> LSlider::handleSpan() const
{
    QStyleOptionSlider option;
    option.initFrom(m_slider);
    option.orientation = m_slider->orientation();
    option.minimum = m_slider->minimum();
    option.maximum = m_slider->maximum();
    // The handle rect is taken at the minimum and then at the maximum; subtracting nothing else,
    // its centre gives the two ends of the path the handle travels.
    option.sliderPosition = m_slider->minimum();
    option.sliderValue = m_slider->minimum();
    option.upsideDown = m_slider->invertedAppearance();
    const QRect first =
        m_slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_slider);
    option.sliderPosition = m_slider->maximum();
    option.sliderValue = m_slider->maximum();
    const QRect last =
        m_slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_slider);
    // The style returns rects in the child's coordinates, so the child's x position is added to
    // turn them into this widget's coordinates.
    const qreal x0 = m_slider->x() + QRectF(first).center().x();
    const qreal x1 = m_slider->x() + QRectF(last).center().x();
    // Ordering the two ends makes an inverted slider give the same span as a normal one.
    return qMakePair(qMin(x0, x1), qMax(x0, x1));
}

void LSlider::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    if (orientation() != Qt::Horizontal || (m_tip.isEmpty() && m_belowTicks.isEmpty())) {
        return;
    }
    QPainter painter(this);
    painter.setFont(labelFont());
    const QFontMetrics metrics(labelFont());
    const auto span = handleSpan();
    const int height = labelHeight();

    if (!m_tip.isEmpty()) {
        QStyleOptionSlider option;
        option.initFrom(m_slider);
        option.orientation = m_slider->orientation();
        option.minimum = m_slider->minimum();
        option.maximum = m_slider->maximum();
        // The tip follows sliderPosition rather than the value, so it stays over the handle while
        // the handle is being dragged.
        option.sliderPosition = m_slider->sliderPosition();
        option.upsideDown = m_slider->invertedAppearance();
        const QRect handle =
            m_slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_slider);
        const int textWidth = metrics.horizontalAdvance(m_tip) + 4;
        int x = m_slider->x() + handle.center().x() - textWidth / 2;
        // The text is clamped so that it stays inside the widget near either end; qMax(0, …) keeps
        // the upper bound valid when the text is wider than the widget.
        x = qBound(0, x, qMax(0, width() - textWidth));
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawText(QRect(x, 0, textWidth, height), Qt::AlignCenter, m_tip);
    }

    if (!m_belowTicks.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        const int count = m_belowTicks.size();
        // Ticks sit in the bottom row, the margin that updateMargins reserved under the child
        // slider.
        const int top = this->height() - height;
        for (int i = 0; i < count; ++i) {
            const QString& tick = m_belowTicks.at(i);
            // A blank tick still counts toward count, so it keeps its place in the spacing.
            if (tick.trimmed().isEmpty()) {
                continue;
            }
            // A single tick goes in the middle of the span. Otherwise tick i sits at first +
            // (second − first)·i/(count − 1); for example, three ticks over a span of 20 to 180
            // fall at 20, 100 and 180.
            const qreal centre = count == 1 ? (span.first + span.second) / 2
                                            : span.first + (span.second - span.first) * i / (count - 1);
            const int textWidth = metrics.horizontalAdvance(tick) + 2;
            int x = qRound(centre - textWidth / 2.0);
            x = qBound(0, x, qMax(0, width() - textWidth));
            painter.drawText(QRect(x, top, textWidth, height), Qt::AlignCenter, tick);
        }
    }
}

bool LSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slider && event->type() == QEvent::Wheel && !m_wheelEnabled) {
        // Returning true swallows the wheel event before the child slider sees it, so the wheel
        // cannot change the value.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LSlider::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // A new font changes the label height, so the reserved rows are resized.
        updateMargins();
    }
    QWidget::changeEvent(event);
}
