// Reading and writing TIFF files: layouts written with libtiff directly, our own files' tags, pages.
#include "imagelib/PixImageTIF.h"
#include "imagelib/PixMemStream.h"

#include "image_test_files.h"
#include "pix_test_patterns.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testfiles::Bytes;

// Copies whatever the stream holds so far.
Bytes StreamBytes(CPixMemStream& stream)
{
    const BYTE* data = stream.GetBuffer();
    return Bytes(data, data + stream.Size());
}

// A one-page file made by libtiff: `tags` sets the fields, `row` gives each scanline from the top.
Bytes WriteTiff(std::uint32_t width, std::uint32_t height, const std::function<void(TIFF*)>& tags,
    const std::function<Bytes(std::uint32_t)>& row, bool tiled = false)
{
    CPixMemStream stream;
    // CPixTiffOpen opens libtiff over the memory stream, so every write lands in `stream`.
    TIFF* tif = CPixTiffOpen(&stream, "w");
    EXPECT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // `tags` runs after the size and planar fields and must set the bits and samples before
    // TIFFScanlineSize and TIFFTileSize are computed below.
    tags(tif);
    if (tiled) {
        // Tiled files use tiles of 16 x 16 cut from the scanlines that `row` returns.
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        const tmsize_t scanline = TIFFScanlineSize(tif);
        Bytes tile(static_cast<std::size_t>(TIFFTileSize(tif)));
        for (std::uint32_t ty = 0; ty < height; ty += 16)
            for (std::uint32_t tx = 0; tx < width; tx += 16) {
                std::fill(tile.begin(), tile.end(), 0);
                const tmsize_t rowBytes = TIFFTileRowSize(tif);
                // `left` is the byte offset of column tx within a scanline. For 8-bit grey of
                // width 37, tx = 32 gives 32, the copy is min(16, 37 - 32) = 5 bytes, and the rest
                // of the tile stays zero from the fill.
                const tmsize_t left = static_cast<tmsize_t>(tx) * scanline / width;
                // Tile rows past the picture's height are left zero.
                for (std::uint32_t k = 0; k < 16 && ty + k < height; ++k) {
                    const Bytes line = row(ty + k);
                    const tmsize_t copy = std::min(rowBytes, scanline - left);
                    std::memcpy(tile.data() + k * rowBytes, line.data() + left, static_cast<std::size_t>(copy));
                }
                // TIFFWriteTile returns -1 on failure.
                EXPECT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
            }
    } else {
        // A single strip of `height` rows holds the whole picture.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        for (std::uint32_t y = 0; y < height; ++y) {
            Bytes line = row(y);
            EXPECT_GE(TIFFWriteScanline(tif, line.data(), y, 0), 0);
        }
    }
    // TIFFClose writes out the directory, so the bytes are read only afterwards.
    TIFFClose(tif);
    return StreamBytes(stream);
}

void GreyTags(TIFF* tif, int bits, int photometric = PHOTOMETRIC_MINISBLACK)
{
    // The fields of a single-channel picture; photometric defaults to min-is-black.
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
}

bool Decode(const Bytes& file, CPixImage& image)
{
    return image.DecodeFromMemory(file.data(), static_cast<LONG>(file.size()), PIXIMAGE_TIF);
}

// A failed encode counts as a test failure and yields empty bytes.
Bytes Encode(CPixImage& image)
{
    BYTE* block = nullptr;
    LONG length = 0;
    EXPECT_TRUE(image.EncodeToMemory(block, length, PIXIMAGE_TIF)) << image.GetLastErrorText();
    Bytes out(block, block + length);
    std::free(block);
    return out;
}

// The fields libtiff reads from the first page of a file.
struct Fields {
    // predictor starts at 1, the value expected of files without a predictor, because TIFFGetField
    // leaves its argument alone when the tag is absent; the other fields start at 0.
    std::uint16_t bits = 0, samples = 0, photometric = 0, compression = 0, predictor = 1, subfile = 0;
    std::uint32_t rowsPerStrip = 0;
    std::vector<std::uint16_t> extra;
};

