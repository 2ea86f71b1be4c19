/*
 * A QProxyStyle over Fusion that draws the toolkit's own look for buttons, fields, check boxes,
 * radio buttons, sliders, scroll bars, progress bars, menus, headers and tool buttons, and passes
 * everything else to Fusion. Colours come from the widget's palette (Highlight as the accent) and
 * from the toolkit palette for borders and backgrounds. The drawing code and the geometry code are
 * written to match each other: subControlRect, subElementRect, sizeFromContents and pixelMetric
 * supply the rects and sizes that the draw functions read back. Composite elements are drawn
 * through proxy() so that any style layered on top still sees each part.
 */
#include "lstyle.h"

#include "lstylehelper.h"

#include <lguiapplicationhelper.h>
#include <lpalette.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

using namespace LStyleHelper;

namespace {

// A dynamic property name set on buttons; drawButtonPanel and the push-button label check it for
// the values "recommend" and "warning".
const char kButtonRole[] = "_ltk_buttonRole";

LPalette themePalette()
{
    return LGuiApplicationHelper::instance()->applicationPalette();
}

QColor toolkitColor(LPalette::ColorType type)
{
    return themePalette().color(QPalette::Active, type);
}

// The fill of text fields: a shade off the base so that a field reads as a
// field on a white card as well as on the window background.
QColor fieldColor(const QPalette& palette)
{
    const bool dark = isDark(palette);
    // Base is passed to blend together with a translucent white (alpha 26) for a dark palette or a
    // translucent black (alpha 16) for a light one.
    return blend(palette.color(QPalette::Base), dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 16));
}

QColor withAlpha(QColor color, qreal alpha)
{
    // The alpha is multiplied, not replaced, so a colour that is already translucent fades
    // further; for example, alpha 0.8 × 0.45 gives 0.36.
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

void drawCheckMark(QPainter* painter, const QRectF& r, const QColor& color)
{
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.26, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.70);
    path.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.34);
    // The tick's points are fractions of the box, so it scales with the indicator; its width is
    // side/8, but never under 1.5 (a 15 px box gives about 1.9).
    painter->setPen(QPen(color, qMax(1.5, r.width() / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

void drawChevronDown(QPainter* painter, const QRectF& box, const QColor& color)
{
    const QPointF c = box.center();
    QPainterPath path;
    path.moveTo(c.x() - 4, c.y() - 2);
    path.lineTo(c.x(), c.y() + 2);
    path.lineTo(c.x() + 4, c.y() - 2);
    // Save and restore leave the caller's painter unchanged; the chevron itself is an 8 × 4 px V
    // centred in the box.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

QString buttonRole(const QWidget* widget)
{
    // With no widget, the role is empty, so such buttons get the ordinary look.
    return widget ? widget->property(kButtonRole).toString() : QString();
}

} // namespace

LStyle::LStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("ltk"));
}

const char* LStyle::buttonRoleProperty()
{
    return kButtonRole;
}

void LStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QLineEdit*>(widget)) {
        // Hover tracking is turned on so that State_MouseOver reaches these controls' options;
        // without it the hover fills and hover rings would never show.
        widget->setAttribute(Qt::WA_Hover);
    }
}

