/*
 * Picks a scanner option's starting value. Every value passes through unchanged except a
 * resolution below 75 dpi. That one moves to the offered value nearest 300 dpi, either snapped
 * onto a range's steps or chosen from a list of numbers. Another offer type keeps the device's
 * value.
 */
#include "helper/optionstartvalue.h"

#include "helper/inisettings.h"

#include <cstdlib>
#include <limits>

namespace {

enum class OfferType
{
    Range = 1,
    Numbers = 2
};

// The resolution of a range nearest to wanted: inside it, on its steps.
int nearestInRange(const QString& range, int wanted)
{
    const QStringList parts = range.split(QLatin1Char(','));
    if (parts.size() < 2) {
        return wanted;
    }
    const int minimum = IniSettings::toInt(parts.at(0));
    const int maximum = IniSettings::toInt(parts.at(1));
    // Without a positive step, any value inside the range is taken as is.
    const int step = parts.size() > 2 ? IniSettings::toInt(parts.at(2)) : 0;
    if (maximum < minimum) {
        return wanted;
    }
    int value = qBound(minimum, wanted, maximum);
    if (step > 0) {
        // Example: range "50,600,100", wanted 300. below = 50 + 250/100*100 = 250, and the next
        // step is 350. 300-250 = 50 is not greater than 350-300 = 50, so a tie goes down to 250.
        const int below = minimum + (value - minimum) / step * step;
        value = below + step <= maximum && value - below > below + step - value ? below + step : below;
    }
    return value;
}

// The offered number nearest to wanted; the larger of two as near.
int nearestInList(const QStringList& numbers, int wanted)
{
    int best = wanted;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QString& text : numbers) {
        const int number = IniSettings::toInt(text);
        const int distance = std::abs(number - wanted);
        // Non-positive numbers are skipped, and wanted comes back when none remain. Example: list
        // 200,400, wanted 300: both lie 100 away, so 400 wins.
        if (number > 0 && (distance < bestDistance || (distance == bestDistance && number > best))) {
            best = number;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

QString OptionStartValue::of(const QString& name, const QStringList& offer, const QString& current)
{
    // Any option other than resolution, and a resolution of 75 or more, keep current; "50" goes
    // on.
    if (current.isEmpty() || name != QLatin1String("resolution") || offer.size() < 2 ||
        IniSettings::toInt(current) >= kMinimumDocumentDpi) {
        return current;
    }
    const int type = IniSettings::toInt(offer.first());
    if (type == int(OfferType::Range)) {
        return QString::number(nearestInRange(offer.at(1), kDocumentDpi));
    }
    if (type == int(OfferType::Numbers)) {
        return QString::number(nearestInList(offer.mid(1), kDocumentDpi));
    }
    return current;
}
