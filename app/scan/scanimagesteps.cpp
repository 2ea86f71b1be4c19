/*
 * Runs the image library's steps on a scanned page. detectAreas picks the areas to save according
 * to isCut, and processArea cuts one out and hands it to processCut. processCut then applies
 * border fill, enhancement, line art, halftone and watermark in turn. Each optional step checks
 * its function pointer first and is skipped when the library lacks it. Steps that return a new
 * image go through replace, which releases the old one, so the steps hold one image at a time and
 * the caller receives that one.
 */
#include "scan/scanimagesteps.h"

#include "helper/globalhelper.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcImageSteps, "paginor.scan.imagesteps")

// Takes next as the current image when a step made one, releasing the one it replaces.
void replace(ImvaraHelper& lib, MImage*& current, MImage* next)
{
    // A null result leaves current untouched and unreleased, so a failed step costs only its own
    // effect.
    if (!next) {
        qCWarning(lcImageSteps) << "an image step gave no image; the area keeps the image it had";
        return;
    }
    lib.mcvReleaseImage1(current);
    current = next;
}

void enhance(ImvaraHelper& lib, MImage*& image, int docType)
{
    switch (docType) {
    case 1:
        // The four document steps run only together: if any one entry point is missing, none of
        // them is applied.
        if (lib.mcvBrightBalance && lib.mcvRemoveNoise && lib.mcvNoise && lib.mcvBackGroundSmooth) {
            lib.mcvBrightBalance(image, 0);
            lib.mcvRemoveNoise(image, 5, 3);
            lib.mcvNoise(image, 0);
            lib.mcvBackGroundSmooth(image, false);
        }
        break;
    case 2:
        if (lib.mcvColorBlance) {
            // Colour balance returns a new image instead of changing this one, which is why it
            // goes through replace.
            replace(lib, image, lib.mcvColorBlance(image, 100, 100, 100));
        }
        break;
    case 3:
        if (lib.mcvEnhancement3In1) {
            lib.mcvEnhancement3In1(image, 1, true);
        }
        break;
    case 4:
        if (lib.mcvInverse) {
            lib.mcvInverse(image);
        }
        break;
    case 5:
        if (lib.mcvColorDropout) {
            lib.mcvColorDropout(image, 240, 60);
        }
        break;
    default:
        break;
    }
}

void addWaterMark(ImvaraHelper& lib, MImage*& image, const ScanImageSettings::Area& settings)
{
    if (!lib.mcvWaterMark2) {
        return;
    }
    QString text = settings.waterMarkText;
    if (text.isEmpty()) {
        // An empty watermark text is replaced by the current date and time, down to milliseconds.
        text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
    }
    QByteArray utf8 = text.toUtf8();
    QByteArray font = QFile::encodeName(
        QStringLiteral("%1/%2").arg(GlobalHelper::programDir(), QStringLiteral("simhei.ttf")));
    replace(lib, image,
            lib.mcvWaterMark2(image, utf8.data(), font.data(), 0, settings.waterMarkR, settings.waterMarkG,
                              settings.waterMarkB, 0.0f, 0));
}
} // namespace

bool ScanImageSteps::isUsable(const ImvaraHelper& lib)
{
    // All five entry points must be present; replace calls mcvReleaseImage1 and processArea calls
    // mcvCutR without checking them.
    return lib.mcvCreateImageFromArray && lib.mcvGetImageData && lib.mcvReleaseImage &&
           lib.mcvReleaseImage1 && lib.mcvCutR;
}

MRectR ScanImageSteps::wholePage(int w, int h)
{
    MRectR area;
    // The corners run clockwise from the top left: for w 1200 and h 1600 they are (0,0), (1200,0),
    // (1200,1600) and (0,1600).
    area.m_pt[0] = MPoint(0, 0);
    area.m_pt[1] = MPoint(w, 0);
    area.m_pt[2] = MPoint(w, h);
    area.m_pt[3] = MPoint(0, h);
    area.m_fAngle = 0.0f;
    return area;
}