void LStyle::drawButtonPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                             bool flat) const
{
    const bool enabled = option->state & State_Enabled;
    const bool hover = enabled && (option->state & State_MouseOver);
    // A checked button (State_On) counts as pressed too, but the recommend branch below looks only
    // at State_Sunken.
    const bool sunken = option->state & (State_Sunken | State_On);
    const bool dark = isDark(option->palette);
    QColor fill;
    // A recommend button always gets the accent fill, even when it is flat.
    if (buttonRole(widget) == QLatin1String("recommend")) {
        fill = option->palette.color(QPalette::Active, QPalette::Highlight);
        if (!enabled) {
            fill = withAlpha(fill, 0.45);
        } else if (option->state & State_Sunken) {
            // Pressing and hovering each pass a different adjustment to adjustColor, starting from
            // the accent.
            fill = LGuiApplicationHelper::adjustColor(fill, 0, 0, -10, 0, 0, 0, 0);
        } else if (hover) {
            fill = LGuiApplicationHelper::adjustColor(fill, 0, 0, 7, 0, 0, 0, 0);
        }
    } else {
        // A flat ordinary button shows no panel while it is at rest.
        if (flat && !hover && !sunken) {
            return;
        }
        fill = option->palette.color(QPalette::Button);
        if (sunken) {
            fill = pressedColor(fill, dark);
        } else if (hover) {
            fill = hoverColor(fill, dark);
        }
    }
    fillRoundedRect(painter, QRectF(option->rect), frameRadius(), fill);
    // The ring appears only for focus reached from the keyboard, so a mouse click does not leave a
    // ring behind.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(
            QPen(withAlpha(option->palette.color(QPalette::Active, QPalette::Highlight), 0.7), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.75, 0.75, -0.75, -0.75), frameRadius(),
                                 frameRadius());
        painter->restore();
    }
}

void LStyle::drawIndicatorCheck(const QStyleOption* option, QPainter* painter, bool round) const
{
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partial = option->state & State_NoChange;
    // One pixel is taken off the shorter side so that the antialiased edge stays inside the rect;
    // a 16 × 16 rect gives a 15 px box.
    const qreal side = qMin(option->rect.width(), option->rect.height()) - 1;
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(option->rect).center());
    const QColor accent = option->palette.color(QPalette::Active, QPalette::Highlight);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled) {
        // Opacity dims everything drawn here for a disabled control, including the white tick.
        painter->setOpacity(0.45);
    }
    // Round boxes become circles. Square boxes get a corner radius of a quarter of the side, at
    // most 4 (3.75 for a 15 px box).
    const qreal radius = round ? side / 2 : qMin(4.0, side / 4);
    // A checked box shows a tick and a partly checked box shows a dash, both white on an accent
    // fill; an unchecked box shows an outline that turns to the accent colour while hovered.
    if (on || partial) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawRoundedRect(box, radius, radius);
        if (on) {
            drawCheckMark(painter, box, Qt::white);
        } else {
            painter->setPen(QPen(Qt::white, qMax(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap));
            painter->drawLine(QPointF(box.left() + side * 0.28, box.center().y()),
                              QPointF(box.right() - side * 0.28, box.center().y()));
        }
    } else {
        const bool hover = enabled && (option->state & State_MouseOver);
        painter->setPen(QPen(hover ? accent : option->palette.color(QPalette::Mid), 1.2));
        painter->setBrush(isDark(option->palette) ? QColor(255, 255, 255, 20) : QColor(Qt::white));
        painter->drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
    }
    painter->restore();
}

void LStyle::drawRadio(const QStyleOption* option, QPainter* painter) const
{
    const bool enabled = option->state & State_Enabled;
    const qreal side = qMin(option->rect.width(), option->rect.height()) - 1;
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(option->rect).center());
    const QColor accent = option->palette.color(QPalette::Active, QPalette::Highlight);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled) {
        painter->setOpacity(0.45);
    }
    if (option->state & State_On) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawEllipse(box);
        painter->setBrush(Qt::white);
        // The inner dot is 40 % of the side, centred on the filled circle.
        const qreal dot = side * 0.4;
        painter->drawEllipse(QRectF(box.center().x() - dot / 2, box.center().y() - dot / 2, dot, dot));
    } else {
        const bool hover = enabled && (option->state & State_MouseOver);
        painter->setPen(QPen(hover ? accent : option->palette.color(QPalette::Mid), 1.2));
        painter->setBrush(isDark(option->palette) ? QColor(255, 255, 255, 20) : QColor(Qt::white));
        painter->drawEllipse(box.adjusted(0.6, 0.6, -0.6, -0.6));
    }
    painter->restore();
}

void LStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        // Focus shows as the accent ring of the control itself.
        return;
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
        drawButtonPanel(option, painter, widget, false);
        return;
    case PE_PanelButtonTool: {
        const bool enabled = option->state & State_Enabled;
        QColor fill;
        // Priority order: pressed or checked, then hover, then a plain panel for buttons that are
        // not auto-raise. An auto-raise button at rest draws nothing.
        if (option->state & (State_Sunken | State_On)) {
            fill = toolkitColor(LPalette::ObviousBackground);
        } else if (enabled && (option->state & State_MouseOver)) {
            fill = toolkitColor(LPalette::ItemBackground);
            // The hover background's alpha is doubled and raised by 6, capped at 255; for example,
            // 20 becomes 46.
            fill.setAlpha(qMin(255, fill.alpha() * 2 + 6));
        } else if (!(option->state & State_AutoRaise)) {
            fill = option->palette.color(QPalette::Button);
        } else {
            return;
        }
        fillRoundedRect(painter, QRectF(option->rect), frameRadius(), fill);
        return;
    }
    case PE_PanelLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // A line width of zero means a frameless field, which gets no panel; subElementRect also
        // skips the text inset for such fields.
        if (frame && frame->lineWidth <= 0) {
            return;
        }
        QColor fill = fieldColor(option->palette);
        if (!(option->state & State_Enabled)) {
            fill = withAlpha(fill, 0.6);
        }
        fillRoundedRect(painter, QRectF(option->rect), frameRadius(), fill);
        // The focus ring is drawn only while the field is enabled.
        if ((option->state & State_HasFocus) && (option->state & State_Enabled)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(option->palette.color(QPalette::Active, QPalette::Highlight), 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.75, 0.75, -0.75, -0.75), frameRadius(),
                                     frameRadius());
            painter->restore();
        }
        return;
    }
    case PE_FrameLineEdit:
        // The field's whole look comes from PE_PanelLineEdit, so the separate frame draws nothing.
        return;
    case PE_IndicatorCheckBox:
        drawIndicatorCheck(option, painter, false);
        return;
    case PE_IndicatorRadioButton:
        drawRadio(option, painter);
        return;
    case PE_IndicatorItemViewItemCheck:
        // A button option asks for the round check of selectable cards; view
        // items get the ordinary check box.
        drawIndicatorCheck(option, painter, qstyleoption_cast<const QStyleOptionButton*>(option) != nullptr);
        return;
    case PE_PanelMenu:
    case PE_PanelTipLabel: {
        const QColor fill =
            option->palette.color(element == PE_PanelMenu ? QPalette::Base : QPalette::ToolTipBase);
        // Menus and tooltips get square corners with a 1 px border drawn here, which is why
        // PE_FrameMenu below draws nothing.
        painter->fillRect(option->rect, fill);
        painter->save();
        painter->setPen(toolkitColor(LPalette::FrameBorder));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    case PE_FrameMenu:
        return;
    case PE_FrameGroupBox:
        // A group box frame is a rounded tinted block, not an outlined box.
        fillRoundedRect(painter, QRectF(option->rect), frameRadius(), toolkitColor(LPalette::ItemBackground));
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void LStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const
{
    switch (element) {
    case CE_PushButtonBevel: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // The bevel is flat only when the option's button features say so.
        drawButtonPanel(option, painter, widget, button && (button->features & QStyleOptionButton::Flat));
        return;
    }
    case CE_PushButtonLabel: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!button) {
            break;
        }
        // A copy with a changed ButtonText is handed to the base style, so the label is drawn by
        // Fusion in the role's colour.
        QStyleOptionButton copy = *button;
        const QString role = buttonRole(widget);
        if (role == QLatin1String("recommend")) {
            copy.palette.setColor(QPalette::ButtonText, option->palette.color(QPalette::HighlightedText));
        } else if (role == QLatin1String("warning")) {
            QColor warning = toolkitColor(LPalette::TextWarning);
            if (!(option->state & State_Enabled)) {
                warning = withAlpha(warning, 0.45);
            }
            copy.palette.setColor(QPalette::ButtonText, warning);
        }
        QProxyStyle::drawControl(element, &copy, painter, widget);
        return;
    }
    case CE_ProgressBar: {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        if (!bar) {
            break;
        }
        // Each part goes through proxy() so that a style layered on top can change one part
        // without redoing the rest.
        proxy()->drawControl(CE_ProgressBarGroove, option, painter, widget);
        proxy()->drawControl(CE_ProgressBarContents, option, painter, widget);
        if (bar->textVisible) {
            proxy()->drawControl(CE_ProgressBarLabel, option, painter, widget);
        }
        return;
    }
    case CE_ProgressBarGroove: {
        const QRectF r(option->rect);
        // The radius is half of the short side, but at most 6; a 4 px tall bar gets 2.
        const qreal radius = qMin(qMin(r.width(), r.height()) / 2, 6.0);
        fillRoundedRect(painter, r, radius, toolkitColor(LPalette::ObviousBackground));
        return;
    }
    case CE_ProgressBarContents: {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        if (!bar) {
            break;
        }
        const QRectF r(option->rect);
        const qreal radius = qMin(qMin(r.width(), r.height()) / 2, 6.0);
        // The range is worked out in 64 bits, so minimum and maximum near the ends of the int
        // range cannot overflow.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        QRectF chunk = r;
        if (range <= 0) {
            // A busy bar without a range: a third of the groove, centred.
            chunk.setWidth(r.width() / 3);
            chunk.moveCenter(r.center());
        } else {
            const qreal fraction = qBound(0.0, qreal(qint64(bar->progress) - bar->minimum) / range, 1.0);
            if (fraction <= 0) {
                return;
            }
            const bool vertical = bar->orientation == Qt::Vertical;
            if (vertical) {
                // Vertical bars fill upwards from the bottom, and inverted horizontal bars fill
                // leftwards from the right.
                chunk.setTop(r.bottom() - r.height() * fraction);
            } else if (bar->invertedAppearance) {
                chunk.setLeft(r.right() - r.width() * fraction);
            } else {
                // A horizontal fill is never narrower than one full pill of 2 × radius, capped by
                // the groove width. For example, 1 % of a 200 px bar that is 6 px tall would be 2
                // px, so it is drawn 6 px wide.
                chunk.setWidth(qMax(r.width() * fraction, qMin(r.width(), 2 * radius)));
            }
        }
        QColor accent = option->palette.color(QPalette::Active, QPalette::Highlight);
        if (!(option->state & State_Enabled)) {
            accent = withAlpha(accent, 0.45);
        }
        fillRoundedRect(painter, chunk, radius, accent);
        return;
    }
    case CE_ProgressBarLabel: {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        // Thin bars carry no text: it would be cut in half.
        if (!bar || bar->rect.height() < option->fontMetrics.height()) {
            return;
        }
        proxy()->drawItemText(painter, bar->rect, Qt::AlignCenter, bar->palette, bar->state & State_Enabled,
                              bar->text, QPalette::Text);
        return;
    }
    case CE_MenuItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item) {
            break;
        }
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            painter->save();
            painter->setPen(toolkitColor(LPalette::FrameBorder));
            const int y = item->rect.center().y();
            // The separator is a single line across the middle of the item, inset 8 px at each
            // end.
            painter->drawLine(item->rect.left() + 8, y, item->rect.right() - 8, y);
            painter->restore();
            return;
        }
        QStyleOptionMenuItem copy = *item;
        if ((item->state & State_Selected) && (item->state & State_Enabled)) {
            fillRoundedRect(painter, QRectF(item->rect).adjusted(2, 1, -2, -1), 6,
                            item->palette.color(QPalette::Active, QPalette::Highlight));
            // The highlight is drawn here as a rounded block, so Selected is cleared from the copy
            // to keep Fusion from drawing its own highlight. The text roles are switched to
            // HighlightedText instead.
            copy.state &= ~State_Selected;
            const QColor text = item->palette.color(QPalette::HighlightedText);
            copy.palette.setColor(QPalette::Text, text);
            copy.palette.setColor(QPalette::ButtonText, text);
            copy.palette.setColor(QPalette::WindowText, text);
        }
        QProxyStyle::drawControl(element, &copy, painter, widget);
        return;
    }
    case CE_HeaderSection: {
        painter->fillRect(option->rect, option->palette.color(QPalette::Base));
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        // Dividers go between sections only, so the last section and a lone section get none.
        if (header && header->orientation == Qt::Horizontal && header->position != QStyleOptionHeader::End &&
            header->position != QStyleOptionHeader::OnlyOneSection) {
            painter->save();
            painter->setPen(toolkitColor(LPalette::FrameBorder));
            const QRect r = option->rect;
            // The divider covers the middle half of the section's height; a 24 px section gets a
            // line from top + 6 to bottom − 6.
            painter->drawLine(r.right(), r.top() + r.height() / 4, r.right(), r.bottom() - r.height() / 4);
            painter->restore();
        }
        return;
    }
    case CE_HeaderEmptyArea:
        painter->fillRect(option->rect, option->palette.color(QPalette::Base));
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void LStyle::drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo) {
        return;
    }
    if (combo->frame) {
        if (combo->editable) {
            QStyleOptionFrame field;
            field.QStyleOption::operator=(*combo);
            // A line width of 1 keeps PE_PanelLineEdit from taking the frameless early return.
            field.lineWidth = 1;
            proxy()->drawPrimitive(PE_PanelLineEdit, &field, painter, widget);
        } else {
            QStyleOption panel = *combo;
            // Clearing State_On keeps the combo looking unpressed while its popup is open.
            panel.state &= ~State_On;
            drawButtonPanel(&panel, painter, widget, false);
        }
    }
    // The arrow rect comes from this style's own subControlRect, so it matches the 28 px that
    // sizeFromContents reserves.
    const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
    QColor color = combo->palette.color(QPalette::ButtonText);
    if (!(combo->state & State_Enabled)) {
        color = withAlpha(color, 0.45);
    }
    drawChevronDown(painter, QRectF(arrow), color);
}

