/*
 * Takes one picture through the camera library and turns it into the files the job asks for. run
 * first checks that the scan folder really takes files and builds the output path, staging it in
 * "scannerTmp" when it exceeds the library's byte limit. It then records the job into IMAGEPARAM,
 * calls the library and splits the paths it reports. Next it converts each JPEG into PDF or OFD
 * when asked, and moves staged files into the scan folder. Names come from freeName, and the
 * Outcome lists the files kept, those left unconverted and those still in staging.
 */
#include "cameracapture.h"

#include "helper/noreplacefile.h"
#include "imvarahelper/imvarahelper.h"
#include "scan/scanfilesaver.h"
#include "scan/scannertmpfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <cstring>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcCapture, "paginor.scanpage.capture")

// A folder takes files when a file can really be made in it; permission
// bits alone do not say so (root, read-only mounts, ACLs).
bool canWriteInto(const QString& folder)
{
    // A missing path or a non-directory fails before any probe is made.
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    // The probe is a hidden name, and QTemporaryFile removes it again when it goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral("/.paginor-probe-XXXXXX"));
    return probe.open();
}

// The library's reply: the one path it wrote, or for a capture of several
// areas every path, each followed by ";". The folder may hold ";" itself, so
// an area's path ends only where the next one starts with the folder again.
QStringList listedPaths(const char* buffer, bool severalAreas, const QString& folder)
{
    // strnlen keeps the read within the buffer even when the library left no terminating zero.
    const QString text = QString::fromUtf8(buffer, int(strnlen(buffer, MORVIK_PATH_SIZE)));
    if (!severalAreas) {
        return text.isEmpty() ? QStringList() : QStringList{text};
    }
    // Example: folder "/a;b" and reply "/a;b/1.jpg;/a;b/2.jpg;": the separator ";/a;b/" is found
    // at 10, giving "/a;b/1.jpg"; the rest has none, so the trailing ";" ends "/a;b/2.jpg".
    const QString next = QLatin1Char(';') + folder + QLatin1Char('/');
    QStringList paths;
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf(next, start);
        if (end < 0) {
            end = text.endsWith(QLatin1Char(';')) ? text.size() - 1 : text.size();
        }
        // Empty pieces between separators are skipped.
        if (end > start) {
            paths << text.mid(start, end - start);
        }
        // Skips the ";" so the next path starts at its folder.
        start = end + 1;
    }
    return paths;
}

// The document of one JPEG beside it, under the JPEG's name up to its first
// "." and the first free counter; the JPEG goes only once the document is in
// place, so a failed conversion still leaves the picture.
QString convert(CameraCapture::Conversion conversion, ImvaraHelper* lib, const QString& jpeg)
{
    const QFileInfo info(jpeg);
    const QString folder = info.absolutePath();
    // Cut at the first ".", so "page.a.jpg" yields "page".
    const QString name = info.fileName().section(QLatin1Char('.'), 0, 0);
    const QString suffix =
        conversion == CameraCapture::Conversion::Pdf ? QStringLiteral("pdf") : QStringLiteral("ofd");
    const QString hidden = NoReplaceFile::reserveHiddenName(folder, name, suffix);
    if (hidden.isEmpty()) {
        return QString();
    }
    // lib is null when the image library did not load; it is passed on as it is.
    const bool written = conversion == CameraCapture::Conversion::Pdf
                             ? ScanFileSaver::savePdf(lib, jpeg, hidden)
                             : ScanFileSaver::saveOfd(jpeg, hidden);
    if (!written) {
        QFile::remove(hidden);
        return QString();
    }
    const QString published =
        NoReplaceFile::publish(hidden, [&] { return CameraCapture::freeName(folder, name, suffix); });
    // On failure the JPEG is left untouched, so the picture survives.
    if (published.isEmpty()) {
        QFile::remove(hidden);
        return QString();
    }
    // A JPEG that cannot be removed still counts as converted; the document is returned.
    if (!QFile::remove(jpeg)) {
        qCWarning(lcCapture) << "the converted picture stays beside its document:" << jpeg;
    }
    return published;
}

