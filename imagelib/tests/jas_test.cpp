// The JPEG-2000 family format and its codec library: round trips of each type, component sets,
// conversion to sRGB, hand-made PNM and Sun raster layouts, truncated files.
#include "imagelib/PixImageJAS.h"
#include "imagelib/PixMemStream.h"
#include "imagelib/jas/Jas.h"

#include "image_test_files.h"
#include "pix_test_patterns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using testfiles::Bytes;

// Hands the whole buffer to DecodeFromMemory as the requested type and returns its success flag;
// any error text stays in `image`.
bool Decode(const Bytes& file, CPixImage& image, LONG type)
{
    return image.DecodeFromMemory(file.data(), static_cast<LONG>(file.size()), type);
}

// Returns the encoded bytes, or an empty vector when EncodeToMemory fails, so callers test for
// emptiness and read the reason from GetLastErrorText.
Bytes Encode(CPixImage& image, LONG type)
{
    BYTE* block = nullptr;
    LONG length = 0;
    if (!image.EncodeToMemory(block, length, type))
        return {};
    // The block from EncodeToMemory becomes the caller's to release: it is copied out and then
    // freed with std::free.
    Bytes out(block, block + length);
    std::free(block);
    return out;
}

// Encodes a picture of the library's own through a memory stream.
Bytes EncodeJas(const jas::Image& image, const char* format, const char* options = "")
{
    // The jas stream opened on descriptor -1 serves only as a shell. AttachStream points it at
    // `stream`, so ImageEncode writes into memory, and the buffer is copied out only after the jas
    // stream is closed.
    CPixMemStream stream;
    jas::Stream* out = jas::StreamFdOpen(-1, "w");
    CPixImageJAS::AttachStream(&stream, out);
    // ImageStrToFmt turns the format name ("jpc", "jp2") into the library's format id, and
    // encoding reports success as 0.
    EXPECT_EQ(jas::ImageEncode(&image, out, jas::ImageStrToFmt(format), options), 0);
    jas::StreamClose(out);
    return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.Size());
}

// Every component gets the same width, height and precision, and the other ComponentParams fields
// keep what a default-constructed one holds. The returned pointer owns the picture and frees it
// with ImageDestroy.
std::unique_ptr<jas::Image, void (*)(jas::Image*)> MakeImage(
    int count, int width, int height, int prec, jas::ColourSpace space)
{
    std::vector<jas::ComponentParams> params(static_cast<std::size_t>(count));
    for (jas::ComponentParams& p : params) {
        p.width = width;
        p.height = height;
        p.prec = prec;
    }
    return {jas::ImageCreate(count, params.data(), space), jas::ImageDestroy};
}

// Replacing the 8-bit pattern's palette with a grey ramp is what lets the JPEG-2000 encoders treat
// the picture as greyscale. The same pattern with its own palette is refused in
// PalettePicturesOtherThanGreyAreRefused.
void FillGrey(CPixImage& image, LONG width, LONG height)
{
    pix_test::FillPattern(image, width, height, 8);
    image.SetGrayRamp();
}