void LStyle::drawSlider(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider) {
        return;
    }
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const bool enabled = slider->state & State_Enabled;
    const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const qreal thickness = 4;
    const qreal half = handle.width() / 2.0;
    QRectF track;
    QRectF done;
    if (horizontal) {
        // The track is inset by half the handle's width at each end, so its ends lie under the
        // handle's centre at the minimum and at the maximum, and the filled part ends at the
        // handle's centre.
        track = QRectF(groove.left() + half, groove.center().y() - thickness / 2 + 0.5,
                       groove.width() - 2 * half, thickness);
        done = track;
        // Inverted sliders fill from the handle to the far end instead.
        if (slider->upsideDown) {
            done.setLeft(handle.center().x());
        } else {
            done.setRight(handle.center().x());
        }
    } else {
        track = QRectF(groove.center().x() - thickness / 2 + 0.5, groove.top() + half, thickness,
                       groove.height() - 2 * half);
        done = track;
        if (slider->upsideDown) {
            done.setBottom(handle.center().y());
        } else {
            done.setTop(handle.center().y());
        }
    }
    QColor accent = slider->palette.color(QPalette::Active, QPalette::Highlight);
    if (!enabled) {
        accent = withAlpha(accent, 0.45);
    }
    fillRoundedRect(painter, track, thickness / 2, toolkitColor(LPalette::ObviousBackground));
    fillRoundedRect(painter, done, thickness / 2, accent);

    if (slider->subControls & SC_SliderHandle) {
        const bool dark = isDark(slider->palette);
        const bool hover =
            enabled && (slider->activeSubControls & SC_SliderHandle) && (slider->state & State_MouseOver);
        const bool pressed = slider->state & State_Sunken;
        QRectF knob = QRectF(handle).adjusted(1, 1, -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, dark ? 90 : 28));
        // A translucent ellipse 1 px lower and 0.5 px larger on every side is drawn first, as a
        // drop shadow under the knob.
        painter->drawEllipse(knob.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
        painter->setBrush(dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(Qt::white));
        painter->setPen(QPen((hover || pressed) ? accent : toolkitColor(LPalette::FrameBorder),
                             hover || pressed ? 1.5 : 1));
        painter->drawEllipse(knob);
        if (pressed) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(accent);
            const qreal dot = knob.width() * 0.36;
            painter->drawEllipse(QRectF(knob.center().x() - dot / 2, knob.center().y() - dot / 2, dot, dot));
        }
        painter->restore();
    }
}

