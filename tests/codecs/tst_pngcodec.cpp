/*
 * Tests the CPNG codec. Fixture PNGs are written with libpng from a PngSpec, built by hand through
 * BadFiles, or produced by the codec itself, then decoded with decode_png and compared field by
 * field and byte by byte. decode_png fills a pic_data whose rgba buffer the tests release with
 * std::free; on failure it must return -1 and leave rgba null. write_png_file is checked by
 * reading its output back with both the codec and QImage, and by confirming that refused writes
 * leave no file. init gives each test a fresh temporary directory, while one CPNG instance serves
 * the whole test object.
 */
#include "cpng/cpng.h"

#include "badfiles.h"
#include "workmeter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// How a fixture PNG is made with libpng itself, so every colour type and chunk can be had.
struct PngSpec
{
    // Width and height default to 0; every fixture sets them before writeSpec, which divides
    // rows.size() by height.
    int width = 0;
    int height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    // Bit depth and colour type go into IHDR as given, so the combination must be one libpng
    // accepts; otherwise writeSpec returns false through its error jump.
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS for palette images
    bool greyTransparent = false;       // tRNS for grey images
    std::vector<png_byte> rows;         // packed rows as libpng takes them
};

bool writeSpec(const QString& path, const PngSpec& spec)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; the structs are destroyed, the file is closed
    // and false is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    }
    if (!spec.paletteAlpha.empty()) {
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    }
    // Marks grey value 0 as transparent.
    if (spec.greyTransparent) {
        png_color_16 grey{};
        grey.gray = 0;
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    // Every row is taken to be the same length, rows.size() / height. For example, the palette
    // fixture's 4 bytes over 2 rows give 2 bytes per row.
    const size_t rowBytes = spec.rows.size() / size_t(spec.height);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < spec.height; ++y) {
        pointers.push_back(const_cast<png_bytep>(spec.rows.data() + rowBytes * size_t(y)));
    }
    // png_write_image handles interlacing itself, so rows are passed in plain order even for
    // Adam7.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose's result counts too, so a failed final flush is reported as failure.
    return std::fclose(file) == 0;
}

// Four pixels in a 2 x 2 palette image: red, green, blue, white.
PngSpec paletteSpec(bool transparency)
{
    // 8-bit indices, one byte per pixel: rows 0 1 and 2 3 pick the four palette entries in order.
    PngSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.colorType = PNG_COLOR_TYPE_PALETTE;
    spec.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    if (transparency) {
        // Alphas for indices 0 to 3 in order; the last entry stays opaque.
        spec.paletteAlpha = {10, 20, 30, 255};
    }
    spec.rows = {0, 1, 2, 3};
    return spec;
}

} // namespace

// Registers PngSpec with the meta-type system so QTest data columns can hold it. The macro must be
// used outside any namespace, which is why the anonymous namespace is closed around it.
Q_DECLARE_METATYPE(PngSpec)

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure, QVERIFY returns only from this helper; the test records the failure but carries on
// with whatever file exists.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Copies width x height x bytesPerPixel bytes, so the decoded buffer can be freed afterwards;
// bytesPerPixel must match the decoded layout.
QByteArray pixelsOf(const pic_data& data, int bytesPerPixel)
{
    return QByteArray(reinterpret_cast<const char*>(data.rgba), data.width * data.height * bytesPerPixel);
}

} // namespace

class TestPngCodec : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
    }

    void decode_data();
    void decode();
    void decodeRefuses_data();
    void decodeRefuses();
    void roundTrip_data();
    void roundTrip();
    void writeRefuses_data();
    void writeRefuses();
    void hugeChunkFailsFast_data();
    void hugeChunkFailsFast();
    void ancillaryChunksAreSkipped();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir;
    // One codec shared by every test in this object.
    CPNG codec;
};