TEST(JasTest, EachTypeKeepsColourAndGreyPicturesLosslessAtFullQuality)
{
    // Every writable type, in colour and in grey, at widths 1, 6 and 37, must come back with the
    // same colours; width 1 is the narrowest picture and 37 an odd one.
    for (LONG type : {PIXIMAGE_JP2, PIXIMAGE_JPC, PIXIMAGE_PGX, PIXIMAGE_PNM, PIXIMAGE_RAS})
        for (bool grey : {false, true})
            for (LONG width : {1, 6, 37}) {
                SCOPED_TRACE(
                    "type " + std::to_string(type) + (grey ? " grey" : " colour") + ", width " + std::to_string(width));
                CPixImage image;
                if (grey)
                    FillGrey(image, width, 9);
                else
                    pix_test::FillPattern(image, width, 9, 24);
                // Quality 100 is the setting at which the JPEG-2000 types must be lossless for
                // SameColors to hold.
                image.SetJpegQuality(100);
                const Bytes file = Encode(image, type);
                // PGX takes only greyscale: a colour picture yields no bytes and this exact error
                // text, and the loop moves on to the next case.
                if (type == PIXIMAGE_PGX && !grey) {
                    EXPECT_TRUE(file.empty());
                    EXPECT_STREQ(image.GetLastErrorText(), "PGX can save only GrayScale images");
                    continue;
                }
                ASSERT_FALSE(file.empty()) << image.GetLastErrorText();
                // The data decides the format, whatever type is asked for.
                for (LONG asked : {type, PIXIMAGE_JP2 + (type - PIXIMAGE_JP2 + 1) % 5}) {
                    // `asked` is first the type that was written, then the next of the five
                    // consecutive type constants, wrapping round. For PIXIMAGE_RAS, which is
                    // PIXIMAGE_JP2 + 4, (4 + 1) % 5 = 0 asks for PIXIMAGE_JP2, and the file must
                    // still decode.
                    CPixImage back;
                    ASSERT_TRUE(Decode(file, back, asked)) << back.GetLastErrorText();
                    // Grey pictures must come back at 8 bits per pixel and colour ones at 24.
                    EXPECT_EQ(back.GetBpp(), grey ? 8 : 24);
                    EXPECT_TRUE(testfiles::SameColors(image, back));
                }
            }
}

TEST(JasTest, QualityIsTheCodedShareOfTheRawSize)
{
    CPixImage image;
    image.Create(64, 64, 24, 0);
    testfiles::FillRandom(image, 5);
    // The raw picture is 64 * 64 * 3 = 12288 bytes. At quality 50 the code stream must lie between
    // 6144 * 8 / 10 = 4915 and 6144 + 64 = 6208 bytes; at quality 25, between 2457 and 3136.
    const std::size_t raw = 64 * 64 * 3;
    // Writing the values as BYTE gives the braced list a single element type.
    for (BYTE quality : {BYTE {50}, BYTE {25}}) {
        image.SetJpegQuality(quality);
        const Bytes file = Encode(image, PIXIMAGE_JPC);
        ASSERT_FALSE(file.empty()) << image.GetLastErrorText();
        EXPECT_LE(file.size(), raw * quality / 100 + 64);
        EXPECT_GE(file.size(), raw * quality / 100 * 8 / 10);
    }
}

TEST(JasTest, PalettePicturesOtherThanGreyAreRefused)
{
    CPixImage image;
    // Without SetGrayRamp the 8-bit pattern keeps its own palette, and the encoder refuses it with
    // this message.
    pix_test::FillPattern(image, 4, 4, 8);
    EXPECT_TRUE(Encode(image, PIXIMAGE_JP2).empty());
    EXPECT_STREQ(image.GetLastErrorText(), "JasPer can save only RGB or GrayScale images");
}

TEST(JasTest, SeparateComponentsAreFramesOfGrey)
{
    // Four components with ColourSpace::Unknown, where sample i of component c is c * 50 + i, so
    // the values show which component a frame came from.
    auto picture = MakeImage(4, 5, 3, 8, jas::ColourSpace::Unknown);
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t i = 0; i < 15; ++i)
            picture->cmpts[c].samples[i] = static_cast<std::int32_t>(c * 50 + i);
    const Bytes file = EncodeJas(*picture, "jpc");

    CPixImageJAS image;
    // Calling SetFrame before Decode picks which component becomes the picture. Frames count from
    // 0, so 2 is the third of four, whose samples run from 100 to 114.
    image.SetFrame(2);
    CPixMemStream stream(const_cast<BYTE*>(file.data()), static_cast<LONG>(file.size()));
    ASSERT_TRUE(image.Decode(&stream, PIXIMAGE_JPC)) << image.GetLastErrorText();
    EXPECT_EQ(image.GetFrameCount(), 4);
    // Each frame is a single component, so it decodes as 8-bit grey.
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_EQ(image.GetIndexAt(1, 2), 101); // row 0 from the top, sample 1 of component 2

    CPixImageJAS beyond;
    // Frame 4 is one past the last of frames 0 to 3, so decoding fails with this text.
    beyond.SetFrame(4);
    CPixMemStream again(const_cast<BYTE*>(file.data()), static_cast<LONG>(file.size()));
    EXPECT_FALSE(beyond.Decode(&again, PIXIMAGE_JPC));
    EXPECT_STREQ(beyond.GetLastErrorText(), "wrong frame!");
}

