#include "scanoptiontexts.h"

#include <QVector>

#include <utility>

QString ScanOptionTexts::label(const QString& optionName)
{
    if (optionName == QLatin1String("ScanMode")) {
        return tr("Scan Mode");
    }
    if (optionName == QLatin1String("source")) {
        return tr("Scan mode");
    }
    if (optionName == QLatin1String("mode")) {
        return tr("Color mode");
    }
    if (optionName == QLatin1String("resolution")) {
        return tr("Resolution");
    }
    if (optionName == QLatin1String("format")) {
        return tr("Video");
    }
    return optionName;
}

QString ScanOptionTexts::displayText(const QString& value)
{
    // Tried in this order, each on the text as replaced so far, so a value
    // and its translation never map to two different texts.
    const QVector<std::pair<QString, QString>> rows = {
        {QStringLiteral("ADF Back"), tr("ADF Back")},
        {QStringLiteral("ADF Duplex"), tr("ADF Duplex")},
        {QStringLiteral("ADF Front"), tr("ADF Front")},
        {QStringLiteral("ADF_DUPLEX"), tr("ADF_DUPLEX")},
        {QStringLiteral("ADF_FRONT"), tr("ADF_FRONT")},
        {QStringLiteral("FLAT_FRONT"), tr("FLAT_FRONT")},
        {QStringLiteral("Simplex"), tr("Simplex")},
        {QStringLiteral("Duplex"), tr("Duplex")},
        {QStringLiteral("Flatbed"), tr("Flatbed")},
        // SANE's name for a feeder is longer than the option column is wide.
        {QStringLiteral("Automatic Document Feeder"), tr("Feeder")},
        {QStringLiteral("Auto Detection"), tr("Auto Detection")},
        {QStringLiteral("Automatic"), tr("Automatic")},
        {QStringLiteral("Black & White"), tr("Black & White")},
        {QStringLiteral("Color"), tr("Color")},
        {QStringLiteral("Color24"), tr("Color")},
        {QStringLiteral("Gray"), tr("Gray")},
        {QStringLiteral("Gray8"), tr("Gray")},
        {QStringLiteral("Lineart"), tr("Lineart")},
    };
    QString text = value;
    for (const auto& row : rows) {
        if (text == row.first) {
            text = row.second;
        }
    }
    return text;
}
