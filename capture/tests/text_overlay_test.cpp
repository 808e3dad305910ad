/*
 * Tests the text overlay, which renders text into a mask and paints it into 24-bit bottom-up
 * frames, and the loading and saving of its settings through a registry profile. Frame builds a
 * padded frame filled with one background byte, so any byte the overlay writes shows up as
 * painted. PaintedBox, PaintedBands and PaddingUntouched then measure where the ink landed and
 * check that row padding and trailing bytes were left alone. MeasureText asks DrawTextExA for the
 * block size with the overlay's default font, so the expected placements are derived from
 * measurement rather than fixed. The settings tests keep a TempZvRoot alive for each test and
 * round-trip values through a Profile.
 */
#include "capture/TextOverlay.h"

#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// SetUp installs this file as the font override of the GDI layer before every overlay test.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// A pixel counts as painted when its first (blue) byte differs from this value, so ink whose blue
// byte is 0x5A would go unseen by the helpers below.
constexpr BYTE kBackground = 0x5A;

// A 24-bit bottom-up frame with rows padded to 4 bytes, filled with a background byte.
struct Frame {
    // `extra` appends bytes after the last row, and the tests pass them as part of the frame
    // length, so a write past the rows would show in PaddingUntouched. The stride comes from
    // FrameStride: 5 pixels give 16 bytes and 1366 pixels give 4100, as later tests assert.
    Frame(LONG w, LONG h, std::size_t extra = 0)
        : size{w, h}, stride(FrameStride(w)), bytes(stride * static_cast<std::size_t>(h) + extra, kBackground)
    {
    }
    // The whole buffer, trailing `extra` bytes included, is the length every test hands to
    // ApplyTextOverlay.
    LONG Length() const { return static_cast<LONG>(bytes.size()); }
    // Pixel (x, y) with y counted from the top of the picture.
    BYTE* At(LONG x, LONG y) { return &bytes[static_cast<std::size_t>(size.height - 1 - y) * stride + x * 3]; }
    // Only the blue byte is compared, which is enough because the overlay writes all three bytes
    // of a pixel together.
    bool Painted(LONG x, LONG y) { return At(x, y)[0] != kBackground; }
    // Bounding box of the painted pixels; left > right when none is.
    RECT PaintedBox()
    {
        // Starts inverted (left = width, right = -1) so that a frame with no ink keeps left >
        // right, which the tests assert against before using the box.
        RECT box{size.width, size.height, -1, -1};
        for (LONG y = 0; y < size.height; ++y)
            for (LONG x = 0; x < size.width; ++x)
                if (Painted(x, y)) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    // Right and bottom are exclusive: ink in the last column of a 5-pixel frame
                    // gives right = 5, equal to the width.
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
    // Runs of picture rows that hold painted pixels.
    int PaintedBands()
    {
        // Counts each switch from an inkless row to an inked one: ink on rows 3-10 and 14-20 gives
        // 2 bands, one per text line.
        int bands = 0;
        bool previous = false;
        for (LONG y = 0; y < size.height; ++y) {
            bool any = false;
            // The scan of a row stops at its first painted pixel.
            for (LONG x = 0; x < size.width && !any; ++x)
                any = Painted(x, y);
            bands += (any && !previous) ? 1 : 0;
            previous = any;
        }
        return bands;
    }
    // Checks the bytes past width * 3 in every row and the `extra` tail. For a 1366-pixel row
    // these are bytes 4098 and 4099.
    bool PaddingUntouched() const
    {
        const std::size_t rowBytes = static_cast<std::size_t>(size.width) * 3;
        for (std::size_t row = 0; row < static_cast<std::size_t>(size.height); ++row)
            for (std::size_t i = row * stride + rowBytes; i < (row + 1) * stride; ++i)
                if (bytes[i] != kBackground)
                    return false;
        // The tail past the last row, present only when the frame was built with `extra`.
        for (std::size_t i = stride * static_cast<std::size_t>(size.height); i < bytes.size(); ++i)
            if (bytes[i] != kBackground)
                return false;
        return true;
    }

    // Passed by address to ApplyTextOverlay as the frame's dimensions.
    FrameSize size;
    std::size_t stride;
    std::vector<BYTE> bytes;
};

// Width and height of a measured text block, in pixels.
struct BlockSize {
    LONG cx;
    LONG cy;
};

// The text block's size as DrawTextExA measures it within a width, with the overlay's font.
BlockSize MeasureText(const char* text, LONG width)
{
    // Height 20, DEFAULT_CHARSET and Arial are the overlay's defaults, as
    // AbsentValuesKeepTheDefaults asserts, so the measured block matches what the overlay draws.
    LOGFONTA logFont{};
    logFont.lfHeight = 20;
    logFont.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(logFont.lfFaceName, "Arial");
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HFONT font = CreateFontIndirectA(&logFont);
    HGDIOBJ old = SelectObject(dc, font);
    // The bottom starts at 0; DT_CALCRECT grows it to the height of the wrapped block and sets the
    // right edge to the widest line.
    RECT rect{0, 0, width, 0};
    DrawTextExA(dc, text, -1, &rect, DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK, nullptr);
    // The original font goes back into the DC before the created font is deleted, and both DCs are
    // released.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    DeleteDC(screen);
    return BlockSize{rect.right - rect.left, rect.bottom - rect.top};
}

// Each test gets a freshly constructed TextOverlaySettings in `overlay`.
class TextOverlayTest : public ::testing::Test {
protected:
    void SetUp() override { zv::gdi::SetFontFileOverride(kFontFile); }
    void TearDown() override { zv::gdi::SetFontFileOverride(""); }