TEST(JasTest, TooManyComponentsAreRefusedBeforeAnyIsRead)
{
    // 65 components exceed what the decoder accepts, and it fails with this message instead of
    // decoding any of them.
    auto picture = MakeImage(65, 2, 2, 8, jas::ColourSpace::Unknown);
    const Bytes file = EncodeJas(*picture, "jpc");
    CPixImage image;
    EXPECT_FALSE(Decode(file, image, PIXIMAGE_JPC));
    EXPECT_STREQ(image.GetLastErrorText(), "error: too much components");
}

// A code stream's tile size lies in its SIZ segment right after the marker (bytes 24-31). Tiles of one
// pixel make one tile per pixel, far more than a small file's bytes can carry; such a stream is refused
// before the decoder sets up its tiles.
TEST(JasTest, StreamsClaimingMoreTilesThanTheirBytesHoldAreRefused)
{
    auto picture = MakeImage(1, 64, 64, 8, jas::ColourSpace::Sgray);
    const Bytes file = EncodeJas(*picture, "jpc");
    // The bytes patched below, 24 to 31, must exist in the file.
    ASSERT_GE(file.size(), 32u);
    struct Case {
        std::uint8_t tileSide;
        bool decodes;
    };
    for (const Case& c : {Case {64, true}, Case {32, true}, Case {1, false}}) {
        Bytes tiled = file;
        // Each of the two 32-bit fields is rewritten big-endian with only its low byte set. Side
        // 64 gives one tile for the 64 x 64 picture, 32 gives 2 x 2 = 4 tiles, and 1 gives 4096
        // one-pixel tiles, which must be refused.
        for (std::size_t at : {24u, 28u}) {
            tiled[at] = tiled[at + 1] = tiled[at + 2] = 0;
            tiled[at + 3] = c.tileSide;
        }
        CPixImage image;
        // int {} makes the uint8_t print as a number instead of a character.
        EXPECT_EQ(Decode(tiled, image, PIXIMAGE_JPC), c.decodes) << int {c.tileSide};
    }
}