// A file of this capture from "scannerTmp" into the scan folder under its own
// name, or the next free counter; empty when it stays where it is.
QString moveIntoScanFolder(const QString& path, const QString& scanFolder)
{
    // Unlike convert, this keeps the name up to the last ".": "a.b.jpg" gives name "a.b" and
    // suffix "jpg".
    const QFileInfo info(path);
    const QString name = info.completeBaseName();
    const QString suffix = info.suffix();
    return NoReplaceFile::publish(path, [&] { return CameraCapture::freeName(scanFolder, name, suffix); });
}

} // namespace

// Only the exact lowercase strings convert; any other format, "PDF" included, is taken as written
// by the library.
CameraCapture::Conversion CameraCapture::conversionFor(const QString& format)
{
    if (format == QLatin1String("pdf")) {
        return Conversion::Pdf;
    }
    if (format == QLatin1String("ofd")) {
        return Conversion::Ofd;
    }
    return Conversion::None;
}

QString CameraCapture::librarySuffix(const QString& format)
{
    // PDF and OFD are captured as JPEG first and converted afterwards.
    return conversionFor(format) == Conversion::None ? format : QStringLiteral("jpg");
}

QString CameraCapture::freeName(const QString& folder, const QString& name, const QString& suffix)
{
    // With "scan.jpg" and "scan(1).jpg" taken, the counter rises until "scan(2).jpg" is returned.
    const QString first = folder + QLatin1Char('/') + name + QLatin1Char('.') + suffix;
    if (!NoReplaceFile::isTaken(first)) {
        return first;
    }
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1/%2(%3).%4").arg(folder, name).arg(n).arg(suffix);
        if (!NoReplaceFile::isTaken(candidate)) {
            return candidate;
        }
    }
}

QByteArray CameraCapture::waterTextOf(const Job& job)
{
    // An empty watermark text falls back to the current local time, down to milliseconds.
    const QString text =
        job.waterText.isEmpty()
            ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"))
            : job.waterText;
    return text.toUtf8();
}

IMAGEPARAM CameraCapture::record(const Job& job, char* waterText)
{
    // Value-initialised, so every field not set below is zero or false.
    IMAGEPARAM param{};
    param.nCropType = job.cropType;
    param.nRotate = job.rotate;
    param.nColorType = job.colorType;
    param.bIsWater = job.waterMark;
    param.nR = job.waterR;
    param.nG = job.waterG;
    param.nB = job.waterB;
    param.nFont = 0;
    param.szWaterContent = waterText;
    // The enhancements belong to cut documents; a whole frame gets none.
    switch (job.pageCropMode == 0 ? 0 : job.docType) {
    case 1:
        param.bIsTextEn = true;
        break;
    case 2:
        param.bColorBlance = true;
        break;
    case 3:
        param.bRedEn = true;
        break;
    case 4:
        param.bInverse = true;
        break;
    case 5:
        param.bColorDropOut = true;
        break;
    default:
        break;
    }
    param.bNoise = false;
    // Borders are filled only for cut documents whose isRepair is 0.
    param.bFillBorder = job.isRepair == 0 && job.pageCropMode != 0;
    return param;
}

