/*
 * Paints a single plain-text line shortened with an ellipsis to fit the label's width, while every
 * other kind of label falls back to QLabel's own painting. elides() decides which path is taken,
 * and displayedText() and paintEvent() both measure the same inner area, so the returned text
 * matches what is drawn. minimumSizeHint() lets an eliding label shrink down to about one
 * ellipsis.
 */
#include "llabel.h"

#include <ltextelide.h>

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

LLabel::LLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

LLabel::LLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags) : QLabel(text, parent, flags) {}

void LLabel::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_elideMode) {
        return;
    }
    m_elideMode = mode;
    // The minimum size hint depends on whether the label elides, so layouts are told to ask again.
    updateGeometry();
    update();
}

bool LLabel::elides() const
{
    // Rich text and wrapped text lay themselves out; only a plain line elides.
    if (m_elideMode == Qt::ElideNone || wordWrap() || text().isEmpty()) {
        return false;
    }
    // AutoText counts as plain only when Qt's rich-text guess says no; markup is never cut,
    // because cutting it could break a tag.
    return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

QString LLabel::displayedText() const
{
    if (!elides()) {
        return text();
    }
    // The area is the contents rect less margin() on every side, which is the same rect paintEvent
    // draws into, so the elided text fits exactly.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return LTextElide::elidedText(font(), text(), m_elideMode, area.width());
}

QSize LLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    if (elides()) {
        // An eliding label can shrink down to its ellipsis.
        const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("…"));
        const QMargins m = contentsMargins();
        // qMin never lets the hint grow past QLabel's own. For example, an ellipsis 8 px wide with
        // no contents margins and margin() of 2 gives 8 + 0 + 0 + 4 = 12 px.
        hint.setWidth(qMin(hint.width(), ellipsis + m.left() + m.right() + 2 * margin()));
    }
    return hint;
}

void LLabel::paintEvent(QPaintEvent* event)
{
    if (!elides()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // QLabel::paintEvent is skipped on this path, so the frame has to be drawn here, before the
    // text.
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QStyleOption option;
    option.initFrom(this);
    // visualAlignment mirrors left and right alignment for right-to-left layouts, as QLabel does.
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                          option.palette, isEnabled(), displayedText(), foregroundRole());
}