QRect LStyle::scrollBarRect(const QStyleOptionComplex* option, SubControl subControl) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar) {
        return QRect();
    }
    const QRect r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    int sliderLength = length;
    // With a real range, the handle length is pageStep × length / (range + pageStep). For example,
    // length 300, range 900 and pageStep 100 give 30. The result is clamped between
    // PM_ScrollBarSliderMin (30) and the full length; a range of zero fills the whole bar.
    if (bar->maximum != bar->minimum) {
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        sliderLength = int(qint64(qMax(0, bar->pageStep)) * length / (range + qMax(0, bar->pageStep)));
        const int minimum = qMin(pixelMetric(PM_ScrollBarSliderMin, bar), length);
        sliderLength = qBound(minimum, sliderLength, length);
    }
    // The handle's start is spread over the length that is left after the handle, so the handle
    // ends flush at the far end when at the maximum.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - sliderLength, bar->upsideDown);
    auto span = [&](int from, int size) {
        return horizontal ? QRect(r.x() + from, r.y(), size, r.height())
                          : QRect(r.x(), r.y() + from, r.width(), size);
    };
    switch (subControl) {
    case SC_ScrollBarSlider:
        return span(start, sliderLength);
    case SC_ScrollBarSubPage:
        // The page areas are the parts before and after the handle, so clicking them pages toward
        // that side.
        return span(0, start);
    case SC_ScrollBarAddPage:
        return span(start + sliderLength, length - start - sliderLength);
    case SC_ScrollBarGroove:
        return r;
    default:
        // No arrow buttons: the bar is a thin overlay-like handle.
        return QRect();
    }
}

