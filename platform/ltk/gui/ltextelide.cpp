#include "ltextelide.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QVector>

namespace {
constexpr char16_t kEllipsis = 0x2026;
} // namespace

bool LTextElide::drawsEllipsis(const QFont& font)
{
    // Asked at every paint of a cut text, and resolving a face is not cheap; a font's faces stay what
    // they are for the process. Painting happens on one thread, so each thread keeps its own answers.
    thread_local QHash<QString, bool> answers;
    const QString key = font.key();
    const auto known = answers.constFind(key);
    if (known != answers.cend()) {
        return *known;
    }
    return answers[key] = faceDrawsEllipsis(font);
}

bool LTextElide::faceDrawsEllipsis(const QFont& font)
{
    const QRawFont face = QRawFont::fromFont(font);
    if (!face.isValid()) {
        return false;
    }
    const QVector<quint32> glyphs = face.glyphIndexesForString(QString(QChar(kEllipsis)));
    // A face may map the character to an empty outline: the glyph must draw.
    return glyphs.size() == 1 && glyphs.first() != 0 && !face.pathForGlyph(glyphs.first()).isEmpty();
}

QVector<int> LTextElide::characterBounds(const QString& text)
{
    QVector<int> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int at = finder.position(); at != -1; at = finder.toNextBoundary()) {
        bounds.append(at);
    }
    return bounds;
}

QString LTextElide::elidedText(const QFont& font, const QString& text, Qt::TextElideMode mode, int width)
{
    const QFontMetrics metrics(font);
    if (mode == Qt::ElideNone || metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    if (drawsEllipsis(font)) {
        return metrics.elidedText(text, mode, width);
    }
    const QString mark = QStringLiteral("...");
    // Cut between characters as the user sees them, never inside one.
    const QVector<int> bounds = characterBounds(text);
    const int clusters = bounds.size() - 1;
    auto keeping = [&](int kept) {
        switch (mode) {
        case Qt::ElideLeft:
            return mark + text.mid(bounds.at(clusters - kept));
        case Qt::ElideRight:
            return text.left(bounds.at(kept)) + mark;
        default: {
            const int head = (kept + 1) / 2;
            return text.left(bounds.at(head)) + mark + text.mid(bounds.at(clusters - (kept - head)));
        }
        }
    };
    if (clusters < 1 || metrics.horizontalAdvance(mark) > width) {
        return QString();
    }
    // The widest text that fits keeps the most characters: search for it.
    int fits = 0;
    int tooMany = clusters;
    while (tooMany - fits > 1) {
        const int kept = (fits + tooMany) / 2;
        if (metrics.horizontalAdvance(keeping(kept)) <= width) {
            fits = kept;
        } else {
            tooMany = kept;
        }
    }
    return keeping(fits);
}
