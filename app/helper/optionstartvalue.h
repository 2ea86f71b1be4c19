#pragma once

#include <QString>
#include <QStringList>

// The value a scanner option starts at before the user has chosen one: the value the device has now,
// except for a resolution too coarse for a document, which starts at 300 dpi (or the offered value
// nearest to it). A device's range minimum is no choice of anyone's: on some devices it is 1 dpi.
class OptionStartValue
{
public:
    // The lowest resolution a page starts at as the device has it.
    static constexpr int kMinimumDocumentDpi = 75;
    static constexpr int kDocumentDpi = 300;

    // offer: the stored offer, its type first (1 a range "minimum,maximum,step", 2 a list of numbers,
    // 3 a list of texts); current: the device's value now. Empty when the device gave no value.
    static QString of(const QString& name, const QStringList& offer, const QString& current);

private:
    OptionStartValue() = delete;
};