CameraCapture::Outcome CameraCapture::run(const Job& job)
{
    Outcome outcome;
    // Checked before anything is captured, so a refusal leaves no file anywhere.
    if (!canWriteInto(job.scanFolder)) {
        qCWarning(lcCapture) << "the scan folder cannot be written:" << job.scanFolder;
        outcome.status = Status::FolderNotWritable;
        return outcome;
    }
    // For a PDF job the library writes stamp + ".jpg".
    const QString fileName = job.stamp + QLatin1Char('.') + librarySuffix(job.format);
    QString outputPath = job.scanFolder + QLatin1Char('/') + fileName;
    // The library's name limit counts the bytes it receives, not characters.
    bool staged = false;
    if (outputPath.toUtf8().size() > kMaxPathBytes) {
        // A staging folder that cannot be prepared is reported like an unwritable scan folder.
        if (!ScannerTmpFolder::prepare()) {
            outcome.status = Status::FolderNotWritable;
            return outcome;
        }
        outputPath = ScannerTmpFolder::path() + fileName;
        staged = true;
        if (outputPath.toUtf8().size() > kMaxPathBytes) {
            qCWarning(lcCapture) << "no capture path fits" << kMaxPathBytes << "bytes:" << outputPath;
            outcome.status = Status::PathTooLong;
            return outcome;
        }
    }

    const QByteArray path = outputPath.toUtf8();
    // Zero-filled, so the copied path is terminated; the library writes its reply into this same
    // buffer, which listedPaths reads back.
    char buffer[MORVIK_PATH_SIZE] = {};
    std::memcpy(buffer, path.constData(), size_t(path.size()));
    // Kept in a local so that param's pointer into it stays valid through the library call.
    QByteArray waterText = waterTextOf(job);
    const IMAGEPARAM param = record(job, waterText.data());
    outcome.libraryResult = Cam_CameraCaptureFile(job.camera, buffer, param);
    // Only these two results count as failure; any other result goes on to read the reply.
    if (outcome.libraryResult == MORVIK_FAILED || outcome.libraryResult == MORVIK_CAMERA_GONE) {
        qCWarning(lcCapture) << "the camera library refused the capture:" << outcome.libraryResult;
        outcome.status = outcome.libraryResult == MORVIK_FAILED ? Status::CameraFailed : Status::CameraGone;
        return outcome;
    }

    // Crop types 2 and 3 capture several areas; the folder is that of outputPath, without its
    // final "/".
    const QStringList written = listedPaths(buffer, job.cropType == 2 || job.cropType == 3,
                                            outputPath.left(outputPath.lastIndexOf(QLatin1Char('/'))));
    // Counts every reported path, including those later found missing.
    outcome.listed = written.size();
    const Conversion conversion = conversionFor(job.format);
    std::unique_ptr<ImvaraHelper> lib;
    // The image library is loaded only for PDF conversion; a load result other than 0 leaves lib
    // null.
    if (conversion == Conversion::Pdf) {
        lib = std::make_unique<ImvaraHelper>();
        if (lib->loadImage() != 0) {
            lib.reset();
        }
    }
    QStringList files;
    for (const QString& file : written) {
        // Reported paths that are not regular files are skipped and appear nowhere in the outcome.
        if (!QFileInfo(file).isFile()) {
            qCWarning(lcCapture) << "the camera library named a file that does not exist:" << file;
            continue;
        }
        if (conversion == Conversion::None) {
            files << file;
            continue;
        }
        const QString document = convert(conversion, lib.get(), file);
        if (document.isEmpty()) {
            qCWarning(lcCapture) << "the picture could not be converted and is kept:" << file;
            // A failed conversion keeps the JPEG among the files and also notes it as unconverted.
            outcome.unconverted << file;
            files << file;
        } else {
            files << document;
        }
    }

    for (const QString& file : qAsConst(files)) {
        // Without staging, the files already lie in the scan folder.
        if (!staged) {
            outcome.files << file;
            continue;
        }
        const QString moved = moveIntoScanFolder(file, job.scanFolder);
        if (moved.isEmpty()) {
            qCWarning(lcCapture) << "the capture stays in" << ScannerTmpFolder::path() << file;
            // A file that cannot be moved is still reported, by its staging path.
            outcome.leftInStaging << file;
            outcome.files << file;
        } else {
            // The unconverted entry is renamed to the moved path, so it names where the picture
            // now lies.
            const int kept = outcome.unconverted.indexOf(file);
            if (kept >= 0) {
                outcome.unconverted[kept] = moved;
            }
            outcome.files << moved;
        }
    }
    // Saved as soon as any file was kept, including ones left in staging or unconverted.
    outcome.status = outcome.files.isEmpty() ? Status::NothingSaved : Status::Saved;
    return outcome;
}
