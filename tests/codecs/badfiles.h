#pragma once

// Hostile and damaged picture files, each the smallest that leads a reader into a crash, a stall or
// runaway memory, and the few large but valid ones that a reader must still take. They are made in
// code, byte by byte where a writer would refuse to make them, so each says what it is; the codec
// and image library tests use them, and the fuzz harnesses start from them.

#include <QByteArray>
#include <QList>
#include <QVector>
#include <QtEndian>

#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace BadFiles {

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le16(quint16 value)
{
    QByteArray bytes(2, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A pseudo-random byte, so that picture data does not shrink to nothing when compressed.
inline char noise(quint32 i)
{
    return char((i * 2654435761u) >> 24);
}

// ---- PNG ----------------------------------------------------------------------------------------

inline QByteArray pngSignature()
{
    return QByteArray("\x89PNG\r\n\x1A\n", 8);
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    const uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    return be32(quint32(data.size())) + body + be32(quint32(crc));
}

inline QByteArray pngHeader(quint32 width, quint32 height, int colourType, int bitDepth = 8)
{
    return pngChunk("IHDR",
                    be32(width) + be32(height) + char(bitDepth) + char(colourType) + '\0' + '\0' + '\0');
}

// The deflated image data of height rows, each a filter byte of 0 and the bytes rowOf gives; deflated
// row by row, so a picture of hundreds of megabytes costs only its compressed size.
inline QByteArray deflatedRows(quint32 height, const std::function<QByteArray(quint32)>& rowOf)
{
    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray out;
    std::vector<Bytef> buffer(1 << 16);
    auto pump = [&](int flush) {
        do {
            stream.next_out = buffer.data();
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(reinterpret_cast<const char*>(buffer.data()), int(buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    for (quint32 y = 0; y < height; ++y) {
        const QByteArray row = '\0' + rowOf(y);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = uInt(row.size());
        pump(Z_NO_FLUSH);
    }
    pump(Z_FINISH);
    deflateEnd(&stream);
    return out;
}

inline QByteArray png(quint32 width, quint32 height, int colourType,
                      const std::function<QByteArray(quint32)>& rowOf)
{
    return pngSignature() + pngHeader(width, height, colourType) +
           pngChunk("IDAT", deflatedRows(height, rowOf)) + pngChunk("IEND", QByteArray());
}

inline int pngChannels(int colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// A 64 x 64 picture of noise whose header is whole and whose image data stops half way.
inline QByteArray truncatedPng(int colourType)
{
    const int rowBytes = 64 * pngChannels(colourType);
    const QByteArray whole = png(64, 64, colourType, [&](quint32 y) {
        QByteArray row(rowBytes, 0);
        for (int x = 0; x < rowBytes; ++x) {
            row[x] = noise(y * quint32(rowBytes) + quint32(x));
        }
        return row;
    });
    const int imageData = whole.indexOf("IDAT") + 4;
    return whole.left(imageData + (whole.size() - imageData) / 2);
}

// 63 bytes: a header and then a chunk of the given type that claims about 2 GB.
inline QByteArray pngWithHugeChunk(const char* type)
{
    const QByteArray start = pngSignature() + pngHeader(16, 16, 2) + be32(0x7FFFFF00u) + QByteArray(type, 4);
    return start + QByteArray("keyword\0aaaaaaaaaaaaaa", 22);
}

// A valid RGBA PNG of 8192 x 8192 pixels, 261 KB: transparent but for an opaque red square of 16
// pixels in its top left corner.
inline QByteArray largeRgbaPng()
{
    const QByteArray clear(8192 * 4, 0);
    QByteArray top = clear;
    for (int x = 0; x < 16; ++x) {
        top[x * 4] = char(255);
        top[x * 4 + 3] = char(255);
    }
    return png(8192, 8192, 6, [&](quint32 y) { return y < 16 ? top : clear; });
}

// A valid grey PNG of side x side black pixels.
inline QByteArray largeGreyPng(quint32 side)
{
    const QByteArray row(int(side), 0);
    return png(side, side, 0, [&](quint32) { return row; });
}

// ---- TIFF ---------------------------------------------------------------------------------------

// A little-endian uncompressed TIFF of 8-bit samples (1 grey, 3 RGB, 4 RGB and an unassociated alpha),
// in one strip, or in square tiles when tileSide > 0. sampleOf gives each sample; dataKept below 1
// cuts the pixel data (never the header) to that share.
inline QByteArray tiff(int width, int height, int samples, int tileSide,
                       const std::function<uchar(int x, int y, int s)>& sampleOf, double dataKept = 1.0)
{
    const bool tiled = tileSide > 0;
    const int across = tiled ? (width + tileSide - 1) / tileSide : 1;
    const int down = tiled ? (height + tileSide - 1) / tileSide : 1;
    const int pieceWidth = tiled ? tileSide : width;
    const int pieceHeight = tiled ? tileSide : height;
    const int pieceBytes = pieceWidth * pieceHeight * samples;
    const int pieces = across * down;

    struct Entry
    {
        quint16 tag;
        quint16 type; // 3 SHORT, 4 LONG
        quint32 count;
        quint32 value;
    };
    QVector<Entry> entries;
    const bool alpha = samples == 2 || samples == 4;
    const int entryCount = (tiled ? 11 : 10) + (alpha ? 1 : 0);
    const quint32 ifdSize = 2 + quint32(entryCount) * 12 + 4;
    const quint32 extraAt = 8 + ifdSize;
    QByteArray extra;
    auto addArray = [&](const QByteArray& bytes) {
        const quint32 at = extraAt + quint32(extra.size());
        extra += bytes;
        return at;
    };
    QByteArray bits;
    for (int s = 0; s < samples; ++s) {
        bits += le16(8);
    }
    // Up to two shorts fit in the entry itself.
    const quint32 bitsValue = samples <= 2 ? (samples == 1 ? 8u : 8u | (8u << 16)) : addArray(bits);
    QByteArray offsets;
    QByteArray counts;
    const quint32 dataAt = extraAt + quint32(extra.size()) + quint32(pieces > 1 ? pieces * 8 : 0);
    for (int i = 0; i < pieces; ++i) {
        offsets += le32(dataAt + quint32(i * pieceBytes));
        counts += le32(quint32(pieceBytes));
    }
    const quint32 offsetsValue = pieces > 1 ? addArray(offsets) : dataAt;
    const quint32 countsValue = pieces > 1 ? addArray(counts) : quint32(pieceBytes);
    const quint16 photometric = samples >= 3 ? 2 : 1;
    entries << Entry{256, 4, 1, quint32(width)} << Entry{257, 4, 1, quint32(height)}
            << Entry{258, 3, quint32(samples), bitsValue} << Entry{259, 3, 1, 1}
            << Entry{262, 3, 1, photometric};
    if (!tiled) {
        entries << Entry{273, 4, 1, offsetsValue};
    }
    entries << Entry{277, 3, 1, quint32(samples)};
    if (!tiled) {
        entries << Entry{278, 4, 1, quint32(height)} << Entry{279, 4, 1, countsValue};
    }
    entries << Entry{284, 3, 1, 1};
    if (tiled) {
        entries << Entry{322, 4, 1, quint32(tileSide)} << Entry{323, 4, 1, quint32(tileSide)}
                << Entry{324, 4, quint32(pieces), offsetsValue}
                << Entry{325, 4, quint32(pieces), countsValue};
    }
    if (alpha) {
        entries << Entry{338, 3, 1, 2};
    }
    Q_ASSERT(entries.size() == entryCount);

    QByteArray file = QByteArray("II*\0", 4) + le32(8) + le16(quint16(entries.size()));
    for (const Entry& e : entries) {
        file += le16(e.tag) + le16(e.type) + le32(e.count) + le32(e.value);
    }
    file += le32(0) + extra;
    QByteArray data;
    for (int ty = 0; ty < down; ++ty) {
        for (int tx = 0; tx < across; ++tx) {
            for (int y = 0; y < pieceHeight; ++y) {
                for (int x = 0; x < pieceWidth; ++x) {
                    const int px = tx * pieceWidth + x;
                    const int py = ty * pieceHeight + y;
                    for (int s = 0; s < samples; ++s) {
                        data += char(px < width && py < height ? sampleOf(px, py, s) : 0);
                    }
                }
            }
        }
    }
    return file + data.left(int(data.size() * dataKept));
}

// The same TIFF, its header claiming another size; the first two entries are the width and height.
inline QByteArray withTiffSize(QByteArray tiff, quint32 width, quint32 height)
{
    tiff.replace(8 + 2 + 8, 4, le32(width));
    tiff.replace(8 + 2 + 12 + 8, 4, le32(height));
    return tiff;
}

// A little-endian TIFF of 8-bit samples (1 grey or 3 RGB) in Deflate-compressed strips of
// rowsPerStrip rows, every row being rowOf(y). With shared, all strips point at the first one's data:
// a few kilobytes standing for the whole picture. A statedBytes above 0 is every strip's byte count in
// place of its real one.
inline QByteArray deflatedTiff(quint32 width, quint32 height, int samples, quint32 rowsPerStrip,
                               const std::function<QByteArray(quint32 y)>& rowOf, bool shared = false,
                               quint32 statedBytes = 0)
{
    const quint32 strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    QVector<QByteArray> data;
    for (quint32 s = 0; s < (shared ? 1 : strips); ++s) {
        QByteArray raw;
        for (quint32 y = s * rowsPerStrip; y < qMin(height, (s + 1) * rowsPerStrip); ++y) {
            raw += rowOf(y);
        }
        // qCompress puts the length before a zlib stream, which is what the strip holds.
        data << qCompress(raw).mid(4);
    }
    const quint16 entries = 10;
    const quint32 arraysAt = 8 + 2 + entries * 12u + 4;
    const quint32 bitsAt = arraysAt;
    const quint32 offsetsAt = bitsAt + 6;
    const quint32 countsAt = offsetsAt + strips * 4;
    const quint32 firstDataAt = countsAt + strips * 4;
    quint32 dataAt = firstDataAt;
    QByteArray offsets;
    QByteArray counts;
    for (quint32 s = 0; s < strips; ++s) {
        const QByteArray& strip = data[shared ? 0 : int(s)];
        offsets += le32(dataAt);
        counts += le32(statedBytes > 0 ? statedBytes : quint32(strip.size()));
        if (!shared) {
            dataAt += quint32(strip.size());
        }
    }
    auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        return le16(tag) + le16(type) + le32(count) + le32(value);
    };
    QByteArray file = QByteArray("II*\0", 4) + le32(8) + le16(entries);
    file += entry(256, 4, 1, width) + entry(257, 4, 1, height) +
            entry(258, 3, quint32(samples), samples == 1 ? 8 : bitsAt) + entry(259, 3, 1, 8) +
            entry(262, 3, 1, samples == 3 ? 2 : 1) +
            entry(273, 4, strips, strips == 1 ? firstDataAt : offsetsAt) +
            entry(277, 3, 1, quint32(samples)) + entry(278, 4, 1, rowsPerStrip) +
            entry(279, 4, strips,
                  strips == 1 ? (statedBytes > 0 ? statedBytes : quint32(data[0].size())) : countsAt) +
            entry(284, 3, 1, 1);
    file += le32(0) + le16(8) + le16(8) + le16(8) + offsets + counts;
    for (const QByteArray& strip : data) {
        file += strip;
    }
    return file;
}

// ---- BMP ----------------------------------------------------------------------------------------

// 1,080 bytes: an 8-bit run-length coded BMP that claims width x height pixels and whose data ends
// at once.
inline QByteArray rle8Bmp(qint32 width, qint32 height)
{
    QByteArray palette;
    for (int i = 0; i < 256; ++i) {
        palette += char(i) + QByteArray(1, char(i)) + char(i) + '\0';
    }
    const QByteArray data = QByteArray::fromHex("0001"); // end of bitmap
    const quint32 dataAt = 14 + 40 + quint32(palette.size());
    QByteArray file = QByteArray("BM") + le32(dataAt + quint32(data.size())) + le32(0) + le32(dataAt);
    file += le32(40) + le32(quint32(width)) + le32(quint32(height)) + le16(1) + le16(8) + le32(1) +
            le32(quint32(data.size())) + le32(2835) + le32(2835) + le32(256) + le32(0);
    return file + palette + data;
}

// 118 bytes: a 24-bit BMP that claims width x height pixels over 64 bytes of pixel data.
inline QByteArray claimBmp24(qint32 width, qint32 height)
{
    const QByteArray data(64, char(0x80));
    const quint32 dataAt = 14 + 40;
    QByteArray file = QByteArray("BM") + le32(dataAt + quint32(data.size())) + le32(0) + le32(dataAt);
    file += le32(40) + le32(quint32(width)) + le32(quint32(height)) + le16(1) + le16(24) + le32(0) +
            le32(quint32(data.size())) + le32(2835) + le32(2835) + le32(0) + le32(0);
    return file + data;
}

// ---- PDF ----------------------------------------------------------------------------------------

// A PDF of one page, made by hand: the page box, the content stream and the page's resources (a
// dictionary's inside, naming objects from 5 on), then those objects' bodies in order, and what the
// content stream's dictionary holds besides its length (a filter).
inline QByteArray handMadePdf(const QByteArray& mediaBox, const QByteArray& content,
                              const QByteArray& resources = {}, const QList<QByteArray>& more = {},
                              const QByteArray& contentEntries = {})
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox +
                                  "] /Contents 4 0 R /Resources << " + resources + " >> >>",
                              "<< /Length " + QByteArray::number(content.size()) + contentEntries +
                                  " >>\nstream\n" + content + "\nendstream"};
    objects += more;
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A PDF whose page of 200 x 200 pt is one image /Im1 (object 5): a JPEG stated to be width x height
// pixels (numbers, or references to objects from 6 on, which others gives), with more entries in
// its dictionary.
inline QByteArray jpegImagePdf(const QByteArray& width, const QByteArray& height, const QByteArray& jpeg,
                               const QByteArray& entries = {}, const QList<QByteArray>& others = {})
{
    return handMadePdf("0 0 200 200", "q 200 0 0 200 0 0 cm /Im1 Do Q", "/XObject << /Im1 5 0 R >>",
                       QList<QByteArray>{"<< /Type /XObject /Subtype /Image /Width " + width + " /Height " +
                                         height + " /ColorSpace /DeviceRGB /BitsPerComponent 8 " + entries +
                                         " /Filter /DCTDecode /Length " + QByteArray::number(jpeg.size()) +
                                         " >>\nstream\n" + jpeg + "\nendstream"} +
                           others);
}

// ---- JPEG ---------------------------------------------------------------------------------------

// A small JPEG written with libjpeg: a colour (or grey) ramp, baseline or progressive.
inline QByteArray jpeg(int width, int height, int components, bool progressive = false)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * size_t(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        for (size_t i = 0; i < row.size(); ++i) {
            row[i] =
                static_cast<unsigned char>((i + cinfo.next_scanline * 3) * 255 / (row.size() + height * 3));
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::free(data);
    return bytes;
}

// Where the first marker FF xx of the given kind starts, or -1; a start-of-frame is any of C0, C1, C2.
inline int markerAt(const QByteArray& jpeg, uchar marker)
{
    for (int i = 2; i + 1 < jpeg.size(); ++i) {
        const uchar next = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF &&
            (next == marker || (marker == 0xC0 && (next == 0xC1 || next == 0xC2)))) {
            return i;
        }
    }
    return -1;
}

// The same JPEG with its frame header claiming another sample precision and size.
inline QByteArray withFrame(QByteArray jpeg, int precision, quint16 width, quint16 height)
{
    const int sof = markerAt(jpeg, 0xC0);
    jpeg[sof + 4] = char(precision);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// The same JPEG with a second frame header, claiming another sample precision and size, put before
// its own.
inline QByteArray withFrameBefore(const QByteArray& jpeg, int precision, quint16 width, quint16 height)
{
    const int sof = markerAt(jpeg, 0xC0);
    const int length = (uchar(jpeg[sof + 2]) << 8) | uchar(jpeg[sof + 3]);
    const QByteArray other = withFrame(jpeg, precision, width, height).mid(sof, 2 + length);
    return jpeg.left(sof) + other + jpeg.mid(sof);
}

// A JPEG cut right after the header of its first scan and a few bytes of its data.
inline QByteArray cutAfterScanHeader(const QByteArray& jpeg)
{
    const int sos = markerAt(jpeg, 0xDA);
    const int length = (uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]);
    return jpeg.left(sos + 2 + length + 16);
}

// About 1 KB whose header claims 16000 x 16000 pixels over the data of a 64 x 48 picture.
inline QByteArray hugeClaimJpeg(bool progressive)
{
    return withFrame(jpeg(64, 48, 3, progressive), 8, 16000, 16000);
}

} // namespace BadFiles