void TestPngCodec::decode_data()
{
    // colorType and alphaFlag are the expected pic_data fields, in libpng's numbering: 0 grey, 2
    // RGB, 4 grey with alpha, 6 RGBA.
    QTest::addColumn<PngSpec>("spec");
    QTest::addColumn<int>("colorType");
    QTest::addColumn<int>("alphaFlag");
    QTest::addColumn<QByteArray>("pixels");

    QTest::newRow("palette becomes RGB")
        << paletteSpec(false) << 2 << 0 << QByteArray::fromHex("ff000000ff000000ffffffff");
    // With tRNS every pixel carries alpha, and comes out as alpha, blue, green, red.
    QTest::newRow("palette with tRNS becomes RGBA")
        << paletteSpec(true) << 6 << 1 << QByteArray::fromHex("0a0000ff1400ff001eff0000ffffffff");

    // One row of two pixels.
    auto twoPixels = [](int colorType, std::vector<png_byte> rows, int bitDepth = 8) {
        PngSpec spec;
        spec.width = 2;
        spec.height = 1;
        spec.colorType = colorType;
        spec.bitDepth = bitDepth;
        spec.rows = std::move(rows);
        return spec;
    };
    QTest::newRow("RGBA in alpha, blue, green, red order")
        << twoPixels(PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 4, 5, 6, 7, 8}) << 6 << 1
        << QByteArray::fromHex("0403020108070605");
    // Grey with alpha, as image tools write it, comes out as alpha, grey; a transparent grey of tRNS
    // makes that pixel's alpha 0 and every other one's 255.
    QTest::newRow("grey with alpha in alpha, grey order")
        << twoPixels(PNG_COLOR_TYPE_GRAY_ALPHA, {1, 2, 3, 4}) << 4 << 1 << QByteArray::fromHex("02010403");
    // Each 16-bit sample becomes one 8-bit sample, so two pixels of grey and alpha come out as
    // four bytes.
    QTest::newRow("16-bit grey with alpha becomes 8-bit")
        << twoPixels(PNG_COLOR_TYPE_GRAY_ALPHA, {0x12, 0x34, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x01}, 16) << 4
        << 1 << QByteArray::fromHex("ff120080");
    PngSpec greyTrns = twoPixels(PNG_COLOR_TYPE_GRAY, {0, 9});
    greyTrns.greyTransparent = true;
    QTest::newRow("grey with tRNS becomes grey with alpha")
        << greyTrns << 4 << 1 << QByteArray::fromHex("0000ff09");

    PngSpec mono;
    mono.width = 10;
    mono.height = 1;
    mono.colorType = PNG_COLOR_TYPE_GRAY;
    mono.bitDepth = 1;
    mono.rows = {0xA5, 0xC0}; // 1010 0101 11
    // A set bit becomes 255 and a clear bit 0; only the first 10 bits form pixels, and the rest of
    // the second byte is row padding.
    QTest::newRow("1-bit becomes 8-bit grey")
        << mono << 0 << 0 << QByteArray::fromHex("ff00ff0000ff00ffffff");

    PngSpec sixteen;
    sixteen.width = 2;
    sixteen.height = 1;
    // The colour type stays the default RGB, so 2 pixels x 3 samples x 2 bytes = 12 bytes.
    sixteen.bitDepth = 16;
    sixteen.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00};
    QTest::newRow("16-bit RGB becomes 8-bit") << sixteen << 2 << 0 << QByteArray::fromHex("12569aff0080");

    PngSpec interlaced;
    // 9 x 9 goes past one 8 x 8 Adam7 block, so the first pass holds pixels at 0 and 8 in each
    // direction. The expected output is the input rows, so decoding must fully de-interlace.
    interlaced.width = 9;
    interlaced.height = 9;
    interlaced.interlaced = true;
    for (int i = 0; i < 9 * 9 * 3; ++i) {
        // i * 7 wraps modulo 256 in png_byte, giving neighbouring bytes distinct values.
        interlaced.rows.push_back(png_byte(i * 7));
    }
    QTest::newRow("interlaced RGB") << interlaced << 2 << 0
                                    << QByteArray(reinterpret_cast<const char*>(interlaced.rows.data()),
                                                  9 * 9 * 3);
}

void TestPngCodec::decode()
{
    QFETCH(PngSpec, spec);
    QFETCH(int, colorType);
    QFETCH(int, alphaFlag);
    QFETCH(QByteArray, pixels);
    const QString file = path(QStringLiteral("in.png"));
    QVERIFY(writeSpec(file, spec));
    pic_data data;
    QCOMPARE(codec.decode_png(QFile::encodeName(file).constData(), &data), 0);
    QCOMPARE(data.width, spec.width);
    QCOMPARE(data.height, spec.height);
    // Every decoded image has 8 bits per sample, whatever the source depth.
    QCOMPARE(data.bit_depth, 8);
    QCOMPARE(data.color_type, colorType);
    QCOMPARE(data.alpha_flag, alphaFlag);
    // Bytes per pixel come from the expected data; for example, 12 bytes over 4 palette pixels
    // give 3.
    QCOMPARE(pixelsOf(data, pixels.size() / (spec.width * spec.height)).toHex(), pixels.toHex());
    std::free(data.rgba);
}

void TestPngCodec::decodeRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file named .png") << "text";
    QTest::newRow("shorter than a signature") << "short";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("truncated image data") << "truncated";
    QTest::newRow("damaged header checksum") << "crc";
    QTest::newRow("header asks for 2^32 pixels") << "huge";
}

