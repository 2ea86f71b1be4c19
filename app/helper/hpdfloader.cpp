// The PDF library's functions that the PDF writer (hpdfoperation) calls, the
// library itself (libharu) loaded by its soname with the first document made:
// it stays out of the program's start, and the first call comes from the
// thread that writes the document (a scan's or capture's worker, a merge's
// thread). Without the library no document can be made: HPDF_New answers
// null, which the writer reports as it reports any document it could not make.
#include "helper/lazymodule.h"

#include <hpdf.h>

namespace {

// Every function the program calls, resolved together at the first call: the
// library serves whole or not at all.
struct Functions
{
    decltype(&HPDF_New) newDocument = nullptr;
    decltype(&HPDF_Free) free = nullptr;
    decltype(&HPDF_GetError) getError = nullptr;
    decltype(&HPDF_SetCompressionMode) setCompressionMode = nullptr;
    decltype(&HPDF_SetOpenAction) setOpenAction = nullptr;
    decltype(&HPDF_SaveToFile) saveToFile = nullptr;
    decltype(&HPDF_AddPage) addPage = nullptr;
    decltype(&HPDF_Page_SetSize) pageSetSize = nullptr;
    decltype(&HPDF_Page_SetWidth) pageSetWidth = nullptr;
    decltype(&HPDF_Page_SetHeight) pageSetHeight = nullptr;
    decltype(&HPDF_Page_GetWidth) pageGetWidth = nullptr;
    decltype(&HPDF_Page_GetHeight) pageGetHeight = nullptr;
    decltype(&HPDF_Page_CreateDestination) pageCreateDestination = nullptr;
    decltype(&HPDF_Page_DrawImage) pageDrawImage = nullptr;
    decltype(&HPDF_Page_SetRotate) pageSetRotate = nullptr;
    decltype(&HPDF_Destination_SetXYZ) destinationSetXYZ = nullptr;
    decltype(&HPDF_LoadJpegImageFromMem) loadJpegImageFromMem = nullptr;
    decltype(&HPDF_LoadRawImageFromMem) loadRawImageFromMem = nullptr;
    decltype(&HPDF_Image_GetWidth) imageGetWidth = nullptr;
    decltype(&HPDF_Image_GetHeight) imageGetHeight = nullptr;
};

template <typename F> bool resolve(LazyModule& library, F& function, const char* name)
{
    function = library.entry<F>(name);
    return function != nullptr;
}

Functions loadFunctions(bool& complete)
{
    static LazyModule library(PAGINOR_HPDF_SONAME, LazyModule::Place::System);
    Functions f;
    complete = resolve(library, f.newDocument, "HPDF_New") && resolve(library, f.free, "HPDF_Free") &&
               resolve(library, f.getError, "HPDF_GetError") &&
               resolve(library, f.setCompressionMode, "HPDF_SetCompressionMode") &&
               resolve(library, f.setOpenAction, "HPDF_SetOpenAction") &&
               resolve(library, f.saveToFile, "HPDF_SaveToFile") &&
               resolve(library, f.addPage, "HPDF_AddPage") &&
               resolve(library, f.pageSetSize, "HPDF_Page_SetSize") &&
               resolve(library, f.pageSetWidth, "HPDF_Page_SetWidth") &&
               resolve(library, f.pageSetHeight, "HPDF_Page_SetHeight") &&
               resolve(library, f.pageGetWidth, "HPDF_Page_GetWidth") &&
               resolve(library, f.pageGetHeight, "HPDF_Page_GetHeight") &&
               resolve(library, f.pageCreateDestination, "HPDF_Page_CreateDestination") &&
               resolve(library, f.pageDrawImage, "HPDF_Page_DrawImage") &&
               resolve(library, f.pageSetRotate, "HPDF_Page_SetRotate") &&
               resolve(library, f.destinationSetXYZ, "HPDF_Destination_SetXYZ") &&
               resolve(library, f.loadJpegImageFromMem, "HPDF_LoadJpegImageFromMem") &&
               resolve(library, f.loadRawImageFromMem, "HPDF_LoadRawImageFromMem") &&
               resolve(library, f.imageGetWidth, "HPDF_Image_GetWidth") &&
               resolve(library, f.imageGetHeight, "HPDF_Image_GetHeight");
    return f;
}

// Null when the library or one of its functions is missing.
const Functions* pdfLibrary()
{
    static bool complete = false;
    static const Functions functions = loadFunctions(complete);
    return complete ? &functions : nullptr;
}

// The calls on a document, page or image: there is one only when HPDF_New
// made its document, so the library is there.
const Functions& loaded()
{
    return *pdfLibrary();
}

} // namespace

