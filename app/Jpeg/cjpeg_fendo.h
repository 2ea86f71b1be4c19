#pragma once

#include "Jpeg/jpeginfo_fendo.h"

// Raw pixel rows to a JPEG file that states its density in dots per inch, and back. Every call makes
// and destroys its own libjpeg objects, so one instance may serve one thread while another instance
// serves another.
class CJpeg_Fendo
{
public:
    // src holds height rows of width pixels, RGB (bpp 24) or grey (bpp 8), without gaps. The file is
    // written under a temporary name in its folder and renamed into place. Returns 1 when the JPEG file
    // was written, -1 when nothing was encoded or the file could not be written.
    int saveImageToJpeg(const unsigned char* src, int width, int height, int bpp, const char* filePath,
                        JPEGInfo_Fendo jpegInfo);

    // Decodes filePath into a new array (*des_buff, released by the caller with delete[]) of RGB or grey
    // rows and fills width, height and colorSpace of jpgInfo. desW > 0 asks for an output at least that
    // wide (scaled by n/8); desH is not used. Returns 0, or -1 with *des_buff untouched.
    int readBufFromJpeg(const char* filepath, unsigned char** des_buff, JPEGInfo_Fendo& jpgInfo, int desW,
                        int desH);
};
