#pragma once

#include <hpdf.h>

class PageOrientation;

class QByteArray;

// Builds a PDF document of one image per page across calls: every call adds a page, and the call with
// the save flag writes the document and ends it. One instance serves one thread at a time; errors of
// the PDF library are caught per call and per instance.
class hpdfoperation
{
public:
    hpdfoperation();
    ~hpdfoperation();
    hpdfoperation(const hpdfoperation&) = delete;
    hpdfoperation& operator=(const hpdfoperation&) = delete;

    // Adds the JPEG file as a page, its data copied unchanged. The page has the image's physical size
    // at the density the file states, else at the program's default density, and shows the image the
    // way its Exif block states: turned by the page (its /Rotate), mirrored by the matrix that places
    // the image. Returns
    //   0   the page was added (and the document saved when multipage_saveFlag is set),
    //   -2  the file holds no whole JPEG image (no frame, a frame of other than 8-bit samples or of
    //       more than 2^28 pixels, or scan data without an end): no page; the document keeps its
    //       pages, which the save flag still writes,
    //   -4  bad arguments,
    //   -6  no document could be made,
    //   -12 an unreadable file or a library error: the open document is discarded,
    //   -14 (kNotWritten) the page went in but the document could not be written (a full disk, a
    //       folder that refuses the file): the open document is discarded.
    int jpeg2pdf(const char* jpeg_file_name, const char* pdf_file_name, HPDF_PageSizes PAGE_SIZE_TYPE,
                 bool multipage, bool multipage_saveFlag);
    // As jpeg2pdf, on a JPEG file's bytes already read (name only labels the messages).
    int jpegData2pdf(const QByteArray& jpeg, const char* name, const char* pdf_file_name,
                     HPDF_PageSizes PAGE_SIZE_TYPE, bool multipage_saveFlag);

    // Adds raw 8-bit pixels (colorType 0: RGB, otherwise grey; at least 10 x 10) as a page compressed
    // without loss (Flate), of the image's physical size at xDpi by yDpi dots per inch, or at the
    // program's default density when either is not positive. Result codes as for jpeg2pdf, without -2.
    int rgb2pdf(const unsigned char* srcData, int srcDataWidth, int srcDataHeight, const char* destFile,
                int colorType, bool multipage, bool multipage_saveFlag, int xDpi = 0, int yDpi = 0);

    static constexpr int kNotWritten = -14;

    // Writes the open document and ends it: 0, -4 when it has no page (nothing is written),
    // kNotWritten when the write failed.
    int savePDF(const char* pdf_file_name);

    // Discards the open document unsaved; returns 0.
    int deletePDF();

private:
    static void errorHandler(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data);

    bool openDocument();
    bool failed() const;
    int discardAfterError();
    int skipPage(const char* fileName, bool save);
    bool addImagePage(HPDF_Image image, double widthPt, double heightPt, HPDF_PageSizes sizeType,
                      const PageOrientation& orientation);
    bool saveDocument(const char* fileName);

    HPDF_Doc pdf = nullptr;
    bool errorRaised = false;
    int pageCount = 0;
};