// Rewrites a one-value tag of the first directory of a little-endian file as a LONG; false when the
// tag is not there.
bool PatchTag(Bytes& file, std::uint16_t tag, std::uint32_t value)
{
    // The first directory's offset is in bytes 4 to 7, read little-endian. The directory starts
    // with a 2-byte entry count followed by 12-byte entries, so entry 3 lies at ifd + 2 + 36.
    const std::size_t ifd = file[4] | file[5] << 8 | file[6] << 16 | static_cast<std::size_t>(file[7]) << 24;
    const std::size_t entries = file[ifd] | file[ifd + 1] << 8;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if ((file[entry] | file[entry + 1] << 8) != tag)
            continue;
        // Bytes 2 and 3 of the entry get type LONG and bytes 8 to 11 the value. The count is left
        // as it was, so this suits only one-value tags.
        file[entry + 2] = TIFF_LONG;
        file[entry + 3] = 0;
        for (std::size_t b = 0; b < 4; ++b)
            file[entry + 8 + b] = static_cast<BYTE>(value >> (8 * b));
        return true;
    }
    return false;
}

Fields ReadFields(const Bytes& file)
{
    CPixMemStream stream(const_cast<BYTE*>(file.data()), static_cast<LONG>(file.size()));
    Fields f;
    // If libtiff cannot open the bytes, the default fields are returned.
    TIFF* tif = CPixTiffOpen(&stream, "r");
    if (!tif)
        return f;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &f.compression);
    TIFFGetField(tif, TIFFTAG_PREDICTOR, &f.predictor);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &f.rowsPerStrip);
    // The subfile type is read as 32 bits and then narrowed.
    std::uint32_t subfile = 0;
    TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile);
    f.subfile = static_cast<std::uint16_t>(subfile);
    std::uint16_t count = 0;
    std::uint16_t* values = nullptr;
    // The extra-sample values point into libtiff's storage, so they are copied before TIFFClose.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &values))
        f.extra.assign(values, values + count);
    TIFFClose(tif);
    return f;
}