    TextOverlaySettings overlay;
};

// Covers three ways of having no text (never set, empty, null). A mask that stays empty and a
// maskWidth of 0 show that nothing was rendered, not merely that nothing was painted.
TEST_F(TextOverlayTest, EmptyTextLeavesFramesAloneAndMakesNoMask)
{
    Frame frame(320, 240);
    const std::vector<BYTE> before = frame.bytes;
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
    SetOverlayText(overlay, "");
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
    SetOverlayText(overlay, nullptr);
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
    EXPECT_EQ(frame.bytes, before);
    EXPECT_TRUE(overlay.mask.empty());
    EXPECT_EQ(overlay.maskWidth, 0);

    // Missing frame or size: nothing happens.
    SetOverlayText(overlay, "Zelvante");
    // With text present, a null size or a null frame pointer still leaves every byte untouched.
    ApplyTextOverlay(overlay, nullptr, frame.bytes.data(), frame.Length());
    ApplyTextOverlay(overlay, &frame.size, nullptr, frame.Length());
    EXPECT_EQ(frame.bytes, before);
}

// Positions 0-2 place the block at the top left, centre and right, and 3-5 at the bottom. `d` is
// the horizontal room left over; for a block 80 wide in 320, d = 240 and the centred block spans
// 120 to 200.
TEST_F(TextOverlayTest, EachPositionPutsTheBlockWhereItBelongs)
{
    const LONG w = 320;
    const LONG h = 240;
    const char* const text = "Zelvante";
    const BlockSize block = MeasureText(text, w);
    ASSERT_GT(block.cx, 0);
    const LONG d = w - block.cx;
    const struct {
        LONG position;
        RECT placed;
    } cases[] = {
        {0, {0, 0, block.cx, block.cy}},
        {1, {d / 2, 0, d / 2 + block.cx, block.cy}},
        {2, {d, 0, w, block.cy}},
        {3, {0, h - block.cy, block.cx, h}},
        {4, {d / 2, h - block.cy, d / 2 + block.cx, h}},
        {5, {d, h - block.cy, w, h}},
        {9, {0, 0, block.cx, block.cy}}, // unknown: the measured rectangle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        overlay.position = c.position;
        SetOverlayText(overlay, text);
        Frame frame(w, h);
        ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
        const RECT box = frame.PaintedBox();
        // Asserted first, so the bounds checks below never run on the inverted empty box.
        ASSERT_LT(box.left, box.right);
        EXPECT_GE(box.left, c.placed.left);
        EXPECT_LE(box.right, c.placed.right);
        EXPECT_GE(box.top, c.placed.top);
        EXPECT_LE(box.bottom, c.placed.bottom);
        // The ink fills most of the block: its sides lie within a few pixels of the block's.
        EXPECT_LE(box.left - c.placed.left, 3);
        EXPECT_LE(c.placed.right - box.right, 3);
        // One band means one line: "Zelvante" does not wrap in a 320-pixel frame.
        EXPECT_EQ(frame.PaintedBands(), 1);
    }
}

// At width 160 the text must measure at least two lines. Position 3 anchors the block at the
// bottom left, so its top falls within the first line of the measured block and its bottom within
// the last line.
TEST_F(TextOverlayTest, LongTextWrapsAtWordsWithinTheFrame)
{
    const char* const text = "one two three four five six seven eight";
    const LONG lineHeight = MeasureText("one", 160).cy;
    const LONG blockHeight = MeasureText(text, 160).cy;
    ASSERT_GE(blockHeight, 2 * lineHeight);
    overlay.position = 3;
    SetOverlayText(overlay, text);
    Frame frame(160, 120);
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
    const RECT box = frame.PaintedBox();
    ASSERT_LT(box.left, box.right);
    // Several lines, stacked from the bottom up, none wider than the frame.
    EXPECT_GE(box.top, 120 - blockHeight);
    EXPECT_LT(box.top, 120 - blockHeight + lineHeight);
    EXPECT_GT(box.bottom, 120 - lineHeight);
    EXPECT_LE(box.left, 2);
    // Ink stopping short of column 160 shows that every line was wrapped to fit rather than
    // clipped.
    EXPECT_LT(box.right, 160);
    EXPECT_TRUE(frame.PaddingUntouched());
}

// A word wider than the frame (a web address) gets a line of its own, from the frame's left edge on,
// clipped at the right; the words before it still wrap within the frame, and the block stays at
// its place.
TEST_F(TextOverlayTest, AWordWiderThanTheFrameStartsAtTheLeftEdgeAndTheRestWrapsWithinTheFrame)
{
    // Twenty-five short words, each followed by a space, so they can wrap before the long word
    // that follows.
    std::string words;
    for (int i = 1; i <= 25; ++i)
        words += "word" + std::to_string(i) + " ";
    // The address is asserted to be 120 characters, far wider than the 320-pixel frame at this
    // font size.
    const std::string address = "https://www.example.com/" + std::string(96, 'x');
    ASSERT_EQ(address.size(), 120u);
    const struct {
        LONG position;
        LONG w, h;
        std::string text;
    } cases[] = {
        {0, 80, 60, "Supercalifragilistic"},
        {4, 320, 240, address},
        {1, 320, 240, address},
        {5, 320, 240, address},
        {4, 320, 240, words + address},
        {2, 320, 240, words + address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position) + ": " + c.text);
        // The number of lines is the measured block height divided by one line's height; a block
        // of 69 pixels with lines of 23 gives 3.
        const LONG lineHeight = MeasureText("word", c.w).cy;
        const LONG lines = MeasureText(c.text.c_str(), c.w).cy / lineHeight;
        // Positions 3 and up are the bottom row of placements.
        const bool bottom = c.position >= 3;
        overlay.position = c.position;
        SetOverlayText(overlay, c.text.c_str());
        // 64 extra bytes catch any glyph that is clipped at the right edge but written past the
        // row instead.
        Frame frame(c.w, c.h, 64);
        ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
        const RECT box = frame.PaintedBox();
        ASSERT_LT(box.left, box.right);
        EXPECT_EQ(frame.PaintedBands(), lines) << "a line each, as measured";
        if (bottom) {
            EXPECT_GT(box.bottom, c.h - lineHeight) << "the block rests on the bottom edge";
            EXPECT_GE(box.top, c.h - lines * lineHeight);
        } else {
            EXPECT_LT(box.top, lineHeight) << "the block hangs from the top edge";
            EXPECT_LE(box.bottom, lines * lineHeight);
        }
        // The wide word's line: from the left edge on to the right edge.
        const LONG wordTop = bottom ? c.h - lineHeight : (lines - 1) * lineHeight;
        LONG wordLeft = c.w;
        for (LONG y = wordTop; y < wordTop + lineHeight; ++y)
            for (LONG x = 0; x < c.w; ++x)
                if (frame.Painted(x, y))
                    wordLeft = std::min(wordLeft, x);
        EXPECT_LE(wordLeft, 2) << "the wide word does not start at the left edge";
        EXPECT_GE(box.right, c.w - 3) << "the wide word does not run on to the right edge";
        // The lines before it fit into the frame: none is cut at both edges.
        for (LONG y = bottom ? c.h - lines * lineHeight : 0; y < wordTop; ++y)
            EXPECT_FALSE(frame.Painted(0, y) && frame.Painted(c.w - 1, y)) << "a line cut at both edges, row " << y;
        EXPECT_TRUE(frame.PaddingUntouched());
    }
}