MRectR ScanImageSteps::detectedArea(float angle, const MPoint corners[4], int w, int h)
{
    MRectR area;
    if (angle < -45.0f) {
        // For example, an angle of -60 becomes 30.
        angle += 90.0f;
    }
    area.m_fAngle = angle;
    for (int i = 0; i < 4; ++i) {
        area.m_pt[i] = corners[i];
        // The upper clamp applies only at exactly 0 degrees: a corner at x 1205 on a page 1200
        // wide moves to 1200, while the corners of a rotated area are kept as found.
        if (angle == 0.0f) {
            area.m_pt[i].x = std::min(area.m_pt[i].x, w);
            area.m_pt[i].y = std::min(area.m_pt[i].y, h);
        }
    }
    return area;
}

QVector<MRectR> ScanImageSteps::detectAreas(ImvaraHelper& lib, MImage* page, int& isCut)
{
    const int w = page->width;
    const int h = page->height;
    // isCut is a reference and is set to 0 wherever no document is found, so processCut later
    // skips the border fill and enhancement meant for cut documents.
    if (isCut == 0) {
        return {wholePage(w, h)};
    }
    if (isCut == 1) {
        float angle = 0.0f;
        MPoint corners[4];
        if (lib.mcvDetectRect && lib.mcvDetectRect(page, angle, corners, MRect(0, 0, 0, 0))) {
            return {detectedArea(angle, corners, w, h)};
        }
        qCDebug(lcImageSteps) << "no document found on the page; the whole page is saved";
        isCut = 0;
        return {wholePage(w, h)};
    }
    if (!lib.mcvDetectRectMulti) {
        qCWarning(lcImageSteps) << "the image library cannot find several documents; the whole page is saved";
        isCut = 0;
        return {wholePage(w, h)};
    }
    const MRectRArray found = lib.mcvDetectRectMulti(page, MRect(0, 0, 0, 0));
    // The reported count is clamped between 0 and the array's capacity, so the loop never reads
    // past m_rectR.
    const int count = std::clamp(found.m_nCount, 0, MRECTR_ARRAY_CAPACITY);
    QVector<MRectR> areas;
    areas.reserve(count);
    for (int i = 0; i < count; ++i) {
        areas.append(found.m_rectR[i]);
    }
    qCDebug(lcImageSteps) << "documents found on the page:" << count;
    if (areas.isEmpty()) {
        // A scan never vanishes: without a document found, the page is kept as "Single area" keeps it.
        qCDebug(lcImageSteps) << "no document found on the page; the whole page is saved";
        isCut = 0;
        return {wholePage(w, h)};
    }
    return areas;
}

MImage* ScanImageSteps::processArea(ImvaraHelper& lib, MImage* page, const MRectR& area, int isCut,
                                    const ScanImageSettings::Area& settings)
{
    MImage* image = lib.mcvCutR(page, area);
    if (!image) {
        qCWarning(lcImageSteps) << "the area could not be cut out of the page";
        return nullptr;
    }
    return processCut(lib, image, isCut, settings);
}

MImage* ScanImageSteps::processCut(ImvaraHelper& lib, MImage* image, int isCut,
                                   const ScanImageSettings::Area& settings)
{
    if (isCut != 0 && settings.isRepair == 0 && lib.mcvFillBorder) {
        lib.mcvFillBorder(image, 4, -1, -1, 255, 255, 255);
    }
    // Enhancement belongs to cropping: a whole page is saved as scanned.
    enhance(lib, image, isCut == 0 ? 0 : settings.docType);
    // Line art comes before halftone, and both run when both are set.
    if (settings.lineart && lib.mcvAdaptiveThreshold) {
        replace(lib, image, lib.mcvAdaptiveThreshold(image));
    }
    if (settings.halftone && lib.mcvHalftone) {
        replace(lib, image, lib.mcvHalftone(image, 3, 0, 70, 40));
    }
    // The watermark is added last, so no later step alters it.
    if (settings.waterMark) {
        addWaterMark(lib, image, settings);
    }
    return image;
}
