#pragma once

#include <QCoreApplication>
#include <QString>

// What the option column shows for the names and values a device reports:
// known SANE and camera words in the user's language, anything else as it is.
// The parameter file always keeps the reported text itself.
class ScanOptionTexts
{
    Q_DECLARE_TR_FUNCTIONS(ScanOptionTexts)

public:
    static QString label(const QString& optionName);
    static QString displayText(const QString& value);

private:
    ScanOptionTexts() = delete;
};
