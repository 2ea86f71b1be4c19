#pragma once

#include <morviksdk.h>

#include <QString>
#include <QStringList>

// One press of the capture button, from the camera library's processed files
// to the files the user finds in the scan folder: the output name, the road
// through "scannerTmp" for long paths, the PDF or OFD conversion of every
// picture and the move back. Runs off the GUI thread on values only.
class CameraCapture
{
public:
    enum class Conversion
    {
        None,
        Pdf,
        Ofd
    };

    enum class Status
    {
        Saved,             // at least one file is in the scan folder (or kept in "scannerTmp")
        CameraFailed,      // the library returned -1
        CameraGone,        // the library returned -2
        FolderNotWritable, // the scan folder cannot take a file
        PathTooLong,       // the output path does not fit the library's name limit
        NothingSaved       // the library reported success but no file it named exists
    };

    // What the page hands over: the camera, where to write, and the capture
    // record's inputs as the parameter file and the page give them.
    struct Job
    {
        long camera = 0;
        QString scanFolder;
        QString stamp;        // "yyyyMMddhhmmsszzz"
        QString format;       // one of the six output formats
        int cropType = 0;     // "isCut": 0 none, 1 one area, 2 or 3 several
        int pageCropMode = 0; // the page's crop mode; 0 switches the enhancements off
        int rotate = 0;
        int colorType = 0;
        bool waterMark = false;
        int waterR = 0;
        int waterG = 0;
        int waterB = 0;
        QString waterText; // empty: the time of the capture
        int docType = 0;   // 1 to 5 one enhancement, anything else none
        int isRepair = 0;  // 0 fills the empty corners of cut documents
    };

    struct Outcome
    {
        Status status = Status::NothingSaved;
        long libraryResult = 0;
        QStringList files;         // every file of this capture that exists, in order
        QStringList unconverted;   // JPEGs kept because their conversion failed
        QStringList leftInStaging; // files that could not be moved out of "scannerTmp"
        int listed = 0;            // paths the library listed
    };

    // The longest output path, in UTF-8 bytes, the capture hands to the library.
    static constexpr int kMaxPathBytes = 255;

    static Conversion conversionFor(const QString& format);
    // The suffix of the file the library writes for a format.
    static QString librarySuffix(const QString& format);
    // The first free "<folder>/<name>.<suffix>", then "<name>(1).<suffix>", ...
    static QString freeName(const QString& folder, const QString& name, const QString& suffix);

    // The library's record for a job; waterText (UTF-8) must outlive its use.
    static IMAGEPARAM record(const Job& job, char* waterText);
    // The watermark text of a job as the record carries it.
    static QByteArray waterTextOf(const Job& job);

    static Outcome run(const Job& job);

private:
    CameraCapture() = delete;
};
