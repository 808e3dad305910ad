/*
 * Checks DrawTextExA by drawing into a Canvas with a pinned font and inspecting the pixels read
 * back. It covers monochrome against blended text, colour byte order, background modes, alignment,
 * DT_CALCRECT, word wrapping, clipping, font fallback, prefix handling, argument checks, length
 * and margins. Most tests first size the text with Canvas::Measure, then check that the lit box of
 * the drawing lies within a few pixels of where that size puts it. The slack allows for the side
 * bearings of the glyphs.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/gdi_test_support.h"

namespace zv::gdi::test {
namespace {

using DrawText = PinnedFontTest;

constexpr int kWidth = 200;
constexpr int kHeight = 60;

TEST_F(DrawText, MonochromeTextHasNoGreyLevels)
{
    // A negative LOGFONT height asks for the character height; the positive 20 in the
    // background-mode test asks for the cell height instead.
    const LOGFONTA font = MakeLogFont(-20);
    Canvas canvas(kWidth, kHeight, true, &font);
    canvas.Draw("Quick wavy glyphs", RECT{0, 0, kWidth, kHeight}, DT_LEFT | DT_NOPREFIX);
    const DibImage image = canvas.Read();
    // Requiring over 100 lit pixels keeps a blank image from passing the per-pixel check below.
    EXPECT_GT(image.LitCount(), 100);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const BYTE* p = image.At(x, y);
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(p[k] == 0 || p[k] == 255) << x << "," << y;
        }
}

TEST_F(DrawText, ColourTextIsBlendedWithCoverage)
{
    const LOGFONTA font = MakeLogFont(-20);
    Canvas canvas(kWidth, kHeight, false, &font);
    canvas.Draw("Quick wavy glyphs", RECT{0, 0, kWidth, kHeight}, DT_LEFT | DT_NOPREFIX);
    const DibImage image = canvas.Read();
    std::set<int> levels;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            levels.insert(image.At(x, y)[0]);
    EXPECT_GT(levels.size(), 10u);
}

TEST_F(DrawText, TextColourIsStoredBlueGreenRed)
{
    const LOGFONTA font = MakeLogFont(-30);
    Canvas canvas(kWidth, kHeight, false, &font);
    // COLORREF keeps red in its low byte, while byte 0 of a pixel here is blue, so a fully covered
    // pixel reads 50, 100, 200.
    SetTextColor(canvas.Dc(), RGB(200, 100, 50));
    canvas.Draw("IIII", RECT{0, 0, kWidth, kHeight}, DT_LEFT);
    const DibImage image = canvas.Read();
    int full = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const BYTE* p = image.At(x, y);
            if (!image.Lit(x, y))
                continue;
            // Every lit pixel is a blend of the text colour over black: red strongest.
            EXPECT_GE(p[2], p[1]);
            // At any coverage each channel is roughly coverage × colour, so the order 200 ≥ 100 ≥
            // 50 survives the blend; rounding can make neighbours equal, hence GE.
            EXPECT_GE(p[1], p[0]);
            if (p[0] == 50 && p[1] == 100 && p[2] == 200)
                ++full;
        }
    EXPECT_GT(full, 20); // the stems of "I" are fully covered
}

TEST_F(DrawText, OpaqueModeFillsTheCellTransparentDoesNot)
{
    const LOGFONTA font = MakeLogFont(20);
    for (const int mode : {OPAQUE, TRANSPARENT}) {
        Canvas canvas(kWidth, kHeight, false, &font);
        SetBkMode(canvas.Dc(), mode);
        SetBkColor(canvas.Dc(), RGB(0, 0, 255));
        // The measured right and bottom serve as the cell's width and height, offset below by the
        // draw origin 10,5.
        const RECT cell = canvas.Measure("ab", DT_LEFT);
        canvas.Draw("ab", RECT{10, 5, kWidth, kHeight}, DT_LEFT);
        const DibImage image = canvas.Read();
        int blue = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const BYTE* p = image.At(x, y);
                const bool inCell = x >= 10 && x < 10 + cell.right && y >= 5 && y < 5 + cell.bottom;
                // Pure blue is the background colour, which only OPAQUE paints, and only inside
                // the cell.
                if (p[0] == 255 && p[1] == 0 && p[2] == 0) {
                    ++blue;
                    EXPECT_TRUE(inCell) << x << "," << y;
                }
                if (!inCell) {
                    EXPECT_FALSE(image.Lit(x, y)) << x << "," << y;
                }
            }
        if (mode == OPAQUE)
            EXPECT_GT(blue, cell.right * cell.bottom / 2);
        else
            EXPECT_EQ(blue, 0);
    }
}

struct AlignCase {
    const char* name;
    UINT format;
};

class DrawTextAlign : public PinnedFontTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(DrawTextAlign, LitBoxFollowsTheAlignment)
{
    const LOGFONTA font = MakeLogFont(-20);
    Canvas canvas(kWidth, kHeight, true, &font);
    const RECT rect{20, 10, 180, 50};
    const int textWidth = canvas.Measure("Hallo", DT_LEFT).right;
    // DrawTextExA returns the height of the text drawn, here one line of "Hallo".
    EXPECT_EQ(canvas.Draw("Hallo", rect, GetParam().format), canvas.Measure("Hallo", DT_LEFT).bottom);
    const RECT box = canvas.Read().LitBox();
    const int slack = 3; // side bearings of the first and last letter
    int expectedLeft = rect.left;
    if (GetParam().format & DT_CENTER)
        expectedLeft = rect.left + (rect.right - rect.left - textWidth) / 2;
    else if (GetParam().format & DT_RIGHT)
        expectedLeft = rect.right - textWidth;
    EXPECT_GE(box.left, expectedLeft);
    EXPECT_LE(box.left, expectedLeft + slack);
    EXPECT_LE(box.right, expectedLeft + textWidth);
    EXPECT_GE(box.right, expectedLeft + textWidth - slack);
    EXPECT_GE(box.top, rect.top);
}

INSTANTIATE_TEST_SUITE_P(Flags, DrawTextAlign,
                         ::testing::Values(AlignCase{"Left", DT_LEFT}, AlignCase{"Center", DT_CENTER},
                                           AlignCase{"Right", DT_RIGHT}),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

TEST_F(DrawText, CalcRectMeasuresWithoutDrawingAndMatchesTheDrawing)
{
    const LOGFONTA font = MakeLogFont(-20);
    Canvas canvas(kWidth, kHeight, true, &font);
    // An empty rect at 15,7: DT_CALCRECT must keep left and top and grow right and bottom to fit
    // the text.
    RECT rect{15, 7, 15, 7};
    const int height = DrawTextExA(canvas.Dc(), "Sample", -1, &rect, DT_LEFT | DT_CALCRECT | DT_NOCLIP, nullptr);
    EXPECT_EQ(canvas.Read().LitCount(), 0);
    EXPECT_EQ(rect.left, 15);
    EXPECT_EQ(rect.top, 7);
    EXPECT_EQ(rect.bottom - rect.top, height);
    EXPECT_GT(rect.right - rect.left, 40);

    // The same empty rect with DT_NOCLIP draws unclipped, so the lit box can be compared with the
    // calculated rect.
    canvas.Draw("Sample", RECT{15, 7, 15, 7}, DT_LEFT | DT_NOCLIP);
    const RECT box = canvas.Read().LitBox();
    EXPECT_GE(box.left, rect.left);
    EXPECT_LE(box.left, rect.left + 3);
    EXPECT_LE(box.right, rect.right);
    EXPECT_GE(box.right, rect.right - 3);
    EXPECT_GE(box.top, rect.top);
    EXPECT_LE(box.bottom, rect.bottom);
}

TEST_F(DrawText, WordBreakWrapsAndAlignsEachLine)
{
    const LOGFONTA font = MakeLogFont(-20);
    Canvas canvas(kWidth, 80, true, &font);
    const RECT one = canvas.Measure("Wide", DT_LEFT);
    const RECT two = canvas.Measure("Wide ii", DT_LEFT);
    const RECT narrow = canvas.Measure("ii", DT_LEFT);
    const int cell = one.bottom;

    // Too narrow for both words: two lines, the block as wide as the wider line.
    const RECT block = canvas.Measure("Wide ii", DT_CENTER | DT_WORDBREAK, two.right - 1);
    EXPECT_EQ(block.bottom, 2 * cell);
    EXPECT_EQ(block.right, one.right);
    // Wide enough: one line.
    EXPECT_EQ(canvas.Measure("Wide ii", DT_CENTER | DT_WORDBREAK, two.right).bottom, cell);

    // Drawn centred in a block: the short second line sits in the middle.
    const RECT rect{40, 0, 40 + one.right, 80};
    // The rect is exactly as wide as "Wide", so the first line fills it and only the second line
    // shows the centring.
    EXPECT_EQ(canvas.Draw("Wide ii", rect, DT_CENTER | DT_WORDBREAK), 2 * cell);
    const DibImage image = canvas.Read();
    // Starts inverted, left at the image width and right at −1, so the first lit pixel found sets
    // both edges.
    RECT second{image.width, 0, -1, 0};
    for (int y = cell; y < 2 * cell; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.Lit(x, y)) {
                second.left = std::min<LONG>(second.left, x);
                second.right = std::max<LONG>(second.right, x + 1);
            }
    // Example: with "Wide" 50 and "ii" 10 pixels wide, the second line starts at 40 + (50 − 10) /
    // 2 = 60.
    const int expectedLeft = rect.left + (one.right - narrow.right) / 2;
    EXPECT_GE(second.left, expectedLeft);
    EXPECT_LE(second.right, expectedLeft + narrow.right);
    // Strictly inside the rect by more than the slack, so a left- or right-aligned second line
    // fails.
    EXPECT_GT(second.left, rect.left + 3);
    EXPECT_LT(second.right, rect.right - 3);
}

TEST_F(DrawText, OverlongWordIsNotBrokenAndClippedUnlessNoClip)
{
    const LOGFONTA font = MakeLogFont(-20);
    const char* word = "Extraordinarily";
    for (const bool noClip : {false, true}) {
        Canvas canvas(kWidth, kHeight, true, &font);
        // DT_WORDBREAK breaks only between words, so the single word stays on one line and
        // measures wider than the 50 asked for.
        const RECT measured = canvas.Measure(word, DT_LEFT | DT_WORDBREAK, 50);
        EXPECT_EQ(measured.bottom, canvas.Measure("E", DT_LEFT).bottom); // one line
        EXPECT_GT(measured.right, 100);                                  // wider than asked
        canvas.Draw(word, RECT{10, 0, 60, kHeight}, DT_LEFT | DT_WORDBREAK | (noClip ? DT_NOCLIP : 0));
        const RECT box = canvas.Read().LitBox();
        // Only with DT_NOCLIP does the drawing run past the rect's right edge at 60.
        if (noClip)
            EXPECT_GT(box.right, 100);
        else
            EXPECT_LE(box.right, 60);
    }
}

// A character the face lacks comes from a font the desktop falls back on for it: a glyph of its
// own, not the face's missing-glyph box, which a character no font has gets.
TEST_F(DrawText, ACharacterTheFaceLacksIsDrawnFromAFontThatHasIt)
{
    const LOGFONTA font = MakeLogFont(-30);
    const auto draw = [&](const char* text) {
        Canvas canvas(kWidth, kHeight, true, &font);
        canvas.Draw(text, RECT{0, 0, kWidth, kHeight}, DT_LEFT | DT_NOPREFIX);
        return canvas.Read();
    };
    const DibImage box = draw("\xCD\xB8"); // U+0378, unassigned
    // If the face drew nothing for a character it lacks, a lit result below would not prove that a
    // fallback font was used.
    ASSERT_GT(box.LitCount(), 0) << "the face draws no missing-glyph box";
    for (const char* text : {"\xE2\x9C\x93", "\xE2\x9C\x94", "\xE2\x98\x85"}) { // check marks, star
        const DibImage drawn = draw(text);
        EXPECT_GT(drawn.LitCount(), 0) << text;
        // Comparing the pixel renderings rejects a result that merely repeats the missing-glyph
        // box.
        EXPECT_NE(drawn.Ascii(), box.Ascii()) << text << " is drawn as the missing-glyph box";
    }
}

TEST_F(DrawText, PrefixProcessingUnlessNoPrefix)
{
    const LOGFONTA font = MakeLogFont(-20);
    Canvas canvas(kWidth, kHeight, true, &font);
    // "&&" draws one '&'.
    EXPECT_EQ(canvas.Measure("A&&B", DT_LEFT).right, canvas.Measure("A&B", DT_LEFT | DT_NOPREFIX).right);
    EXPECT_GT(canvas.Measure("A&&B", DT_LEFT | DT_NOPREFIX).right, canvas.Measure("A&B", DT_LEFT | DT_NOPREFIX).right);
    // A lone '&' is consumed as a prefix marker and takes no width.
    EXPECT_EQ(canvas.Measure("&x", DT_LEFT).right, canvas.Measure("x", DT_LEFT).right);

    // "&x" underlines the x: lit pixels below the letter, where plain "x" has none.
    const auto draw = [&](const char* text, UINT format) {
        Canvas c(kWidth, kHeight, true, &font);
        c.Draw(text, RECT{0, 0, kWidth, kHeight}, format);
        return c.Read();
    };
    // Plain "x" has no lit pixel from the bottom of its lit box down, so any lit pixel counted
    // there must belong to an underline.
    const int baseline = draw("x", DT_LEFT).LitBox().bottom;
    const auto litBelow = [&](const DibImage& image) {
        int lit = 0;
        for (int y = baseline; y < image.height; ++y)
            lit += image.LitInRow(y);
        return lit;
    };
    const DibImage underlined = draw("&x", DT_LEFT);
    // The underline spans at least the width of the x.
    EXPECT_GE(litBelow(underlined), canvas.Measure("x", DT_LEFT).right);
    EXPECT_EQ(litBelow(draw("&x", DT_LEFT | DT_NOPREFIX)), 0);
}

TEST_F(DrawText, UnsupportedFlagsAndBadArgumentsFail)
{
    const LOGFONTA font = MakeLogFont(-20);
    Canvas canvas(kWidth, kHeight, true, &font);
    RECT rect{0, 0, kWidth, kHeight};
    // Each of these calls must return 0, and the check after them shows none of them drew
    // anything.
    EXPECT_EQ(DrawTextExA(canvas.Dc(), "a", -1, &rect, DT_LEFT | 0x40 /* expand tabs */, nullptr), 0);
    EXPECT_EQ(DrawTextExA(canvas.Dc(), nullptr, -1, &rect, DT_LEFT, nullptr), 0);
    EXPECT_EQ(DrawTextExA(canvas.Dc(), "a", -1, nullptr, DT_LEFT, nullptr), 0);
    // −1 means a NUL-terminated string; −2 is no valid length.
    EXPECT_EQ(DrawTextExA(canvas.Dc(), "a", -2, &rect, DT_LEFT, nullptr), 0);
    EXPECT_EQ(DrawTextExA(nullptr, "a", -1, &rect, DT_LEFT, nullptr), 0);
    DRAWTEXTPARAMS params{};
    EXPECT_EQ(DrawTextExA(canvas.Dc(), "a", -1, &rect, DT_LEFT, &params), 0); // cbSize not set
    EXPECT_EQ(canvas.Read().LitCount(), 0);
}

TEST_F(DrawText, LengthAndMarginsAreHonoured)
{
    const LOGFONTA font = MakeLogFont(-20);
    Canvas canvas(kWidth, kHeight, true, &font);
    RECT rect{0, 0, 0, 0};
    // A length of 3 limits the measurement to "abc", growing the empty rect from 0,0.
    DrawTextExA(canvas.Dc(), "abcdef", 3, &rect, DT_CALCRECT, nullptr);
    EXPECT_EQ(rect.right, canvas.Measure("abc", DT_LEFT).right);

    DRAWTEXTPARAMS params{};
    params.cbSize = sizeof params;
    params.iLeftMargin = 30;
    params.iRightMargin = 5;
    RECT drawn{0, 0, kWidth, kHeight};
    // The left margin of 30 moves the text's start, so its lit box begins at or after x = 30.
    EXPECT_GT(DrawTextExA(canvas.Dc(), "abc", -1, &drawn, DT_LEFT, &params), 0);
    // uiLengthDrawn reports the three characters drawn.
    EXPECT_EQ(params.uiLengthDrawn, 3u);
    EXPECT_GE(canvas.Read().LitBox().left, 30);
}

} // namespace
} // namespace zv::gdi::test
