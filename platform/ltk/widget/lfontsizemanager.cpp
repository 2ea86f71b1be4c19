/*
 * Sets fonts from a type scale with two sets of pixel sizes, one for the normal size mode and one
 * for the compact mode, and turns CSS weights into Qt 5 weights. bind stores a widget's size type
 * and weight in m_bindings and applies them at once. applyAll applies every binding again whenever
 * the application helper reports a change of size mode. A binding is dropped on unbind, or when
 * the widget's destroyed signal fires, so the hash keeps no pointer to a destroyed widget.
 */
#include "lfontsizemanager.h"

#include <lguiapplicationhelper.h>

#include <QWidget>

namespace {

// Indexed by SizeType, with T1 first. At each step the compact size is one or two pixels smaller.
const int kNormalSizes[LFontSizeManager::NSizeTypes] = {40, 30, 24, 20, 17, 14, 13, 12};
const int kCompactSizes[LFontSizeManager::NSizeTypes] = {38, 28, 22, 18, 16, 13, 12, 11};

struct WeightPoint
{
    int css;
    int qt;
};

// Qt 5's named weights at the CSS weights they stand for.
const WeightPoint kWeights[] = {{100, QFont::Thin},   {200, QFont::ExtraLight}, {300, QFont::Light},
                                {400, QFont::Normal}, {500, QFont::Medium},     {600, QFont::DemiBold},
                                {700, QFont::Bold},   {800, QFont::ExtraBold},  {900, QFont::Black}};

} // namespace

LFontSizeManager::LFontSizeManager()
{
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            &LFontSizeManager::applyAll);
}

LFontSizeManager* LFontSizeManager::instance()
{
    // Lives for the whole process, like the size-mode state it follows.
    static LFontSizeManager* manager = new LFontSizeManager;
    return manager;
}

int LFontSizeManager::toQtWeight(int weight)
{
    if (weight < 0) {
        return -1;
    }
    // Values 0-99 are already on Qt's scale and pass through unchanged.
    if (weight < 100) {
        return weight;
    }
    if (weight >= 900) {
        return QFont::Black;
    }
    for (size_t i = 1; i < sizeof(kWeights) / sizeof(kWeights[0]); ++i) {
        const WeightPoint& low = kWeights[i - 1];
        const WeightPoint& high = kWeights[i];
        if (weight <= high.css) {
            // Interpolates between the two named weights around the value. For example, 550 lies
            // between 500 Medium (57) and 600 DemiBold (63), giving 57 + round(50 * 6 / 100) = 60.
            return low.qt + qRound(qreal(weight - low.css) * (high.qt - low.qt) / (high.css - low.css));
        }
    }
    return QFont::Black;
}

int LFontSizeManager::fontPixelSize(SizeType type) const
{
    // An out-of-range value cast to SizeType is clamped to the nearest table entry instead of
    // reading past the arrays.
    const int index = qBound(0, int(type), NSizeTypes - 1);
    return LGuiApplicationHelper::instance()->isCompactMode() ? kCompactSizes[index] : kNormalSizes[index];
}

QFont LFontSizeManager::get(SizeType type, int weight, const QFont& base) const
{
    QFont font = base;
    font.setPixelSize(fontPixelSize(type));
    const int qtWeight = toQtWeight(weight);
    // -1 means keep the base font's weight.
    if (qtWeight >= 0) {
        font.setWeight(qtWeight);
    }
    return font;
}

void LFontSizeManager::bind(QWidget* widget, SizeType type, int weight)
{
    if (!widget) {
        return;
    }
    // The handler is connected only on the first bind, so binding again with another type adds no
    // second handler. The lambda uses the pointer only as a hash key.
    if (!m_bindings.contains(widget)) {
        connect(widget, &QObject::destroyed, this, [this, widget]() { m_bindings.remove(widget); });
    }
    m_bindings.insert(widget, Binding{type, weight});
    apply(widget);
}

void LFontSizeManager::unbind(QWidget* widget)
{
    if (m_bindings.remove(widget) > 0) {
        disconnect(widget, &QObject::destroyed, this, nullptr);
    }
}

void LFontSizeManager::apply(QWidget* widget) const
{
    const auto it = m_bindings.constFind(widget);
    if (it == m_bindings.constEnd()) {
        return;
    }
    // The widget's own font is the base, so its family and style stay and only the pixel size and
    // weight change.
    widget->setFont(get(it->type, it->weight, widget->font()));
}

void LFontSizeManager::applyAll()
{
    for (auto it = m_bindings.constBegin(); it != m_bindings.constEnd(); ++it) {
        apply(it.key());
    }
}