TEST(JasTest, WidePrecisionsAndSyccAreConvertedToSrgb)
{
    // The 12-bit samples c * 500 + i * 300 stay below 4095, at most 1000 + 7 * 300 = 3100.
    // Decoding must scale each to 8 bits as v * 255 / 4095 rounded, so sample 300 (18.68) becomes
    // 19.
    auto deep = MakeImage(3, 4, 2, 12, jas::ColourSpace::Srgb);
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < 8; ++i)
            deep->cmpts[c].samples[i] = static_cast<std::int32_t>(c * 500 + i * 300);
    CPixImage image;
    ASSERT_TRUE(Decode(EncodeJas(*deep, "jp2"), image, PIXIMAGE_JP2)) << image.GetLastErrorText();
    ASSERT_EQ(image.GetBpp(), 24);
    for (int i = 0; i < 8; ++i) {
        // Sample i sits at column i % 4. Rows count from the bottom of this two-row picture, so it
        // lies at y = 1 - i / 4. Green is not checked.
        const PixColor c = image.GetColorAt(i % 4, 1 - i / 4);
        EXPECT_EQ(PixRed(c), static_cast<int>(std::lround(i * 300 * 255.0 / 4095)));
        EXPECT_EQ(PixBlue(c), static_cast<int>(std::lround((1000 + i * 300) * 255.0 / 4095)));
    }

    // Red in BT.601 full range, chroma at half size: every pixel takes its nearest chroma sample.
    std::vector<jas::ComponentParams> params(3);
    // The luma component is filled with eight samples, and each chroma component gets two: one for
    // the left half of the picture and one for the right, as the index checks below show.
    params[0] = {0, 0, 1, 1, 4, 2, 8, false};
    params[1] = params[2] = {0, 0, 2, 2, 2, 1, 8, false};
    std::unique_ptr<jas::Image, void (*)(jas::Image*)> ycc(
        jas::ImageCreate(3, params.data(), jas::ColourSpace::Sycc), jas::ImageDestroy);
    // Y = 76, Cb = 85, Cr = 255 is full-range red to within a unit: 0.299 * 255 = 76.2, 128 -
    // 0.1687 * 255 = 85, and 128 + 0.5 * 255 = 255.5 clipped. The second chroma pair, 128 and 128,
    // is neutral and leaves grey 76.
    std::fill(ycc->cmpts[0].samples.begin(), ycc->cmpts[0].samples.end(), 76);
    ycc->cmpts[1].samples = {85, 128};
    ycc->cmpts[2].samples = {255, 128};
    // The profile is needed only for the call; the converted picture is a new image owned by
    // `rgb`.
    jas::ColourProfile* srgb = jas::CmProfCreateFromClrspc(jas::ColourSpace::Srgb);
    std::unique_ptr<jas::Image, void (*)(jas::Image*)> rgb(
        jas::ImageChClrSpc(ycc.get(), srgb, jas::kIntentPerceptual), jas::ImageDestroy);
    jas::CmProfDestroy(srgb);
    ASSERT_TRUE(rgb);
    // Indices 0, 1, 4 and 5 are the left two columns of both rows and take chroma sample 0;
    // indices 2, 3, 6 and 7 are the right two and take sample 1.
    for (std::size_t i : {0u, 1u, 4u, 5u}) {
        EXPECT_NEAR(rgb->cmpts[0].samples[i], 255, 1);
        EXPECT_NEAR(rgb->cmpts[1].samples[i], 0, 1);
        EXPECT_NEAR(rgb->cmpts[2].samples[i], 0, 1);
    }
    for (std::size_t i : {2u, 3u, 6u, 7u})
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(rgb->cmpts[c].samples[i], 76);

    // Two components cannot be converted to the three of sRGB, so ImageChClrSpc must return null.
    auto cmyk = MakeImage(2, 1, 1, 8, jas::ColourSpace::Sycc);
    srgb = jas::CmProfCreateFromClrspc(jas::ColourSpace::Srgb);
    EXPECT_EQ(jas::ImageChClrSpc(cmyk.get(), srgb, jas::kIntentPerceptual), nullptr);
    jas::CmProfDestroy(srgb);
}

Bytes Text(const std::string& text)
{
    // Copies the string's characters without a terminator.
    return Bytes(text.begin(), text.end());
}