// RGB stores red in the low byte of the COLORREF, while frame pixels hold blue, green, red in that
// order. So RGB(0x11, 0x22, 0x33) must appear as 0x33, 0x22, 0x11 in every painted pixel, with no
// blended edge pixels.
TEST_F(TextOverlayTest, TheColourIsWrittenBlueGreenRed)
{
    overlay.colour = RGB(0x11, 0x22, 0x33);
    SetOverlayText(overlay, "Zelvante");
    Frame frame(320, 240);
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
    int painted = 0;
    for (LONG y = 0; y < 240; ++y)
        for (LONG x = 0; x < 320; ++x)
            if (frame.Painted(x, y)) {
                ++painted;
                const BYTE* pixel = frame.At(x, y);
                ASSERT_EQ(pixel[0], 0x33);
                ASSERT_EQ(pixel[1], 0x22);
                ASSERT_EQ(pixel[2], 0x11);
            }
    // More than 50 painted pixels rules out passing the check with almost no ink.
    EXPECT_GT(painted, 50);
}

TEST_F(TextOverlayTest, ANewFrameSizeOrTextRendersTheMaskAgain)
{
    SetOverlayText(overlay, "Zelvante");
    Frame large(320, 240);
    ApplyTextOverlay(overlay, &large.size, large.bytes.data(), large.Length());
    // The mask is rendered at the first frame's size, and a dirty value of 0 shows that the render
    // was recorded.
    EXPECT_EQ(overlay.maskWidth, 320);
    EXPECT_EQ(overlay.dirty, 0);

    Frame small(160, 120);
    // A frame of another size makes the mask render again at 160 x 120. The default position
    // (bottom centre) puts its top at row 95 or lower and leaves equal margins on both sides,
    // within 3 pixels.
    ApplyTextOverlay(overlay, &small.size, small.bytes.data(), small.Length());
    EXPECT_EQ(overlay.maskWidth, 160);
    EXPECT_EQ(overlay.maskHeight, 120);
    const RECT box = small.PaintedBox();
    ASSERT_LT(box.left, box.right);
    EXPECT_GE(box.top, 120 - 25);
    EXPECT_NEAR(box.left, 160 - box.right, 3);

    // `before` is painted with the old text and is the reference for the new text.
    Frame before(160, 120);
    ApplyTextOverlay(overlay, &before.size, before.bytes.data(), before.Length());
    SetOverlayText(overlay, "Zelvante Zelvante");
    // Setting new text marks the overlay dirty, and the next apply renders it and clears the flag.
    EXPECT_EQ(overlay.dirty, 1);
    Frame after(160, 120);
    ApplyTextOverlay(overlay, &after.size, after.bytes.data(), after.Length());
    EXPECT_NE(after.bytes, before.bytes);
    EXPECT_EQ(overlay.dirty, 0);
}

