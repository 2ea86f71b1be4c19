// The OFD reader on any bytes: pages or false, never a crash, a local file read or memory beyond its
// documented bound.

#include "ofdreader.h"

#include "fuzzinput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray path = FuzzInput::asFile(data, size, "ofd");
    QVector<QImage> pages;
    ofd::Reader().readFile(QFile::decodeName(path), pages);
    return 0;
}