TEST(JasTest, ReadsEveryNetpbmKind)
{
    // A 3 x 2 picture: black, white, black / white, black, white.
    const Bytes pbmRaw = [] {
        // 0xA0 holds the bits 101 (black, white, black) and 0x40 the bits 010, with each row
        // padded to a whole byte.
        Bytes b = Text("P4\n3 2\n");
        b.push_back(0xA0);
        b.push_back(0x40);
        return b;
    }();
    const Bytes pgm16 = [] {
        // Each 16-bit sample is written high byte first.
        Bytes b = Text("P5 3 2 65535\n");
        for (int v : {0, 65535, 0, 65535, 0, 65535}) {
            b.push_back(static_cast<BYTE>(v >> 8));
            b.push_back(static_cast<BYTE>(v));
        }
        return b;
    }();
    // After the header, repeats each of the six black and white levels once per sample of a pixel.
    auto raw = [](const char* header, int samplesPerPixel) {
        Bytes b = Text(header);
        for (int v : {0, 255, 0, 255, 0, 255})
            b.insert(b.end(), static_cast<std::size_t>(samplesPerPixel), static_cast<BYTE>(v));
        return b;
    };
    // Every file, plain or raw and at every maxval, describes the same picture. The P2 and P3
    // texts end without a final newline, so their last number runs to the end of the data.
    const Bytes files[] = {Text("P1\n# comment\n3 2\n101\n010\n"), pbmRaw, Text("P2 3 2 255 0 255 0 255 0 255"),
        Text("P3\n3 2\n15\n0 0 0 15 15 15 0 0 0\n15 15 15 0 0 0 15 15 15\n"), raw("P5 3 2 255\n", 1), pgm16,
        raw("P6 3 2 255\n", 3),
        // Maxvals short of a full range of bits: white is the maxval itself.
        Text("P2 3 2 10 0 10 0 10 0 10"), Text("P2 3 2 100 0 100 0 100 0 100"),
        Text("P3 3 2 1000 0 0 0 1000 1000 1000 0 0 0 1000 1000 1000 0 0 0 1000 1000 1000")};
    for (const Bytes& file : files) {
        // The two-byte magic names the case in failure messages.
        SCOPED_TRACE(std::string(file.begin(), file.begin() + 2));
        CPixImage image;
        ASSERT_TRUE(Decode(file, image, PIXIMAGE_PNM)) << image.GetLastErrorText();
        for (LONG i = 0; i < 6; ++i)
            EXPECT_EQ(image.GetColorAt(i % 3, 1 - i / 3) & 0xFFFFFF, (i % 2) ? 0xFFFFFFu : 0u) << i;
    }
}

TEST(JasTest, ReadsEverySunRasterKind)
{
    // A 3 x 1 picture: (1, 2, 3), (0x80, 0x80, 0x80), (200, 100, 50).
    auto header = [](std::uint32_t depth, std::uint32_t type, std::uint32_t mapLength) {
        Bytes b;
        for (std::uint32_t v : {0x59A66A95u, 3u, 1u, depth, 0u, type, mapLength ? 1u : 0u, mapLength})
            for (int shift = 24; shift >= 0; shift -= 8)
                b.push_back(static_cast<BYTE>(v >> shift));
        return b;
    };
    auto with = [](Bytes b, const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return b;
    };
    // Each 9-byte colour row is padded to 10 bytes, an even length, while the 32-bit layout's 12
    // bytes need no padding. Depth 24 of type 1 stores blue first and type 3 stores red first; the
    // 32-bit layout puts a leading 0 before each pixel. The second run-length file writes its
    // middle pixel as three escaped single 0x80 bytes. The 8-bit file's 9-byte map lists its three
    // reds, then its greens, then its blues, and the indices 0, 1, 2 pick its three colours.
    const Bytes files[] = {
        with(header(24, 1, 0), {3, 2, 1, 0x80, 0x80, 0x80, 50, 100, 200, 0}),
        with(header(24, 3, 0), {1, 2, 3, 0x80, 0x80, 0x80, 200, 100, 50, 0}),
        with(header(32, 0, 0), {0, 3, 2, 1, 0, 0x80, 0x80, 0x80, 0, 50, 100, 200}),
        // Run-length: the middle pixel is one run of three 0x80, the padding a run of one 0.
        with(header(24, 2, 0), {3, 2, 1, 0x80, 2, 0x80, 50, 100, 200, 0x80, 0}),
        with(header(24, 2, 0), {3, 2, 1, 0x80, 0, 0x80, 0, 0x80, 0, 50, 100, 200, 0}),
        with(header(8, 1, 9), {1, 0x80, 200, 2, 0x80, 100, 3, 0x80, 50, 0, 1, 2, 0}),
    };
    for (const Bytes& file : files) {
        CPixImage image;
        ASSERT_TRUE(Decode(file, image, PIXIMAGE_RAS)) << image.GetLastErrorText();
        EXPECT_EQ(image.GetColorAt(0, 0) & 0xFFFFFF, MakePixColor(1, 2, 3));
        EXPECT_EQ(image.GetColorAt(1, 0) & 0xFFFFFF, MakePixColor(0x80, 0x80, 0x80));
        EXPECT_EQ(image.GetColorAt(2, 0) & 0xFFFFFF, MakePixColor(200, 100, 50));
    }
    // A bitmap with a colour map of two entries.
    CPixImage mapped;
    // The 6-byte map holds reds 1 and 200, greens 2 and 100, and blues 3 and 50. 0x40 holds the
    // bits 010, so pixel 1 takes entry 1 and pixel 0 takes entry 0, and the trailing 0 pads the
    // row to two bytes.
    ASSERT_TRUE(Decode(with(header(1, 1, 6), {1, 200, 2, 100, 3, 50, 0x40, 0}), mapped, PIXIMAGE_RAS));
    EXPECT_EQ(mapped.GetColorAt(0, 0) & 0xFFFFFF, MakePixColor(1, 2, 3));
    EXPECT_EQ(mapped.GetColorAt(1, 0) & 0xFFFFFF, MakePixColor(200, 100, 50));
}

