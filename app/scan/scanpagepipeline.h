#pragma once

#include "imvarahelper/imvarahelper.h"
#include "pagememory.h"
#include "scan/scanimagesettings.h"

#include <QString>

#include <functional>

// One scanned page on its way to files in the scan folder: the documents on
// it are found, cut out and processed by the image library and saved in the
// chosen format, each file announced as it reaches its name. Without a
// usable image library the whole page is saved as scanned.
class ScanPagePipeline
{
public:
    struct Listener
    {
        std::function<void()> saved;                // one file reached the scan folder
        std::function<void(const QString&)> failed; // a text for the user: what was not saved and why
    };

    // pixelStore, when given, holds the pixels of a page saved without the
    // library's steps; it outlives the pipeline, so that the pages of a batch
    // reuse one buffer instead of each touching fresh memory.
    ScanPagePipeline(ImvaraHelper& lib, bool libraryLoaded, Listener listener,
                     PageMemory::Pixels* pixelStore = nullptr);
    ~ScanPagePipeline();
    ScanPagePipeline(const ScanPagePipeline&) = delete;
    ScanPagePipeline& operator=(const ScanPagePipeline&) = delete;

    // The page as the scanner library delivers it: rows of w * nBpp bytes,
    // R, G, B or grey. The buffer is read only. Returns 0, or 1 when an OFD
    // document of the page could not be made.
    int run(const unsigned char* data, int nSize, int w, int h, int nBpp, int nDPI);

    // run() in two halves, so the scanner's buffer can be given back before
    // the page is processed: take() copies the page and fixes its name and
    // settings (false when there is nothing to process), process() does the
    // rest, on any one thread.
    bool take(const unsigned char* data, int nSize, int w, int h, int nBpp, int nDPI);
    int process();

private:
    // One area's image on its way to a file: the library's image, or the
    // scanned pixels themselves when there is no library.
    struct AreaImage
    {
        MImage* image = nullptr;
        unsigned char* ownPixels = nullptr; // the library image's own buffer, turned in place
        const unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        int channels = 0;
        bool rgb = true;

        // The pixels in red, green, blue order (turned in place once).
        const unsigned char* rgbPixels();
    };

    enum class Outcome
    {
        Saved,
        Failed,
        DocumentFailed
    };

    void preparePage();
    bool needsLibrarySteps() const;
    int processWithLibrary();
    int processWithoutLibrary();
    int finishArea(int index, AreaImage& area);
    Outcome saveArea(int index, AreaImage& area);
    Outcome saveImageFile(const QString& baseName, const QString& kind, AreaImage& area);
    Outcome saveDocument(int index, AreaImage& area);
    void fail(const QString& message);
    QString folderFailureText() const;
    static bool fitsJpeg(const AreaImage& area);
    QString tooLargeText(const AreaImage& area) const;

    ImvaraHelper& m_lib;
    bool m_libraryReady;
    Listener m_listener;

    QString m_config;
    ScanImageSettings::Page m_page;
    QString m_stamp;
    QString m_scanFolder;
    // Where image files are written before they get their name: empty for
    // the scan folder itself, or "scannerTmp" for names too long.
    QString m_imageStaging;
    // The folder the page's names are formed with (the scan folder, or
    // "scannerTmp" for image files of a page whose names are too long).
    QString m_nameFolder;
    int m_dpi = 0;

    // The page taken: the library's copy, or a copy of our own when no step
    // of the library is wanted (or there is no library), in m_pixels.
    MImage* m_pageImage = nullptr;
    PageMemory::Pixels m_ownPixels;
    PageMemory::Pixels* m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerPixel = 0;
};