// At position 2, the top right, the ink must reach the right edge within 3 pixels and stay in the
// top 25 rows.
TEST_F(TextOverlayTest, AWideFrameWithPaddedRowsLinesUpWithTheMask)
{
    // 1366 x 3 = 4098 bytes a row, padded to 4100.
    overlay.position = 2;
    SetOverlayText(overlay, "Zelvante");
    Frame frame(1366, 40);
    ASSERT_EQ(frame.stride, 4100u);
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
    // The mask uses the frame's padded stride: 4100 * 40 = 164000 bytes, not 4098 * 40.
    EXPECT_EQ(overlay.maskBytes, 4100 * 40);
    EXPECT_TRUE(frame.PaddingUntouched());
    const RECT box = frame.PaintedBox();
    ASSERT_LT(box.left, box.right);
    EXPECT_GE(box.right, 1366 - 3);
    EXPECT_LE(box.bottom, 25);
    // The same text at the same place of a narrow frame has the same shape: rows did not drift.
    Frame narrow(320, 40);
    ApplyTextOverlay(overlay, &narrow.size, narrow.bytes.data(), narrow.Length());
    const RECT narrowBox = narrow.PaintedBox();
    EXPECT_EQ(box.right - box.left, narrowBox.right - narrowBox.left);
    EXPECT_EQ(box.top, narrowBox.top);
    EXPECT_EQ(box.bottom, narrowBox.bottom);
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG dx = 0; dx < box.right - box.left; ++dx)
            ASSERT_EQ(frame.Painted(box.left + dx, y), narrow.Painted(narrowBox.left + dx, y)) << dx << "," << y;
}