void TestPngCodec::decodeRefuses()
{
    QFETCH(QString, kind);
    const QString file = path(QStringLiteral("bad.png"));
    PngSpec big;
    big.width = 300;
    big.height = 300;
    // The top byte of the 32-bit product varies widely, so the data compresses poorly and halving
    // the file lands inside the image data.
    for (int i = 0; i < 300 * 300 * 3; ++i) {
        big.rows.push_back(png_byte((i * 2654435761u) >> 24)); // noise, so the data does not shrink much
    }
    if (kind == "text") {
        writeBytes(file, "just some text, not an image\n");
    } else if (kind == "short") {
        // Four bytes, half the length of the eight-byte PNG signature.
        writeBytes(file, QByteArray::fromHex("89504e47"));
    } else if (kind == "truncated" || kind == "crc" || kind == "huge") {
        QVERIFY(writeSpec(file, big));
        QByteArray bytes = fileBytes(file);
        if (kind == "truncated") {
            bytes = bytes.left(bytes.size() / 2);
        } else if (kind == "crc") {
            // Byte 20 is the first byte of the height field, after 8 signature bytes, 4 length
            // bytes, 4 type bytes and 4 width bytes; flipping one bit there breaks the header's
            // CRC.
            bytes[20] = char(bytes[20] ^ 0x01); // a bit of the IHDR height
        } else {
            // 65536 x 65536 with a matching checksum, so libpng accepts the header itself.
            bytes.replace(16, 8, QByteArray::fromHex("0001000000010000"));
            // The CRC covers the chunk type and its 13 data bytes, file bytes 12 to 28, and is
            // stored big-endian at bytes 29 to 32. The value's hex, zero-padded to 8 digits, gives
            // those 4 bytes.
            const quint32 crc =
                quint32(::crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 17));
            bytes.replace(29, 4, QByteArray::fromHex(QByteArray::number(crc, 16).rightJustified(8, '0')));
        }
        writeBytes(file, bytes);
    }
    pic_data data;
    // Every kind must fail with -1 and leave no pixel buffer.
    QCOMPARE(codec.decode_png(QFile::encodeName(file).constData(), &data), -1);
    QVERIFY(!data.rgba);
}

void TestPngCodec::roundTrip_data()
{
    QTest::addColumn<int>("colorType");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("readColorType");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<int>("xDpi");
    QTest::addColumn<int>("yDpi");
    QTest::addColumn<int>("readXDpi"); // as the file states it, read back by the codec and by Qt
    QTest::addColumn<int>("readYDpi");
    const QByteArray rgb = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f101112");
    QTest::newRow("RGB 3 x 2") << 2 << rgb << 2 << rgb << 300 << 300 << 300 << 300;
    // Colour type 3 takes BGR input and writes RGB, so each pixel's first and third bytes trade
    // places and the file reads back as type 2.
    QTest::newRow("BGR 3 x 2 swaps first and third")
        << 3 << rgb << 2 << QByteArray::fromHex("0302010605040908070c0b0a0f0e0d121110") << 200 << 200 << 200
        << 200;
    QTest::newRow("grey 3 x 2") << 0 << QByteArray::fromHex("00337fccff10") << 0
                                << QByteArray::fromHex("00337fccff10") << 600 << 150 << 600 << 150;
    // 0 and 0 write no density, and the QImage check below is skipped.
    QTest::newRow("no density") << 2 << rgb << 2 << rgb << 0 << 0 << 0 << 0;
}

void TestPngCodec::roundTrip()
{
    QFETCH(int, colorType);
    QFETCH(QByteArray, source);
    QFETCH(int, readColorType);
    QFETCH(QByteArray, read);
    QFETCH(int, xDpi);
    QFETCH(int, yDpi);
    QFETCH(int, readXDpi);
    QFETCH(int, readYDpi);
    pic_data out;
    out.width = 3;
    out.height = 2;
    out.bit_depth = 8;
    out.color_type = colorType;
    out.xDpi = xDpi;
    out.yDpi = yDpi;
    // The writer reads from the test's own buffer; source is a fetched copy, so its data() is
    // writable.
    out.rgba = reinterpret_cast<unsigned char*>(source.data());
    const QString file = path(QStringLiteral("out.png"));
    QCOMPARE(codec.write_png_file(QFile::encodeName(file).constData(), &out), 0);
    // Only out.png may exist, so the write must leave no temporary or extra file.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.png"});

    pic_data in;
    QCOMPARE(codec.decode_png(QFile::encodeName(file).constData(), &in), 0);
    QCOMPARE(in.width, 3);
    QCOMPARE(in.height, 2);
    QCOMPARE(in.color_type, readColorType);
    // The image has 6 pixels, so bytes per pixel = read.size() / 6: 3 for RGB, 1 for grey.
    QCOMPARE(pixelsOf(in, read.size() / 6).toHex(), read.toHex());
    QCOMPARE(in.xDpi, readXDpi);
    QCOMPARE(in.yDpi, readYDpi);
    std::free(in.rgba);
    if (readXDpi > 0) {
        const QImage image(file);
        // QImage reports dots per metre, the unit PNG stores. 300 dpi is 11811 per metre, and
        // 11811 x 0.0254 = 299.9994, which rounds back to 300.
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), readXDpi);
        QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), readYDpi);
    }
}

