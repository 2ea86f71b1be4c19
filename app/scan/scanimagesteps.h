#pragma once

#include "imvarahelper/imvarahelper.h"
#include "scan/scanimagesettings.h"

#include <QString>
#include <QVector>

// The image library's part of the scan pipeline: finding the documents on a
// page and turning one of them into the image that is saved (cut, corners,
// enhancement, line art, halftone, watermark, in that order). A step whose
// entry point the library lacks, or that fails, leaves the image as it was.
class ScanImageSteps
{
public:
    // Whether the library offers what a page cannot be processed without.
    static bool isUsable(const ImvaraHelper& lib);

    // The whole w x h page as an area.
    static MRectR wholePage(int w, int h);
    // One detected document as an area: an angle below -45 degrees is turned
    // by 90; with an angle of exactly 0 the corners are kept inside the page.
    static MRectR detectedArea(float angle, const MPoint corners[4], int w, int h);

    // The areas to save by "isCut". When one document is asked for and none
    // is found, isCut becomes 0 and the area is the whole page; several
    // documents asked for and none found gives no area.
    static QVector<MRectR> detectAreas(ImvaraHelper& lib, MImage* page, int& isCut);

    // The image to save for one area; the caller releases it. Null when the
    // area could not be cut out.
    static MImage* processArea(ImvaraHelper& lib, MImage* page, const MRectR& area, int isCut,
                               const ScanImageSettings::Area& settings);
    // The same for an image that already is the area (the whole page, which
    // needs no cut): the steps take it over, and the image to save, which
    // the caller releases, is returned.
    static MImage* processCut(ImvaraHelper& lib, MImage* image, int isCut,
                              const ScanImageSettings::Area& settings);

private:
    ScanImageSteps() = delete;
};