TEST(JasTest, EveryTruncatedFileFailsOrDecodesCleanly)
{
    CPixImage colour;
    pix_test::FillPattern(colour, 9, 7, 24);
    CPixImage grey;
    FillGrey(grey, 7, 5);
    for (LONG type : {PIXIMAGE_JP2, PIXIMAGE_JPC, PIXIMAGE_PGX, PIXIMAGE_PNM, PIXIMAGE_RAS}) {
        // PGX gets the grey picture because it refuses colour.
        const Bytes file = Encode(type == PIXIMAGE_PGX ? grey : colour, type);
        ASSERT_FALSE(file.empty());
        // Every prefix shorter than the file is tried, starting from 0 bytes. A prefix may still
        // decode, but a failure must leave error text.
        for (std::size_t length = 0; length < file.size(); ++length) {
            CPixImage image;
            const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
            if (!Decode(prefix, image, type)) {
                EXPECT_STRNE(image.GetLastErrorText(), "");
            }
        }
    }
}

TEST(JasTest, AttachingAStreamLeavesOtherStreamsAlone)
{
    testfiles::TempDir dir;
    testfiles::WriteFileBytes(dir.File("data"), Text("file bytes"));
    const int fd = ::open(dir.File("data").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The descriptor is closed right after this call and before any read; the reads below expect
    // the jas stream to keep working without it.
    jas::Stream* onFile = jas::StreamFdOpen(fd, "r");
    ::close(fd);
    ASSERT_NE(onFile, nullptr);

    BYTE memory[] = {'m', 'e', 'm'};
    CPixMemStream stream(memory, sizeof memory);
    jas::Stream* onMemory = jas::StreamFdOpen(-1, "r");
    // Only onMemory is attached to the memory stream, and onFile must go on reading its file.
    CPixImageJAS::AttachStream(&stream, onMemory);

    // The zeroed buffer terminates the 10 bytes read so they can be compared as a string.
    char buffer[16] = {};
    EXPECT_EQ(onFile->ops.read(onFile->object, buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "file bytes");
    EXPECT_EQ(onMemory->ops.read(onMemory->object, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "mem");
    // With origin 0 the offset counts from the start: seeking to 1 returns position 1, and seeking
    // to -5 fails with a negative result.
    EXPECT_EQ(onMemory->ops.seek(onMemory->object, 1, 0), 1);
    EXPECT_LT(onMemory->ops.seek(onMemory->object, -5, 0), 0);
    jas::StreamClose(onMemory);
    // Closing the file stream must report 0.
    EXPECT_EQ(jas::StreamClose(onFile), 0);
}

} // namespace