void TestPngCodec::writeRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("alphaFlag");
    QTest::addColumn<int>("colorType");
    QTest::newRow("missing folder") << "no/such/dir/x.png" << 0 << 2;
    QTest::newRow("alpha") << "x.png" << 1 << 6;
    QTest::newRow("unknown colour type") << "x.png" << 0 << 4;
}

void TestPngCodec::writeRefuses()
{
    QFETCH(QString, name);
    QFETCH(int, alphaFlag);
    QFETCH(int, colorType);
    // 64 bytes cover 4 x 4 pixels at up to 4 bytes each.
    QByteArray pixels(64, '\x40');
    pic_data out;
    out.width = 4;
    out.height = 4;
    out.bit_depth = 8;
    out.alpha_flag = alphaFlag;
    out.color_type = colorType;
    out.rgba = reinterpret_cast<unsigned char*>(pixels.data());
    QCOMPARE(codec.write_png_file(QFile::encodeName(path(name)).constData(), &out), -1);
    // A refused write, whatever the reason, leaves no file at all, not even an empty one.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestPngCodec::hugeChunkFailsFast_data()
{
    QTest::addColumn<QByteArray>("file");
    // 63 bytes whose chunk claims about 2 GB, which libpng allocated and cleared (5 to 15 s, 1.4 to
    // 2.2 GB) before finding the file ends.
    for (const char* type : {"iTXt", "tEXt", "zTXt", "iCCP", "sPLT", "eXIf"}) {
        // BadFiles builds each file for the chunk type named in its row.
        QTest::newRow(type) << BadFiles::pngWithHugeChunk(type);
    }
}

void TestPngCodec::hugeChunkFailsFast()
{
    QFETCH(QByteArray, file);
    QCOMPARE(file.size(), 63);
    const QString name = path(QStringLiteral("chunk.png"));
    writeBytes(name, file);
    pic_data data;
    int result = 0;
    // WorkMeter measures the decode call alone. The cost is logged even when the test passes, so
    // the figures appear in every run's output.
    const WorkMeter::Cost cost =
        WorkMeter::measure([&] { result = codec.decode_png(QFile::encodeName(name).constData(), &data); });
    qInfo("%s", WorkMeter::describe(cost).constData());
    QCOMPARE(result, -1);
    QVERIFY(!data.rgba);
    // The decode must stay within the limits given to WorkMeter::within, not merely fail.
    QVERIFY2(WorkMeter::within(cost, 2000, 50), WorkMeter::describe(cost).constData());
}

void TestPngCodec::ancillaryChunksAreSkipped()
{
    // Texts, a colour profile and Exif data go unread; the pixels are as they were.
    const QByteArray plain = BadFiles::png(3, 2, 2, [](quint32 y) {
        return y == 0 ? QByteArray::fromHex("ff000000ff000000ff") : QByteArray::fromHex("ffffff000000808080");
    });
    // Minus 4 backs up over the IDAT length field, so the new chunks go in before the whole IDAT
    // chunk.
    const int idat = plain.indexOf("IDAT") - 4;
    // Explicit lengths keep the embedded NUL bytes, where the plain char-pointer constructor would
    // stop at the first one.
    const QByteArray withChunks = plain.left(idat) +
                                  BadFiles::pngChunk("tEXt", QByteArray("Comment\0scan", 12)) +
                                  BadFiles::pngChunk("iCCP", QByteArray("icc\0\0", 5) + QByteArray(40, 'x')) +
                                  BadFiles::pngChunk("eXIf", QByteArray("MM\0*", 4)) + plain.mid(idat);
    const QString name = path(QStringLiteral("chunks.png"));
    writeBytes(name, withChunks);
    pic_data data;
    QCOMPARE(codec.decode_png(QFile::encodeName(name).constData(), &data), 0);
    QCOMPARE(data.width, 3);
    QCOMPARE(data.height, 2);
    // The expected bytes are the two rows the lambda returned, joined, so the inserted chunks
    // changed nothing.
    QCOMPARE(pixelsOf(data, 3).toHex(), QByteArray("ff000000ff000000ffffffff000000808080"));
    std::free(data.rgba);
}

QTEST_GUILESS_MAIN(TestPngCodec)
#include "tst_pngcodec.moc"
