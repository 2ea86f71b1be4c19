#pragma once

// libv4l2emu: a USB video class document camera for the tests, put in place of
// /dev/videoN by LD_PRELOAD. It answers open, close, ioctl, mmap, munmap, poll
// and select (and lists its nodes in /dev) for the configured capture node and
// the metadata node beside it; every other file goes to the C library as it is.
//
// Environment, read when the library loads:
//   V4L2EMU_DEVICE  the capture node, /dev/videoN; its metadata node is
//                   /dev/video(N+1). Unset: nothing is emulated.
//   V4L2EMU_CARD    the product name the camera reports (cut to the 31 bytes
//                   of the card field, as the driver does)
//
// The tests steer it through the two functions below, found with
// dlsym(RTLD_DEFAULT, ...) so that the same test program tells at once when the
// preload is missing.

#ifdef __cplusplus
extern "C" {
#endif

// Faults, any mix; v4l2emu_set_faults(0) is a healthy camera plugged in.
enum V4l2EmuFault
{
    V4L2EMU_BUSY = 1 << 0,         // open() of the capture node fails with EBUSY
    V4L2EMU_IN_USE = 1 << 1,       // another program holds the camera: S_FMT, REQBUFS, STREAMON give EBUSY
    V4L2EMU_REFUSE_YUYV = 1 << 2,  // S_FMT answers YUYV with MJPG, as cameras do with a format they refuse
    V4L2EMU_NO_BANDWIDTH = 1 << 3, // STREAMON fails with ENOSPC (the USB bus cannot carry the video)
    V4L2EMU_STALL = 1 << 4,        // the video runs but no frame comes
    V4L2EMU_UNPLUGGED = 1 << 5     // the camera is gone: its nodes vanish, open handles give ENODEV
};

struct V4l2EmuState
{
    int openHandles;     // emulated nodes open now
    int mappings;        // buffers mapped now
    int streamOns;       // successful VIDIOC_STREAMON since the library loaded
    int framesSent;      // frames put in buffers since the library loaded
    int emptyPolls;      // polls of the streaming capture node that found no frame to take:
                         // its reader has handed on every frame it took before
    int streaming;       // 1 while the capture node streams
    unsigned int fourcc; // the format the camera is set to
    unsigned int width;  // and its frame size
    unsigned int height;
};

typedef void (*V4l2EmuSetFaults)(unsigned int faults);
typedef void (*V4l2EmuGetState)(struct V4l2EmuState* state);

void v4l2emu_set_faults(unsigned int faults);
void v4l2emu_get_state(struct V4l2EmuState* state);

#ifdef __cplusplus
}
#endif