TEST_F(TextOverlayTest, AFrameShorterThanTheMaskIsLeftAlone)
{
    SetOverlayText(overlay, "Zelvante");
    // Rows not padded: 1366 x 3 x 40 bytes, less than the mask's 4100 x 40.
    std::vector<BYTE> unpadded(1366 * 3 * 40, kBackground);
    const FrameSize size{1366, 40};
    ApplyTextOverlay(overlay, &size, unpadded.data(), static_cast<LONG>(unpadded.size()));
    EXPECT_TRUE(std::all_of(unpadded.begin(), unpadded.end(), [](BYTE b) { return b == kBackground; }));

    Frame frame(320, 240);
    const std::vector<BYTE> before = frame.bytes;
    // One byte short, and a negative length, are both refused. Only the full length paints.
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length() - 1);
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), -1);
    EXPECT_EQ(frame.bytes, before);
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
    EXPECT_NE(frame.bytes, before);
}

// The frame is 5 x 3 with a 16-byte stride. mask[0] is the first byte of the first stored row,
// which is the picture's bottom row. mask[2 * 16 + 12 + 1] is the green byte of x = 4 in the last
// stored row: the top-right pixel and the last one in the buffer. mask[16 + 6 + 2] is the red byte
// of x = 2 in the middle row, holding only 0x01, so any nonzero byte of a mask pixel lights it.
TEST_F(TextOverlayTest, EveryLitMaskPixelIsPaintedUpToTheLastOne)
{
    // A mask made by hand: the bottom-left pixel, the top-right pixel (the last of a bottom-up
    // frame) and one lit only in its red byte.
    const LONG w = 5;
    const LONG h = 3;
    const std::size_t stride = FrameStride(w);
    ASSERT_EQ(stride, 16u);
    overlay.text = "x";
    // With text set, dirty 0 and a mask size equal to the frame's, the apply paints this hand-made
    // mask as it is.
    overlay.dirty = 0;
    overlay.maskWidth = w;
    overlay.maskHeight = h;
    overlay.maskBytes = static_cast<LONG>(stride * h);
    overlay.mask.assign(stride * h, 0);
    overlay.mask[0] = 0xFF;
    overlay.mask[2 * stride + 4 * 3 + 1] = 0xFF;
    overlay.mask[stride + 2 * 3 + 2] = 0x01;
    overlay.colour = RGB(1, 2, 3);

    Frame frame(w, h);
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
    EXPECT_TRUE(frame.Painted(0, h - 1));
    EXPECT_TRUE(frame.Painted(w - 1, 0));
    EXPECT_TRUE(frame.Painted(2, 1));
    // The blue byte of RGB(1, 2, 3) is 3.
    EXPECT_EQ(frame.At(w - 1, 0)[0], 3);
    RECT box = frame.PaintedBox();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, w);
    int painted = 0;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
            painted += frame.Painted(x, y) ? 1 : 0;
    // Exactly the three lit mask pixels are painted, no more.
    EXPECT_EQ(painted, 3);
    EXPECT_TRUE(frame.PaddingUntouched());
}

TEST_F(TextOverlayTest, AFailedRenderIsNotTakenForTheOldSize)
{
    SetOverlayText(overlay, "Zelvante");
    Frame frame(320, 240);
    ApplyTextOverlay(overlay, &frame.size, frame.bytes.data(), frame.Length());
    EXPECT_EQ(overlay.maskWidth, 320);
    const FrameSize broken{-4, 240};
    // Rendering at a negative width fails and resets maskWidth to 0. So the next 320 x 240 frame
    // is not matched against a stale mask; it renders again and gets the same pixels as the first.
    EXPECT_FALSE(RenderTextMask(overlay, broken));
    EXPECT_EQ(overlay.maskWidth, 0);
    Frame again(320, 240);
    ApplyTextOverlay(overlay, &again.size, again.bytes.data(), again.Length());
    EXPECT_EQ(again.bytes, frame.bytes) << "the next frame renders again and gets the same overlay";
}