HPDF_Doc HPDF_New(HPDF_Error_Handler user_error_fn, void* user_data)
{
    const Functions* library = pdfLibrary();
    return library ? library->newDocument(user_error_fn, user_data) : nullptr;
}

void HPDF_Free(HPDF_Doc pdf)
{
    if (pdf) {
        loaded().free(pdf);
    }
}

HPDF_STATUS HPDF_GetError(HPDF_Doc pdf)
{
    return pdf ? loaded().getError(pdf) : HPDF_INVALID_DOCUMENT;
}

HPDF_STATUS HPDF_SetCompressionMode(HPDF_Doc pdf, HPDF_UINT mode)
{
    return loaded().setCompressionMode(pdf, mode);
}

HPDF_STATUS HPDF_SetOpenAction(HPDF_Doc pdf, HPDF_Destination open_action)
{
    return loaded().setOpenAction(pdf, open_action);
}

HPDF_STATUS HPDF_SaveToFile(HPDF_Doc pdf, const char* file_name)
{
    return loaded().saveToFile(pdf, file_name);
}

HPDF_Page HPDF_AddPage(HPDF_Doc pdf)
{
    return loaded().addPage(pdf);
}

HPDF_STATUS HPDF_Page_SetSize(HPDF_Page page, HPDF_PageSizes size, HPDF_PageDirection direction)
{
    return loaded().pageSetSize(page, size, direction);
}

HPDF_STATUS HPDF_Page_SetWidth(HPDF_Page page, HPDF_REAL value)
{
    return loaded().pageSetWidth(page, value);
}

HPDF_STATUS HPDF_Page_SetHeight(HPDF_Page page, HPDF_REAL value)
{
    return loaded().pageSetHeight(page, value);
}

HPDF_REAL HPDF_Page_GetWidth(HPDF_Page page)
{
    return loaded().pageGetWidth(page);
}

HPDF_REAL HPDF_Page_GetHeight(HPDF_Page page)
{
    return loaded().pageGetHeight(page);
}

HPDF_Destination HPDF_Page_CreateDestination(HPDF_Page page)
{
    return loaded().pageCreateDestination(page);
}

HPDF_STATUS HPDF_Page_DrawImage(HPDF_Page page, HPDF_Image image, HPDF_REAL x, HPDF_REAL y, HPDF_REAL width,
                                HPDF_REAL height)
{
    return loaded().pageDrawImage(page, image, x, y, width, height);
}

HPDF_STATUS HPDF_Page_SetRotate(HPDF_Page page, HPDF_UINT16 angle)
{
    return loaded().pageSetRotate(page, angle);
}

HPDF_STATUS HPDF_Destination_SetXYZ(HPDF_Destination dst, HPDF_REAL left, HPDF_REAL top, HPDF_REAL zoom)
{
    return loaded().destinationSetXYZ(dst, left, top, zoom);
}

HPDF_Image HPDF_LoadJpegImageFromMem(HPDF_Doc pdf, const HPDF_BYTE* buffer, HPDF_UINT size)
{
    return loaded().loadJpegImageFromMem(pdf, buffer, size);
}

HPDF_Image HPDF_LoadRawImageFromMem(HPDF_Doc pdf, const HPDF_BYTE* buf, HPDF_UINT width, HPDF_UINT height,
                                    HPDF_ColorSpace color_space, HPDF_UINT bits_per_component)
{
    return loaded().loadRawImageFromMem(pdf, buf, width, height, color_space, bits_per_component);
}

HPDF_UINT HPDF_Image_GetWidth(HPDF_Image image)
{
    return loaded().imageGetWidth(image);
}

HPDF_UINT HPDF_Image_GetHeight(HPDF_Image image)
{
    return loaded().imageGetHeight(image);
}
