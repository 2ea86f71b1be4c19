#pragma once

#include <QFont>
#include <QString>
#include <QVector>

// Shortens a line of text to a width with a mark that the font really draws.
// Qt takes its ellipsis from the font's first face only and, when that face has
// neither the ellipsis nor a full stop (the fallback face installed for Chinese
// has no Latin letters at all), cuts the text without any mark: the shortened
// name then reads as a different name that does not exist.
class LTextElide
{
public:
    // text when it fits in width (pixels) or mode is Qt::ElideNone; otherwise
    // the text cut at its left, middle or right end with a visible mark in
    // place of what was cut: Qt's own ellipsis when the font's first face
    // draws it, "..." (drawn by whichever face has the full stop) otherwise.
    // Empty when not even the mark fits, as with Qt.
    static QString elidedText(const QFont& font, const QString& text, Qt::TextElideMode mode, int width);

    // Whether the first face of font draws U+2026 with some ink.
    static bool drawsEllipsis(const QFont& font);

    // The positions between the characters of text as the user sees them (a
    // surrogate pair, or a letter with its combining marks, is one), from 0 to
    // text.size(): the only places where text may be cut.
    static QVector<int> characterBounds(const QString& text);

private:
    static bool faceDrawsEllipsis(const QFont& font);
};