// ---- settings in the registry ----

class OverlaySettingsTest : public ::testing::Test {
protected:
    zv::win32::testing::TempZvRoot root;
    zv::win32::Profile profile{"Kestrova", "Zelvante"};
    TextOverlaySettings overlay;
};

// With nothing stored the record keeps white text at position 4 and a 20-pixel Arial font, and
// stays enabled.
TEST_F(OverlaySettingsTest, AbsentValuesKeepTheDefaults)
{
    LoadOverlaySettings(overlay, profile);
    EXPECT_EQ(overlay.text, "");
    EXPECT_EQ(overlay.colour, 0xFFFFFFu);
    EXPECT_EQ(overlay.position, 4);
    EXPECT_EQ(overlay.font.lfHeight, 20);
    EXPECT_EQ(overlay.font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_STREQ(overlay.font.lfFaceName, "Arial");
    EXPECT_EQ(overlay.enabled, 1);
}

TEST_F(OverlaySettingsTest, SavedSettingsLoadIntoAnotherRecord)
{
    SetOverlayText(overlay, "On air");
    overlay.colour = RGB(0x10, 0x20, 0x30);
    overlay.position = 1;
    overlay.font.lfHeight = -32;
    overlay.font.lfWeight = 700;
    std::strcpy(overlay.font.lfFaceName, "Courier New");
    SaveOverlaySettings(overlay, profile);

    std::vector<BYTE> stored;
    ASSERT_TRUE(profile.GetProfileBinary("Params", "OverlayFont", stored));
    // The font is stored as the raw LOGFONTA, 60 bytes: five LONGs, eight BYTEs and a 32-character
    // face name.
    EXPECT_EQ(stored.size(), 60u);

    TextOverlaySettings loaded;
    LoadOverlaySettings(loaded, profile);
    EXPECT_EQ(loaded.text, "On air");
    EXPECT_EQ(loaded.colour, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(loaded.position, 1);
    EXPECT_EQ(std::memcmp(&loaded.font, &overlay.font, sizeof(LOGFONTA)), 0);
    // A loaded record is dirty, so its mask renders at the next frame.
    EXPECT_EQ(loaded.dirty, 1);
}

TEST_F(OverlaySettingsTest, OnlyAStoredFontOfSixtyBytesIsTaken)
{
    LOGFONTA font{};
    font.lfHeight = 44;
    std::strcpy(font.lfFaceName, "Stored");
    // Only the first 60 bytes of the LOGFONTA are stored; resize then truncates them or pads them
    // with zeros to each tested length.
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(&font), reinterpret_cast<const BYTE*>(&font) + 60);
    for (std::size_t length : {0u, 1u, 59u, 61u, 120u, 60u}) {
        SCOPED_TRACE(length);
        std::vector<BYTE> stored = bytes;
        stored.resize(length, 0);
        ASSERT_TRUE(profile.WriteProfileBinary("Params", "OverlayFont", stored.data(), static_cast<UINT>(length)));
        TextOverlaySettings loaded;
        LoadOverlaySettings(loaded, profile);
        // Every length but exactly 60 is ignored, leaving the default height of 20 and the Arial
        // face. The 60-byte case runs last, so an earlier accepted value cannot leak into a later
        // check.
        EXPECT_EQ(loaded.font.lfHeight, length == 60 ? 44 : 20);
        EXPECT_STREQ(loaded.font.lfFaceName, length == 60 ? "Stored" : "Arial");
    }
}

// The overloads without arguments work on g_TextOverlay through the application profile. The
// previous profile is restored and the global text cleared, so later tests start as before.
TEST_F(OverlaySettingsTest, TheProcessOverlayUsesTheApplicationProfile)
{
    const zv::win32::Profile before = zv::win32::ApplicationProfile();
    zv::win32::SetApplicationProfile(profile);
    ASSERT_TRUE(profile.WriteProfileString("Params", "OverlayText", "from the registry"));
    LoadOverlaySettings();
    EXPECT_EQ(g_TextOverlay.text, "from the registry");
    SetOverlayText("changed");
    SaveOverlaySettings();
    EXPECT_EQ(profile.GetProfileString("Params", "OverlayText"), "changed");
    SetOverlayText(nullptr);
    zv::win32::SetApplicationProfile(before);
}

} // namespace
