#include "imvara/jpegerrormanager.h"

#include <QtGlobal>

#include <jerror.h>

namespace imvara {

namespace {

JpegErrorManager* managerOf(j_common_ptr cinfo)
{
    return reinterpret_cast<JpegErrorManager*>(cinfo->err);
}

void outputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    qWarning("libjpeg: %s", text);
}

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(managerOf(cinfo)->jump, 1);
}

// These warnings mean that part of the picture could not be decoded and libjpeg would fill it in;
// the others (an unknown JFIF version, a stray byte before a marker) leave every pixel intact.
bool warningLosesData(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

void emitMessage(j_common_ptr cinfo, int msgLevel)
{
    if (msgLevel >= 0)
        return; // trace messages
    if (warningLosesData(cinfo->err->msg_code))
        managerOf(cinfo)->dataLost = true;
    // libjpeg may repeat a corrupt-data warning for every block; one line tells the story.
    if (cinfo->err->num_warnings++ == 0)
        (*cinfo->err->output_message)(cinfo);
}

} // namespace

jpeg_error_mgr* JpegErrorManager::install()
{
    jpeg_std_error(&pub);
    pub.error_exit = errorExit;
    pub.emit_message = emitMessage;
    pub.output_message = outputMessage;
    dataLost = false;
    return &pub;
}

} // namespace imvara
