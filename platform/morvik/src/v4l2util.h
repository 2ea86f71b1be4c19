#pragma once

namespace morvik {

// ioctl, repeated while a signal interrupts it.
int xioctl(int fd, unsigned long request, void* argument);

} // namespace morvik
