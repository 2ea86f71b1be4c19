/*
 * Reads the image pipeline's choices from group "imgset" of a device parameter file and converts
 * each stored text into the type the pipeline uses. All reads go through DeviceInfoHelper, keyed
 * by the config path the caller passes in.
 */
#include "scan/scanimagesettings.h"

#include "helper/deviceinfohelper.h"
#include "helper/inisettings.h"

namespace {
const QString kImgSet = QStringLiteral("imgset");

QString text(const QString& config, const char* key)
{
    return DeviceInfoHelper::readValue(config, kImgSet, QLatin1String(key));
}

int number(const QString& config, const char* key)
{
    return IniSettings::toInt(text(config, key));
}

// Software conversion is on for any stored value but the empty one and "1",
// which the scan run writes before every scan.
bool conversionOn(const QString& config, const char* key)
{
    const QString value = text(config, key);
    // For example, "2" turns conversion on, while "1" or an empty value leaves it off.
    return !value.isEmpty() && value != QLatin1String("1");
}
} // namespace

QString ScanImageSettings::defaultDeviceConfig()
{
    return DeviceInfoHelper::readValue(DeviceInfoHelper::getDeviceListInfoFilePath(),
                                       QStringLiteral("default"), QStringLiteral("config"));
}

ScanImageSettings::Page ScanImageSettings::readPage(const QString& config)
{
    Page page;
    const QString format = text(config, "imgFormat").toLower();
    // An empty stored format keeps the default "jpg"; any other value is lowered, so "PNG" becomes
    // "png".
    if (!format.isEmpty()) {
        page.format = format;
    }
    page.isCut = number(config, "isCut");
    return page;
}

ScanImageSettings::Area ScanImageSettings::readArea(const QString& config)
{
    Area area;
    area.isRepair = number(config, "isRepair");
    area.docType = number(config, "docType");
    area.lineart = conversionOn(config, "nIsLineart");
    area.halftone = conversionOn(config, "nIsHalftone");
    // Only exactly 1 enables the watermark. Its text and colour are read only then; otherwise they
    // keep their empty and 0 defaults.
    area.waterMark = number(config, "isWaterMark") == 1;
    if (area.waterMark) {
        area.waterMarkText = text(config, "waterMarkText");
        area.waterMarkR = number(config, "waterMarkColor_r");
        area.waterMarkG = number(config, "waterMarkColor_g");
        area.waterMarkB = number(config, "waterMarkColor_b");
    }
    return area;
}
