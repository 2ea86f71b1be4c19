#pragma once

#include <QString>

// The image pipeline's choices in group "imgset" of the scanned device's
// parameter file. The page's choices are read once per page, an area's anew
// for every area, so a change made on the scan page meanwhile takes effect
// with the next area.
class ScanImageSettings
{
public:
    struct Page
    {
        QString format = QStringLiteral("jpg"); // lower case
        int isCut = 0;                          // 0 whole page, 1 one document, other: several
    };

    struct Area
    {
        int isRepair = 0; // 0 fills the corners of a cut document
        int docType = 0;  // 0 none, 1 document, 2 colour, 3 red seal, 4 inverse, 5 red dropout
        bool lineart = false;
        bool halftone = false;
        bool waterMark = false;
        QString waterMarkText;
        int waterMarkR = 0;
        int waterMarkG = 0;
        int waterMarkB = 0;
    };

    // The parameter file of the device store's default device, the one being scanned.
    static QString defaultDeviceConfig();
    static Page readPage(const QString& config);
    static Area readArea(const QString& config);

private:
    ScanImageSettings() = delete;
};
