#pragma once

#include <csetjmp>
#include <cstdio>
#include <type_traits>

#include <jpeglib.h>

namespace imvara {

// libjpeg's error manager with a way back into the call that failed: a fatal error jumps to the
// caller's setjmp point instead of ending the process, and the warnings that mean pixel data was lost
// (a truncated or corrupt stream) are remembered, so that the reader stops at the first of them.
struct JpegErrorManager
{
    jpeg_error_mgr pub; // first member: libjpeg hands this address back
    jmp_buf jump;
    bool dataLost = false;

    // Fills pub and returns the pointer to store in the codec object's err field.
    jpeg_error_mgr* install();
};

static_assert(std::is_standard_layout<JpegErrorManager>::value, "libjpeg reaches the manager through pub");

} // namespace imvara
