// GIF files against Netpbm, giflib's tools and ImageMagick: theirs read correctly (animated,
// interlaced, local tables, transparency, disposal), ours read by them with the same pixels.
#include "imagelib/PixImage.h"

#include "image_test_files.h"
#include "interop_tools.h"
#include "pix_test_patterns.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using interop::NetpbmImage;
using interop::Quote;
using testfiles::TempDir;

// Random pixels drawn from `colors` random colours (at most 256, as a GIF table holds).
NetpbmImage FewColorPicture(int width, int height, int colors, unsigned seed)
{
    // A fixed seed makes the same picture each time, so every case repeats exactly.
    std::mt19937 generator(seed);
    std::vector<BYTE> palette(3 * static_cast<std::size_t>(colors));
    for (BYTE& sample : palette)
        sample = static_cast<BYTE>(generator());
    NetpbmImage image;
    image.width = width;
    image.height = height;
    image.depth = 3;
    for (int i = 0; i < width * height; ++i) {
        // This picks a palette entry at random: with 5 colours, entry is one of 0, 3, 6, 9 or 12.
        const std::size_t entry = 3 * (generator() % static_cast<unsigned>(colors));
        // Each pixel appends its three palette bytes, so samples ends up holding width*height*3
        // bytes.
        image.samples.insert(image.samples.end(), palette.begin() + static_cast<long>(entry),
                             palette.begin() + static_cast<long>(entry + 3));
    }
    return image;
}

// Each test gets its own temporary directory in m_dir, where every file and log it uses is
// written.
class GifInteropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs if any one of the five tools is
        // missing.
        for (const char* tool : {"pamtogif", "giftopnm", "gif2rgb", "giftext", "convert"})
            ASSERT_TRUE(interop::HaveTool(tool)) << tool << " is missing: scripts/install-deps.sh installs it";
    }

    // Tool runs a shell command and records a failure with the command and its log. It returns the
    // result so callers can stop with ASSERT_TRUE.
    bool Tool(const std::string& command)
    {
        const std::string log = m_dir.File("log.txt");
        const bool ok = interop::Run(command, log);
        EXPECT_TRUE(ok) << command << "\n" << interop::ReadText(log);
        return ok;
    }

    // ReadBack returns the picture even when reading fails, so the comparison that follows fails
    // as well.
    NetpbmImage ReadBack(const std::string& name)
    {
        NetpbmImage image;
        EXPECT_TRUE(interop::ReadNetpbm(name, image)) << name;
        return image;
    }

    TempDir m_dir;
};

TEST_F(GifInteropTest, NetpbmAndGiflibReadOurFiles)
{
    // The sizes run from a single pixel to a picture wide enough to need many codes.
    const std::pair<LONG, LONG> sizes[] = {{1, 1}, {37, 23}, {300, 120}};
    for (DWORD bpp : {1u, 4u, 8u})
        for (LONG codec : {0, 1, 2})
            for (const auto& [width, height] : sizes) {
                SCOPED_TRACE(std::to_string(bpp) + " bpp, coder " + std::to_string(codec) + ", " +
                             std::to_string(width) + "x" + std::to_string(height));
                CPixImage image(static_cast<DWORD>(width), static_cast<DWORD>(height), bpp);
                // The seed changes with size, depth and coder, so each case gets different pixels.
                testfiles::FillRandom(image, static_cast<unsigned>(width * bpp + codec));
                image.SetCodecOption(codec);
                const std::string gif = m_dir.File("ours.gif");
                ASSERT_TRUE(image.Save(gif.c_str(), PIXIMAGE_GIF)) << image.GetLastErrorText();
                const NetpbmImage expected = interop::FromImage(image, false);

                const std::string ppm = m_dir.File("ours.ppm");
                // ppmtoppm turns whatever giftopnm writes into PPM, so ReadBack always sees colour
                // samples.
                ASSERT_TRUE(Tool("giftopnm " + Quote(gif) + " | ppmtoppm > " + Quote(ppm)));
                EXPECT_TRUE(interop::SamePixels(expected, ReadBack(ppm)));

                const std::string rgb = m_dir.File("ours.rgb");
                // gif2rgb -1 writes bare interleaved RGB bytes with no header, which is why width,
                // height and depth are filled in by hand below.
                ASSERT_TRUE(Tool("gif2rgb -1 -o " + Quote(rgb) + " " + Quote(gif)));
                NetpbmImage fromGiflib;
                fromGiflib.width = static_cast<int>(width);
                fromGiflib.height = static_cast<int>(height);
                fromGiflib.depth = 3;
                fromGiflib.samples = testfiles::ReadFileBytes(rgb);
                // Checking the length first keeps SamePixels from reading past a short output.
                ASSERT_EQ(fromGiflib.samples.size(), expected.samples.size());
                EXPECT_TRUE(interop::SamePixels(expected, fromGiflib));
            }
}