TEST(TiffTest, WritesEachDepthWithItsTagsAndReadsItBack)
{
    struct Case {
        DWORD bpp;
        bool greyRamp;
        bool alpha;
        LONG codec;
        std::uint16_t bits, samples, photometric, compression, predictor;
    };
    // Codec 0 leaves the choice to the encoder: CCITT group 4 at 1 bit, none at 4 bits, and
    // PackBits at 8. Alpha adds one unassociated sample, and LZW at 8 bits per sample gets the
    // horizontal predictor.
    const Case cases[] = {
        {1, false, false, 0, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 1},
        {4, true, false, 0, 4, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 1},
        {4, false, false, 0, 4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 1},
        {8, true, false, 0, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 1},
        {8, false, false, 0, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, 1},
        {8, false, true, 0, 8, 2, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, 1},
        {24, false, false, COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
        {24, false, false, COMPRESSION_ADOBE_DEFLATE, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 1},
        // LZW below 8 bits per sample carries no predictor, which libtiff would refuse.
        {1, false, false, COMPRESSION_LZW, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 1},
        {4, false, false, COMPRESSION_LZW, 4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_LZW, 1},
        {8, false, true, COMPRESSION_LZW, 8, 2, PHOTOMETRIC_PALETTE, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
        {24, false, true, COMPRESSION_NONE, 8, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE, 1},
        {24, false, true, COMPRESSION_LZW, 8, 4, PHOTOMETRIC_RGB, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
    };
    for (const Case& c : cases)
        for (LONG width : {1, 13, 40}) {
            SCOPED_TRACE(
                std::to_string(c.bpp) + " bpp, codec " + std::to_string(c.codec) + ", width " + std::to_string(width));
            CPixImage image;
            pix_test::FillPattern(image, width, 11, c.bpp, c.alpha);
            if (c.greyRamp)
                image.SetGrayRamp();
            // Making white entry 0 matches min-is-white, which every 1-bit case expects.
            if (c.bpp == 1) {
                image.SetPaletteEntry(0, 255, 255, 255);
                image.SetPaletteEntry(1, 0, 0, 0);
            }
            image.SetCodecOption(c.codec);
            const Bytes file = Encode(image);
            // libtiff reads back the fields of the file's first directory.
            const Fields f = ReadFields(file);
            EXPECT_EQ(f.bits, c.bits);
            EXPECT_EQ(f.samples, c.samples);
            EXPECT_EQ(f.photometric, c.photometric);
            EXPECT_EQ(f.compression, c.compression);
            EXPECT_EQ(f.predictor, c.predictor);
            EXPECT_EQ(f.subfile, 0);
            EXPECT_EQ(
                f.extra, c.alpha ? std::vector<std::uint16_t> {EXTRASAMPLE_UNASSALPHA} : std::vector<std::uint16_t> {});
            CPixImage back;
            ASSERT_TRUE(Decode(file, back)) << back.GetLastErrorText();
            EXPECT_EQ(back.GetBpp(), c.bpp == 24 ? 24 : c.bpp);
            EXPECT_TRUE(testfiles::SameColors(image, back));
            if (!c.alpha)
                continue;
            // Alpha is also compared pixel by pixel.
            for (LONG y = 0; y < 11; ++y)
                for (LONG x = 0; x < width; ++x)
                    ASSERT_EQ(back.GetAlphaAt(x, y), image.GetAlphaAt(x, y));
        }
}

TEST(TiffTest, ColourPicturesGoOutAsJpegAtTheImageQuality)
{
    CPixImage image;
    pix_test::FillSolid(image, 20, 30, MakePixColor(200, 100, 50));
    // With the default codec, a 24-bit picture is written as JPEG at the image's quality. Rows per
    // strip must be a multiple of 8, and the colours must come back within 3 of 200, 100, 50.
    image.SetJpegQuality(90);
    const Bytes file = Encode(image);
    const Fields f = ReadFields(file);
    EXPECT_EQ(f.compression, COMPRESSION_JPEG);
    EXPECT_EQ(f.rowsPerStrip % 8, 0u);
    CPixImage back;
    ASSERT_TRUE(Decode(file, back)) << back.GetLastErrorText();
    const PixColor c = back.GetColorAt(10, 10);
    EXPECT_NEAR(PixRed(c), 200, 3);
    EXPECT_NEAR(PixGreen(c), 100, 3);
    EXPECT_NEAR(PixBlue(c), 50, 3);
}

TEST(TiffTest, OneBitPictureWithBlackFirstIsInvertedToMinIsWhite)
{
    CPixImage image;
    pix_test::FillPattern(image, 21, 5, 1);
    image.SetPaletteEntry(0, 0, 0, 0);
    image.SetPaletteEntry(1, 255, 255, 255);
    // `before` is taken before encoding because Encode changes `image` itself: palette entry 0
    // becomes white and every bit is flipped, so byte 0 of row 0 becomes its complement while the
    // colours stay the same.
    CPixImage before(image, true, false, false);
    const BYTE firstByte = image.GetRowPointer(0)[0];
    const Bytes file = Encode(image);
    EXPECT_EQ(ReadFields(file).photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(image.GetPaletteEntry(0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.GetRowPointer(0)[0], static_cast<BYTE>(~firstByte));
    EXPECT_TRUE(testfiles::SameColors(before, image));
    CPixImage back;
    ASSERT_TRUE(Decode(file, back));
    EXPECT_EQ(back.GetPaletteEntry(0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(testfiles::SameColors(before, back));
}

TEST(TiffTest, ReadsLayoutsWrittenByLibtiff)
{
    struct Case {
        const char* name;
        std::function<void(TIFF*)> tags;
        std::function<Bytes(std::uint32_t)> row;
        bool tiled;
        WORD bpp;
        std::function<PixColor(LONG x, LONG rowFromTop)> expected;
    };
    // The pictures are 37 x 19. `expected` takes the row counted from the top, while GetColorAt
    // counts from the bottom, hence 18 - y.
    constexpr std::uint32_t kWidth = 37;
    // Each value divides 255 exactly, for example 255 / 85 = 3 and 255 / 17 = 15.
    static constexpr BYTE kDivisorsOf255[] = {255, 85, 51, 17, 15, 5, 3, 1};
    const Case cases[] = {
        // One strip of 16-bit samples is twice the size of the 8-bit picture.
        {"16-bit grey", [](TIFF* t) { GreyTags(t, 16); },
            [](std::uint32_t y) {
                Bytes b;
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    // Each 8-bit level v is stored as v * 257 in host byte order, and the reader
                    // keeps 8 bits: 200 * 257 = 51400, whose high byte is 200.
                    const std::uint16_t v = static_cast<std::uint16_t>(((x * 7 + y) & 0xFF) * 257);
                    b.insert(b.end(), reinterpret_cast<const BYTE*>(&v), reinterpret_cast<const BYTE*>(&v) + 2);
                }
                return b;
            },
            false, 8,
            [](LONG x, LONG y) {
                const BYTE v = static_cast<BYTE>(x * 7 + y);
                return MakePixColor(v, v, v);
            }},
        {"8-bit grey in tiles", [](TIFF* t) { GreyTags(t, 8); },
            [](std::uint32_t y) {
                Bytes b;
                for (std::uint32_t x = 0; x < kWidth; ++x)
                    b.push_back(static_cast<BYTE>(x * 5 + y));
                return b;
            },
            true, 8,
            [](LONG x, LONG y) {
                const BYTE v = static_cast<BYTE>(x * 5 + y);
                return MakePixColor(v, v, v);
            }},
        {"2-bit min-is-white", [](TIFF* t) { GreyTags(t, 2, PHOTOMETRIC_MINISWHITE); },
            [](std::uint32_t y) {
                // Four 2-bit pixels fit in a byte, the first in the top two bits, so 37 pixels
                // take 10 bytes.
                Bytes b((kWidth * 2 + 7) / 8);
                for (std::uint32_t x = 0; x < kWidth; ++x)
                    b[x / 4] |= static_cast<BYTE>(((x + y) % 4) << (6 - 2 * (x % 4)));
                return b;
            },
            false, 8,
            [](LONG x, LONG y) {
                // Min-is-white turns level k into 255 - 85 k, so 3 is black and 1 is 170.
                const BYTE v = static_cast<BYTE>(255 - (x + y) % 4 * 85);
                return MakePixColor(v, v, v);
            }},
        {"1-bit palette",
            [](TIFF* t) {
                GreyTags(t, 1, PHOTOMETRIC_PALETTE);
                // 16-bit colour map entries are scaled by 255 / 65535 with truncation: 0x1000
                // gives 15, 0x2000 gives 31, 0x3000 gives 47, and 0x8080 gives 128.
                static std::uint16_t red[2] = {0x1000, 0xFFFF}, green[2] = {0x2000, 0}, blue[2] = {0x3000, 0x8080};
                TIFFSetField(t, TIFFTAG_COLORMAP, red, green, blue);
            },
            [](std::uint32_t y) {
                Bytes b((kWidth + 7) / 8);
                // Bit 1 is set where x and y differ in parity and picks entry 1; the first pixel
                // takes the high bit.
                for (std::uint32_t x = 0; x < kWidth; ++x)
                    b[x / 8] |= static_cast<BYTE>(((x ^ y) & 1) << (7 - x % 8));
                return b;
            },
            false, 8,
            [](LONG x, LONG y) {
                return ((x ^ y) & 1) ? MakePixColor(255, 0, 0x8080 * 255 / 65535)
                                     : MakePixColor(0x1000 * 255 / 65535, 0x2000 * 255 / 65535, 0x3000 * 255 / 65535);
            }},
        {"4-bit palette of 8-bit values",
            [](TIFF* t) {
                // Every entry is below 256, and the expected colours use them unscaled, so the
                // reader must take them as 8-bit values: index 3 gives (30, 252, 7), and the
                // picture stays at 4 bits.
                GreyTags(t, 4, PHOTOMETRIC_PALETTE);
                static std::uint16_t red[16], green[16], blue[16];
                for (int i = 0; i < 16; ++i) {
                    red[i] = static_cast<std::uint16_t>(i * 10);
                    green[i] = static_cast<std::uint16_t>(255 - i);
                    blue[i] = 7;
                }
                TIFFSetField(t, TIFFTAG_COLORMAP, red, green, blue);
            },
            [](std::uint32_t y) {
                Bytes b((kWidth + 1) / 2);
                for (std::uint32_t x = 0; x < kWidth; ++x)
                    b[x / 2] |= static_cast<BYTE>(((x + y) % 16) << (x % 2 ? 0 : 4));
                return b;
            },
            false, 4,
            [](LONG x, LONG y) {
                const int i = (x + y) % 16;
                return MakePixColor(static_cast<BYTE>(i * 10), static_cast<BYTE>(255 - i), 7);
            }},
        {"CIE L*a*b*",
            [](TIFF* t) {
                TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
                TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
                TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CIELAB);
            },
            [](std::uint32_t) {
                Bytes b;
                // L* alternates between 255 and 0 with a* = b* = 0, and the expected colours are
                // the reader's conversion of those two values.
                for (std::uint32_t x = 0; x < kWidth; ++x)
                    b.insert(b.end(), {static_cast<BYTE>(x % 2 ? 255 : 0), 0, 0});
                return b;
            },
            false, 24,
            [](LONG x, LONG) {
                return x % 2 ? MakePixColor(255, 254, 254) : MakePixColor(8, 8, 8);
            }},
        // Colours that are multiples of 255 / alpha, stored times their alpha, divide back exactly.
        {"RGB with associated alpha",
            [](TIFF* t) {
                TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
                TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
                TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
                const std::uint16_t associated = EXTRASAMPLE_ASSOCALPHA;
                TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &associated);
            },
            [](std::uint32_t y) {
                Bytes b;
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    // No colour sample exceeds its alpha, and multiplying back by 255 / alpha is
                    // exact: alpha 85 with a stored 2 gives 2 * 3 = 6, and alpha 1 gives 0 or 255.
                    const auto alpha = static_cast<std::uint32_t>(kDivisorsOf255[x % 8]);
                    b.insert(b.end(), {static_cast<BYTE>((x + y) % (alpha + 1)), static_cast<BYTE>(y % (alpha + 1)), 0,
                                          static_cast<BYTE>(alpha)});
                }
                return b;
            },
            false, 24,
            [](LONG x, LONG y) {
                const int alpha = kDivisorsOf255[x % 8];
                return MakePixColor(static_cast<BYTE>(255 / alpha * ((x + y) % (alpha + 1))),
                    static_cast<BYTE>(255 / alpha * (y % (alpha + 1))), 0);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = WriteTiff(kWidth, 19, c.tags, c.row, c.tiled);
        CPixImage image;
        ASSERT_TRUE(Decode(file, image)) << image.GetLastErrorText();
        EXPECT_EQ(image.GetBpp(), c.bpp);
        for (LONG y = 0; y < 19; ++y)
            for (LONG x = 0; x < static_cast<LONG>(kWidth); ++x)
                ASSERT_EQ(image.GetColorAt(x, 18 - y) & 0xFFFFFF, c.expected(x, y)) << x << ", " << y;
    }
}

TEST(TiffTest, ResolutionIsTakenAsDotsPerInchWhateverTheUnit)
{
    const Bytes file = WriteTiff(
        3, 2,
        [](TIFF* t) {
            GreyTags(t, 8);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
            // The values are taken as they stand and truncated, whatever the unit: 300.7 per
            // centimetre becomes 300 dpi, neither 301 nor a value converted from centimetres.
            TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.7f);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0f);
        },
        [](std::uint32_t) { return Bytes(3, 9); });
    CPixImage image;
    ASSERT_TRUE(Decode(file, image));
    EXPECT_EQ(image.GetDpiX(), 300);
    EXPECT_EQ(image.GetDpiY(), 150);
}

TEST(TiffTest, PagesAppendedOneByOneAreSelectedByFrame)
{
    CPixMemStream stream;
    CPixImageTIF writer;
    for (int page = 0; page < 3; ++page) {
        CPixImage picture;
        // The pages are 4, 5 and 6 wide with red 0, 60 and 120, so each one can be told apart.
        pix_test::FillSolid(picture, 4 + page, 3, MakePixColor(static_cast<BYTE>(page * 60), 10, 20));
        writer.ShareFrom(picture);
        writer.SetCodecOption(COMPRESSION_NONE);
        // Each call appends a page to the same stream; the second argument is true for pages 0 and
        // 1 and false for the last.
        ASSERT_TRUE(writer.Encode(&stream, page < 2)) << writer.GetLastErrorText();
    }
    const Bytes file = StreamBytes(stream);
    // The first directory must be marked as one page of a multi-page file.
    EXPECT_EQ(ReadFields(file).subfile, FILETYPE_PAGE);

    CPixImage image;
    // Frame 1 is the second page: 5 wide with red 60.
    image.SetFrame(1);
    ASSERT_TRUE(Decode(file, image)) << image.GetLastErrorText();
    EXPECT_EQ(image.GetFrameCount(), 3);
    EXPECT_EQ(image.GetWidth(), 5);
    EXPECT_EQ(PixRed(image.GetColorAt(0, 0)), 60);

    CPixImage missing;
    missing.SetFrame(3);
    EXPECT_FALSE(Decode(file, missing));
    EXPECT_STREQ(missing.GetLastErrorText(), "Error: page not present in TIFF file");
    // A missing page fails with this text but still reports the count of three pages.
    EXPECT_EQ(missing.GetFrameCount(), 3);
}

TEST(TiffTest, EveryTruncatedFileFailsOrDecodesCleanly)
{
    std::vector<Bytes> files;
    for (DWORD bpp : {1u, 8u, 24u}) {
        CPixImage image;
        // The 8-bit picture carries alpha. The 1-bit and 8-bit pictures keep the default codec,
        // and the 24-bit one uses LZW.
        pix_test::FillPattern(image, 9, 7, bpp, bpp == 8);
        image.SetCodecOption(bpp == 24 ? COMPRESSION_LZW : 0);
        files.push_back(Encode(image));
    }
    // A 20 x 20 tiled 16-bit file whose rows are 40 bytes, two per pixel.
    files.push_back(WriteTiff(
        20, 20, [](TIFF* t) { GreyTags(t, 16); }, [](std::uint32_t) { return Bytes(40, 0x55); }, true));
    for (const Bytes& file : files)
        for (std::size_t length = 0; length < file.size(); ++length) {
            CPixImage image;
            // A prefix that decodes must give a picture of nonzero width, and one that fails must
            // leave error text.
            if (image.DecodeFromMemory(file.data(), static_cast<LONG>(length), PIXIMAGE_TIF)) {
                EXPECT_GT(image.GetWidth(), 0);
            } else {
                EXPECT_STRNE(image.GetLastErrorText(), "");
            }
        }
}

TEST(TiffTest, EncodeRefusesMissingStreamOrImage)
{
    CPixImageTIF tif;
    // The stream is checked before the image: with no stream the text is about the handler, and
    // with a stream but no picture it is about the image.
    EXPECT_FALSE(tif.Encode(nullptr, false));
    EXPECT_STREQ(tif.GetLastErrorText(), "null file handler");
    CPixMemStream stream;
    EXPECT_FALSE(tif.Encode(&stream, false));
    EXPECT_STREQ(tif.GetLastErrorText(), "null image!!!");
}

// A tile side far beyond the picture's (here a 20 x 20 picture in tiles of 16 rows made taller) is a
// broken header: it is refused before the library allocates such a tile.
TEST(TiffTest, TilesFarLargerThanThePictureAreRefused)
{
    const Bytes file = WriteTiff(
        20, 20, [](TIFF* t) { GreyTags(t, 8); }, [](std::uint32_t) { return Bytes(20, 0x55); }, true);
    struct Case {
        std::uint32_t tileLength;
        bool decodes;
    };
    // 16 is the tile length as written. The second value is vastly taller than the 20-row picture
    // and must be refused with this text.
    for (const Case& c : {Case {16, true}, Case {0x1C000010, false}}) {
        Bytes tiled = file;
        ASSERT_TRUE(PatchTag(tiled, TIFFTAG_TILELENGTH, c.tileLength));
        CPixImage image;
        EXPECT_EQ(Decode(tiled, image), c.decodes) << c.tileLength << ": " << image.GetLastErrorText();
        if (!c.decodes) {
            EXPECT_STREQ(image.GetLastErrorText(), "Corrupted tiled TIFF file!");
        }
    }
}

// Pages that claim a picture far beyond what their data can make at their compression's best are
// refused before anything the size of that picture exists; flat pages, which their compression
// makes smallest, decode at their own size.
TEST(TiffTest, PagesClaimingMoreThanTheirDataCanMakeAreRefused)
{
    // Each claim is a picture of 0.9 GB or so, within the size limit.
    struct Case {
        const char* name;
        std::uint16_t compression;
        int bits;
        int samples;
        std::uint32_t claimedSide;
    };
    const Case cases[] = {
        {"none", COMPRESSION_NONE, 8, 3, 17000},
        {"PackBits", COMPRESSION_PACKBITS, 8, 1, 30000},
        {"LZW", COMPRESSION_LZW, 8, 3, 17000},
        {"Deflate", COMPRESSION_ADOBE_DEFLATE, 8, 1, 30000},
        {"JPEG", COMPRESSION_JPEG, 8, 3, 17000},
        {"CCITT group 4", COMPRESSION_CCITTFAX4, 1, 1, 85000},
        {"Zstandard", COMPRESSION_ZSTD, 8, 3, 17000},
        {"LZMA", COMPRESSION_LZMA, 8, 1, 30000},
    };
    constexpr std::uint32_t kSide = 640;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compressions that this libtiff was built without are skipped.
        if (!TIFFIsCODECConfigured(c.compression))
            continue;
        const Bytes file = WriteTiff(
            kSide, kSide,
            [&c](TIFF* t) {
                TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
                TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.samples);
                TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
                TIFFSetField(t, TIFFTAG_COMPRESSION, c.compression);
            },
            [&c](std::uint32_t) { return Bytes((kSide * c.bits * c.samples + 7) / 8, 0); });
        CPixImage flat;
        ASSERT_TRUE(Decode(file, flat)) << flat.GetLastErrorText();
        EXPECT_EQ(flat.GetWidth(), static_cast<LONG>(kSide));

        Bytes claiming = file;
        // Width, length and rows per strip are all raised, so the one strip of flat data claims
        // the whole picture: 17000 x 17000 x 3 bytes is 867 MB, 30000 squared at one byte is 900
        // MB, and 85000 squared at one bit is about 903 MB.
        for (const std::uint16_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP})
            ASSERT_TRUE(PatchTag(claiming, tag, c.claimedSide));
        CPixImage image;
        EXPECT_FALSE(Decode(claiming, image));
        EXPECT_STREQ(image.GetLastErrorText(), "TIFF data too short for its picture size");
    }
}

} // namespace