void LStyle::drawScrollBar(const QStyleOptionComplex* option, QPainter* painter) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // A bar with nothing to scroll draws nothing at all.
    if (!bar || bar->maximum == bar->minimum) {
        return;
    }
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const bool hover = (bar->state & State_MouseOver) && (bar->state & State_Enabled);
    const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
    QRectF handle = scrollBarRect(bar, SC_ScrollBarSlider);
    const qreal thickness = (hover || pressed) ? 8 : 6;
    if (horizontal) {
        // The handle is a 6 px strip along the far edge with a 1 px gap, growing to 8 px on hover
        // or press; it is inset by 2 px at each end.
        handle.setTop(handle.bottom() - thickness - 1);
        handle.setHeight(thickness);
        handle.adjust(2, 0, -2, 0);
    } else {
        handle.setLeft(handle.right() - thickness - 1);
        handle.setWidth(thickness);
        handle.adjust(0, 2, 0, -2);
    }
    QColor color = bar->palette.color(QPalette::WindowText);
    // The alpha rises from 70 at rest to 115 on hover and 150 while pressed.
    color.setAlpha(pressed ? 150 : hover ? 115 : 70);
    fillRoundedRect(painter, handle, thickness / 2, color);
}

void LStyle::drawToolButton(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (!button) {
        return;
    }
    const QRect buttonRect = subControlRect(CC_ToolButton, button, SC_ToolButton, widget);
    QStyleOption panel = *button;
    panel.rect = buttonRect;
    // When only the menu part is pressed, Sunken is cleared so that the main button does not look
    // pressed.
    if (!(button->activeSubControls & SC_ToolButton)) {
        panel.state &= ~State_Sunken;
    }
    proxy()->drawPrimitive(PE_PanelButtonTool, &panel, painter, widget);

    QStyleOptionToolButton label = *button;
    label.rect = buttonRect;
    proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);

    if (button->subControls & SC_ToolButtonMenu) {
        const QRect menu = subControlRect(CC_ToolButton, button, SC_ToolButtonMenu, widget);
        drawChevronDown(painter, QRectF(menu), button->palette.color(QPalette::ButtonText));
    } else if (button->features & QStyleOptionToolButton::HasMenu) {
        QRectF corner(buttonRect.right() - 10, buttonRect.bottom() - 8, 8, 6);
        drawChevronDown(painter, corner, button->palette.color(QPalette::ButtonText));
    }
}

void LStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                const QWidget* widget) const
{
    switch (control) {
    case CC_ComboBox:
        drawComboBox(option, painter, widget);
        return;
    case CC_Slider:
        drawSlider(option, painter, widget);
        return;
    case CC_ScrollBar:
        drawScrollBar(option, painter);
        return;
    case CC_ToolButton:
        drawToolButton(option, painter, widget);
        return;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect LStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                             const QWidget* widget) const
{
    switch (control) {
    case CC_ComboBox: {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!combo) {
            break;
        }
        const QRect r = combo->rect;
        const int arrowWidth = 28;
        QRect result;
        switch (subControl) {
        case SC_ComboBoxArrow:
            result = QRect(r.right() - arrowWidth + 1, r.top(), arrowWidth, r.height());
            break;
        case SC_ComboBoxEditField:
            // The edit area stops before the 28 px arrow, and visualRect mirrors every rect for
            // right-to-left layouts.
            result = combo->editable ? r.adjusted(8, 2, -arrowWidth, -2) : r.adjusted(10, 0, -arrowWidth, 0);
            break;
        default:
            result = r;
            break;
        }
        return visualRect(combo->direction, r, result);
    }
    case CC_Slider: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider) {
            break;
        }
        const QRect r = slider->rect;
        const bool horizontal = slider->orientation == Qt::Horizontal;
        const int length = pixelMetric(PM_SliderLength, option, widget);
        if (subControl == SC_SliderHandle) {
            // The handle is a square of PM_SliderLength (16 px) that moves along the rect's length
            // less its own size. For example, on a 216 px wide slider a midway value gives
            // position 100 of 200.
            const int available = (horizontal ? r.width() : r.height()) - length;
            const int position =
                sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                        qMax(0, available), slider->upsideDown);
            return horizontal ? QRect(r.x() + position, r.center().y() - length / 2 + 1, length, length)
                              : QRect(r.center().x() - length / 2 + 1, r.y() + position, length, length);
        }
        if (subControl == SC_SliderGroove) {
            return r;
        }
        break;
    }
    case CC_ScrollBar:
        return scrollBarRect(option, subControl);
    default:
        break;
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QRect LStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_LineEditContents: {
        const QRect r = QProxyStyle::subElementRect(element, option, widget);
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // A framed field's text is inset 6 px on each side so it clears the rounded corners;
        // frameless fields keep Fusion's rect.
        return (frame && frame->lineWidth > 0) ? r.adjusted(6, 0, -6, 0) : r;
    }
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    case SE_ProgressBarLabel:
        // The groove, the contents and the label of a progress bar all share the full rect, which
        // the CE_ProgressBar parts above rely on.
        return option->rect;
    default:
        break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize LStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                               const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_PushButton: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        result.setHeight(qMax(result.height(), controlHeight()));
        if (button && !button->text.isEmpty()) {
            // Buttons with text get 8 px of extra width and are never narrower than 64 px.
            result.setWidth(qMax(result.width() + 8, 64));
        }
        break;
    }
    case CT_LineEdit:
        result.setHeight(qMax(result.height(), controlHeight()));
        break;
    case CT_ComboBox:
        // The width is the content plus the 10 px text inset, the 28 px arrow and 4 px of spare
        // room, matching subControlRect; the height is never under controlHeight().
        result = QSize(size.width() + 10 + 28 + 4, qMax(size.height() + 4, controlHeight()));
        break;
    case CT_ToolButton:
        result = result.expandedTo(QSize(controlHeight(), controlHeight()));
        break;
    case CT_MenuItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator) {
            result.setHeight(9);
        } else {
            const bool compact = LGuiApplicationHelper::instance()->isCompactMode();
            // Menu items are 26 px tall in compact mode and 32 px otherwise, with 16 px extra
            // width for the rounded highlight's inset.
            result.setHeight(qMax(result.height(), compact ? 26 : 32));
            result.setWidth(result.width() + 16);
        }
        break;
    }
    default:
        break;
    }
    return result;
}

int LStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ButtonMargin:
        return 12;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 16;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 8;
    case PM_ScrollBarExtent:
        return 10;
    case PM_ScrollBarSliderMin:
        // Used by scrollBarRect as the smallest handle length.
        return 30;
    case PM_SliderThickness:
        return 20;
    case PM_SliderLength:
    case PM_SliderControlThickness:
        // PM_SliderLength sets the size of the square handle in subControlRect and drawSlider.
        return 16;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 4;
    case PM_MenuPanelWidth:
        return 1;
    case PM_TitleBarHeight:
        return titlebarHeight();
    case PM_ToolTipLabelFrameWidth:
        return 6;
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
        return 16;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        // Zero shift keeps a pressed button's label from moving.
        return 0;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int LStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_EtchDisabledText:
    case SH_DitherDisabledText:
        return 0;
    case SH_ComboBox_Popup: {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        // Non-editable combos show a popup list; without a combo option, 1 is returned.
        return combo ? !combo->editable : 1;
    }
    case SH_ToolTipLabel_Opacity:
        return 255;
    case SH_Slider_AbsoluteSetButtons:
        // A left click on a slider groove moves the handle straight to that point instead of
        // paging.
        return Qt::LeftButton;
    case SH_ScrollBar_LeftClickAbsolutePosition:
        return 1;
    case SH_ScrollBar_ContextMenu:
        return 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon LStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                           const QWidget* widget) const
{
    switch (standardIcon) {
    case SP_TitleBarCloseButton:
    case SP_DialogCloseButton:
    case SP_DockWidgetCloseButton:
        // Glyphs come from the application's resources; the message-box icons below are looked up
        // by name in the icon theme.
        return QIcon(QStringLiteral(":/ltk/glyphs/window_close.svg"));
    case SP_TitleBarMinButton:
        return QIcon(QStringLiteral(":/ltk/glyphs/window_minimize.svg"));
    case SP_TitleBarMaxButton:
        return QIcon(QStringLiteral(":/ltk/glyphs/window_maximize.svg"));
    case SP_TitleBarNormalButton:
        return QIcon(QStringLiteral(":/ltk/glyphs/window_restore.svg"));
    case SP_LineEditClearButton:
        // The toolkit's own glyph, read when first drawn: the base style's bitmap was decoded for
        // every line edit as it was made, most of them hidden then (the program's start paid for it).
        return QIcon(QStringLiteral(":/ltk/glyphs/edit_clear.svg"));
    case SP_MessageBoxWarning:
        return QIcon::fromTheme(QStringLiteral("icon_warning"));
    case SP_MessageBoxInformation:
        return QIcon::fromTheme(QStringLiteral("icon_info"));
    case SP_MessageBoxCritical:
        return QIcon::fromTheme(QStringLiteral("icon_error"));
    default:
        break;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
