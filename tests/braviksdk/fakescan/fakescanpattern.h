#pragma once

// The pixels the fake backend sends and the tests expect: every sample tells
// its page, line, column and channel apart, so a sheared or shifted row, a
// swapped byte of a 16-bit sample or a page from the wrong sheet shows.
namespace FakeScanPattern {

constexpr unsigned char kPadding = 0xA5;

inline unsigned char sample(int page, int line, int column, int channel)
{
    return static_cast<unsigned char>(page * 7 + line * 40 + column * 3 + channel * 85);
}

// The low byte of a 16-bit sample, different from its high byte.
inline unsigned char lowByte(int page, int line, int column, int channel)
{
    return static_cast<unsigned char>(~sample(page, line, column, channel) ^ 0x0F);
}

} // namespace FakeScanPattern