TEST_F(GifInteropTest, ImageMagickReadsOurTiledTrueColourFiles)
{
    // A 24-bit picture is saved as 17x15 tiles. These sizes give whole and partial tiles: 40x20
    // needs 3*2 = 6 frames and 101x47 needs 6*4 = 24.
    for (const auto& [width, height] : {std::pair{40, 20}, std::pair{17, 15}, std::pair{101, 47}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        CPixImage image;
        pix_test::FillPattern(image, width, height, 24);
        const std::string gif = m_dir.File("tiles.gif");
        ASSERT_TRUE(image.Save(gif.c_str(), PIXIMAGE_GIF)) << image.GetLastErrorText();
        const std::string ppm = m_dir.File("tiles.ppm");
        // -layers flatten composes all the tile frames into one picture for the comparison.
        ASSERT_TRUE(Tool("convert " + Quote(gif) + " -layers flatten " + Quote(ppm)));
        EXPECT_TRUE(interop::SamePixels(interop::FromImage(image, false), ReadBack(ppm)));
        // One frame per 17 x 15 tile, each with its own table.
        const std::string text = m_dir.File("tiles.txt");
        ASSERT_TRUE(Tool("giftext " + Quote(gif) + " > " + Quote(text)));
        const std::string listing = interop::ReadText(text);
        std::size_t frames = 0;
        // Each "Image #" in the giftext listing is one frame. The next search starts one byte on,
        // so every occurrence is counted.
        for (std::size_t at = listing.find("Image #"); at != std::string::npos; at = listing.find("Image #", at + 1))
            ++frames;
        EXPECT_EQ(frames, static_cast<std::size_t>(((width + 16) / 17) * ((height + 14) / 15)));
        // If the listing never reports a missing map, every tile carries a table of its own.
        EXPECT_EQ(listing.find("No Image Color Map"), std::string::npos);
    }
}

TEST_F(GifInteropTest, ReadsPamtogifFilesInterlacedOrNot)
{
    for (const char* options : {"", "-interlace"})
        for (int colors : {2, 5, 16, 200})
            for (const auto& [width, height] : {std::pair{1, 1}, std::pair{9, 5}, std::pair{250, 130}}) {
                SCOPED_TRACE(std::string(options) + " " + std::to_string(colors) + " colours " +
                             std::to_string(width) + "x" + std::to_string(height));
                // The seed mixes width and colours, so each case draws a different picture.
                const NetpbmImage picture = FewColorPicture(width, height, colors, static_cast<unsigned>(width + colors));
                const std::string ppm = m_dir.File("in.ppm");
                interop::WriteNetpbm(ppm, picture);
                const std::string gif = m_dir.File("theirs.gif");
                ASSERT_TRUE(Tool("pamtogif " + std::string(options) + " " + Quote(ppm) + " > " + Quote(gif)));
                CPixImage image;
                // PIXIMAGE_UNKNOWN makes the loader find the format itself, and the next line
                // checks that it found GIF.
                ASSERT_TRUE(image.Load(gif.c_str(), PIXIMAGE_UNKNOWN)) << image.GetLastErrorText();
                EXPECT_EQ(image.GetType(), PIXIMAGE_GIF);
                EXPECT_TRUE(interop::SamePixels(picture, interop::FromImage(image, false)));
            }
}

TEST_F(GifInteropTest, ReadsImageMagickAnimationsFrameByFrame)
{
    // Three full frames left in place; the second has transparent holes. The later frames take
    // their pixels from the first frame's colours or from sets of their own; either way ImageMagick
    // gives them local tables.
    const int width = 23;
    const int height = 14;
    // Frame 0 is this picture exactly, and the other frames may reuse its colours.
    const NetpbmImage base = FewColorPicture(width, height, 60, 1);
    for (bool ownColors : {false, true}) {
        std::vector<std::string> inputs;
        for (int k = 0; k < 3; ++k) {
            const NetpbmImage colors =
                ownColors && k > 0 ? FewColorPicture(width, height, 60, static_cast<unsigned>(k + 20)) : base;
            NetpbmImage frame = base;
            // Depth 4 makes these RGBA PAM files, so frame 1's holes can be written as alpha 0.
            frame.depth = 4;
            frame.samples.clear();
            std::mt19937 generator(static_cast<unsigned>(k + 10));
            for (int i = 0; i < width * height; ++i) {
                // Frame 0 copies base pixel by pixel. Later frames pick random pixels from the
                // first third of their colour picture, 23*14/3 = 107 of them.
                const BYTE* source = colors.samples.data() +
                    3 * static_cast<std::size_t>(k == 0 ? i : generator() % (width * height / 3));
                // About one pixel in three of frame 1 becomes a hole.
                const bool hole = k == 1 && generator() % 3 == 0;
                frame.samples.insert(frame.samples.end(),
                                     {source[0], source[1], source[2], static_cast<BYTE>(hole ? 0 : 255)});
            }
            inputs.push_back(m_dir.File("frame" + std::to_string(k) + ".pam"));
            interop::WriteNetpbm(inputs.back(), frame);
        }
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(ownColors ? "own colours, " : "first frame's colours, ") +
                         (interlaced ? "interlaced" : "progressive"));
            const std::string gif = m_dir.File("anim.gif");
            // With -dispose none each frame stays under the next, as the coalesced reference
            // expects.
            ASSERT_TRUE(Tool("convert -dispose none -delay 10 " + Quote(inputs[0]) + " " + Quote(inputs[1]) + " " +
                             Quote(inputs[2]) + (interlaced ? " -interlace GIF " : " ") + Quote(gif)));
            // %d makes convert write one file per frame: coalesced-0.ppm to coalesced-2.ppm.
            const std::string coalesced = m_dir.File("coalesced-%d.ppm");
            ASSERT_TRUE(
                Tool("convert " + Quote(gif) + " -coalesce -background black -alpha remove " + Quote(coalesced)));
            for (LONG frame = 0; frame < 3; ++frame) {
                SCOPED_TRACE(frame);
                CPixImage image;
                // The frame must be set before Load, because it chooses which frame is decoded.
                image.SetFrame(frame);
                ASSERT_TRUE(image.Load(gif.c_str(), PIXIMAGE_GIF)) << image.GetLastErrorText();
                EXPECT_EQ(image.GetFrameCount(), 3);
                EXPECT_TRUE(interop::SamePixels(ReadBack(m_dir.File("coalesced-" + std::to_string(frame) + ".ppm")),
                                                interop::FromImage(image, false)));
            }

            // Cut anywhere, the file reads or fails cleanly.
            const testfiles::Bytes bytes = testfiles::ReadFileBytes(gif);
            // A step of 3 keeps the run short. The result is deliberately not checked: the test
            // only needs each cut to return.
            for (std::size_t length = 0; length < bytes.size(); length += 3) {
                CPixImage image;
                image.SetFrame(2);
                image.DecodeFromMemory(bytes.data(), static_cast<LONG>(length), PIXIMAGE_GIF);
            }
        }
    }
}

TEST_F(GifInteropTest, ImageMagickReadsOurTransparency)
{
    CPixImage image(12, 7, 4);
    testfiles::FillRandom(image, 5);
    // The transparent index is whatever pixel (0,0) holds, so at least one pixel is transparent.
    image.SetTransparentIndex(image.GetIndexAt(0, 0));
    const std::string gif = m_dir.File("transparent.gif");
    ASSERT_TRUE(image.Save(gif.c_str(), PIXIMAGE_GIF));
    const std::string pam = m_dir.File("transparent.pam");
    ASSERT_TRUE(Tool("convert " + Quote(gif) + " " + Quote(pam)));
    const NetpbmImage theirs = ReadBack(pam);
    // Depth 4 shows that ImageMagick kept an alpha channel.
    ASSERT_EQ(theirs.depth, 4);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) {
            // Our rows count from the bottom, so our row 6-y is row y of the PAM.
            const bool clear = image.GetIndexAt(x, 6 - y) == image.GetTransparentIndex();
            EXPECT_EQ(theirs.At(x, y)[3], clear ? 0 : 255) << x << "," << y;
        }
}

} // namespace
