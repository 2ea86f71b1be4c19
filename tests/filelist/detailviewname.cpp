// Paints one name in the first column of the detail view, with the font the
// program gets from the desktop in the language of the environment, and
// prints what was drawn:
//   face: the family of the font's first face
//   shown: the text handed to the painter
//   blank: the characters of that text that draw no ink (empty when none)
// The language is the process's own (fontconfig reads it once, at start), so
// the suite runs this once per language: detailviewname NAME CELL_WIDTH

#include "listview/tableitemdelegate.h"

#include <lfontsizemanager.h>

#include <QApplication>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextLayout>

#include <cstdio>

namespace {
// A device that keeps the texts painted on it and nothing else.
class TextRecorder : public QPaintDevice
{
public:
    QString text;
    QFont font;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 400;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1000;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder* owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            m_owner->text += item.text();
            m_owner->font = item.font();
        }
        Type type() const override { return User; }

    private:
        TextRecorder* m_owner;
    };
    mutable Engine m_engine{this};
};

// Whether the font, with the faces Qt falls back on, draws the character with some ink.
bool inked(const QFont& font, const QString& character)
{
    QTextLayout layout(character, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool any = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0 || run.rawFont().pathForGlyph(glyph).isEmpty()) {
                return false;
            }
            any = true;
        }
    }
    return any;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: detailviewname NAME CELL_WIDTH\n");
        return 2;
    }
    // The family Qt's desktop theme gives the program on an X display (the
    // offscreen platform gives another), at the size the program sets it to.
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(LFontSizeManager::instance()->fontPixelSize(LFontSizeManager::T6));
    QApplication::setFont(font);

    const QString name = QString::fromLocal8Bit(argv[1]);
    QStandardItemModel model(0, 4);
    model.appendRow({new QStandardItem(name), new QStandardItem(QStringLiteral("2026-12-16 12:24:40")),
                     new QStandardItem(QStringLiteral("JPEG")), new QStandardItem(QStringLiteral("1.00KB"))});
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new TableItemDelegate(&view));

    TextRecorder device;
    QPainter painter(&device);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, QString::fromLocal8Bit(argv[2]).toInt(), 36);
    option.state = QStyle::State_Enabled;
    option.widget = &view;
    view.itemDelegate()->paint(&painter, option, model.index(0, 0));
    painter.end();

    QString blank;
    for (const QChar character : qAsConst(device.text)) {
        if (!character.isSpace() && !inked(device.font, character)) {
            blank += character;
        }
    }
    std::printf("face: %s\nshown: %s\nblank: %s\n", qPrintable(QRawFont::fromFont(font).familyName()),
                device.text.toUtf8().constData(), blank.toUtf8().constData());
    return 0;
}
