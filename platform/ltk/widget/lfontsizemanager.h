#pragma once

#include <QFont>
#include <QHash>
#include <QObject>

class QWidget;

// The desktop's type scale. A widget bound to a size type gets that type's
// pixel size (and, when given, a weight) now and again on every change of the
// size mode, until it is unbound or destroyed.
class LFontSizeManager : public QObject
{
    Q_OBJECT
public:
    enum SizeType
    {
        T1 = 0,
        T2,
        T3,
        T4,
        T5, // 4: headings of pages and groups
        T6, // body text
        T7, // secondary lines
        T8, // captions
        NSizeTypes
    };
    Q_ENUM(SizeType)

    static LFontSizeManager* instance();

    // weight: a CSS weight 100-900 (mapped to Qt's scale), a Qt weight 0-99
    // taken as it is, or -1 to keep the widget's weight.
    void bind(QWidget* widget, SizeType type, int weight = -1);
    void unbind(QWidget* widget);

    // Pixel size of a type in the current size mode.
    int fontPixelSize(SizeType type) const;
    // base with the pixel size (and weight) of type.
    QFont get(SizeType type, int weight = -1, const QFont& base = QFont()) const;
    QFont get(SizeType type, const QFont& base) const { return get(type, -1, base); }

    // A weight as bind() takes it, on Qt 5's 0-99 scale. CSS 100-900 follow
    // Qt's named weights (100 Thin, 400 Normal, 500 Medium, 700 Bold, 900
    // Black), weights between them linearly; above 900 counts as 900.
    static int toQtWeight(int weight);

private:
    LFontSizeManager();
    void apply(QWidget* widget) const;
    void applyAll();

    struct Binding
    {
        SizeType type;
        int weight;
    };
    QHash<QWidget*, Binding> m_bindings;
};
