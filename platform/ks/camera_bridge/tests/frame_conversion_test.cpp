// Frame conversion against BT.601 worked out in floating point from the picture itself (kept top
// row first, the source DIB made from it), for every format, path and size, with the bytes around
// the destination left alone and the source read only within its rows.
#include "platform/ks/camera_bridge/frame_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace zv::camerabridge;

using Bgr = std::array<std::uint8_t, 3>;

struct Picture {
    std::uint32_t width, height;
    std::vector<Bgr> pixels;  // top row first
    const Bgr& At(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
};

Picture RandomPicture(std::uint32_t width, std::uint32_t height, std::mt19937& random)
{
    Picture picture{width, height, std::vector<Bgr>(std::size_t{width} * height)};
    for (Bgr& pixel : picture.pixels)
        for (std::uint8_t& channel : pixel) channel = static_cast<std::uint8_t>(random());
    return picture;
}

// Full-strength colours changing from pixel to pixel in both directions: the extremes of the
// arithmetic, and a chroma site that took the wrong neighbours would be far off.
Picture EdgePicture(std::uint32_t width, std::uint32_t height)
{
    Picture picture{width, height, std::vector<Bgr>(std::size_t{width} * height)};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned colour = (x % 3 + 2 * (y % 5) + x / 7) % 8;
            for (unsigned c = 0; c < 3; ++c)
                picture.pixels[std::size_t{y} * width + x][c] = (colour >> c & 1) ? 255 : 0;
        }
    return picture;
}

// Bottom row first, rows `stride` apart with noise between them, and not a byte after the top
// row's pixels, so the address sanitizer sees any read past it.
std::vector<std::uint8_t> Dib(const Picture& picture, std::size_t stride, std::mt19937& random)
{
    std::vector<std::uint8_t> dib((picture.height - 1) * stride + 3 * std::size_t{picture.width});
    for (std::uint8_t& byte : dib) byte = static_cast<std::uint8_t>(random());
    for (std::uint32_t y = 0; y < picture.height; ++y)
        for (std::uint32_t x = 0; x < picture.width; ++x)
            std::copy_n(picture.At(x, y).data(), 3, dib.data() + (picture.height - 1 - y) * stride + 3 * std::size_t{x});
    return dib;
}

struct Yuv {
    double y, u, v;
};

Yuv ExactYuv(double b, double g, double r)
{
    return {16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255, 128 + (-37.797 * r - 74.203 * g + 112 * b) / 255,
            128 + (112 * r - 93.786 * g - 18.214 * b) / 255};
}

double Luma(const Bgr& p)
{
    return ExactYuv(p[0], p[1], p[2]).y;
}

// Of the pixels from (x, y) to (x + across - 1, y + down - 1) that lie in the picture.
Yuv MeanChroma(const Picture& picture, std::uint32_t x, std::uint32_t y, std::uint32_t across, std::uint32_t down)
{
    double sum[3] = {}, count = 0;
    for (std::uint32_t j = y; j < std::min(y + down, picture.height); ++j)
        for (std::uint32_t i = x; i < std::min(x + across, picture.width); ++i, ++count)
            for (int c = 0; c < 3; ++c) sum[c] += picture.At(i, j)[c];
    return ExactYuv(sum[0] / count, sum[1] / count, sum[2] / count);
}

// The exact value of every byte of the converted picture. YUY2 repeats a lone last pixel's luma.
std::vector<double> Expected(PixelFormat format, const Picture& picture, const FrameLayout& layout)
{
    std::vector<double> expected(layout.bytes, -1000);
    const auto at = [&](int plane, std::uint32_t row, std::uint32_t column) -> double& {
        return expected[layout.offset[plane] + std::size_t{row} * layout.stride[plane] + column];
    };
    const std::uint32_t w = picture.width, h = picture.height;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const Bgr& p = picture.At(x, y);
            switch (format) {
            case PixelFormat::YUY2:
                if (x % 2 == 0) {
                    const Yuv chroma = MeanChroma(picture, x, y, 2, 1);
                    at(0, y, 2 * x + 1) = chroma.u;
                    at(0, y, 2 * x + 3) = chroma.v;
                    at(0, y, 2 * x + 2) = Luma(p);  // overwritten by the next pixel if there is one
                }
                at(0, y, 2 * x) = Luma(p);
                break;
            case PixelFormat::NV12:
            case PixelFormat::I420:
                at(0, y, x) = Luma(p);
                if (x % 2 == 0 && y % 2 == 0) {
                    const Yuv chroma = MeanChroma(picture, x, y, 2, 2);
                    const bool nv12 = format == PixelFormat::NV12;
                    at(1, y / 2, nv12 ? x : x / 2) = chroma.u;
                    at(nv12 ? 1 : 2, y / 2, nv12 ? x + 1 : x / 2) = chroma.v;
                }
                break;
            case PixelFormat::BGRA:
                for (std::uint32_t c = 0; c < 3; ++c) at(0, y, 4 * x + c) = p[c];
                at(0, y, 4 * x + 3) = 255;
                break;
            case PixelFormat::BGR:
                for (std::uint32_t c = 0; c < 3; ++c) at(0, y, 3 * x + c) = p[c];
                break;
            }
        }
    return expected;
}

constexpr std::size_t kGuard = 64;

// Converts into a buffer first filled with `fill`, and checks the guard bytes around it kept it.
std::vector<std::uint8_t> Convert(PixelFormat format, const std::vector<std::uint8_t>& dib, std::size_t stride,
                                  const Picture& picture, ConversionPath path, std::uint8_t fill)
{
    const FrameLayout layout = LayoutOf(format, picture.width, picture.height);
    std::vector<std::uint8_t> buffer(kGuard + layout.bytes + kGuard, fill);
    ConvertFrame(format, dib.data(), stride, picture.width, picture.height, buffer.data() + kGuard, layout, path);
    for (std::size_t i = 0; i < kGuard; ++i) {
        EXPECT_EQ(buffer[i], fill) << "guard byte " << kGuard - i << " before the picture";
        EXPECT_EQ(buffer[kGuard + layout.bytes + i], fill) << "guard byte " << i << " after the picture";
    }
    return {buffer.begin() + kGuard, buffer.end() - kGuard};
}

struct Case {
    std::uint32_t width, height;
    std::size_t extraStride;  // beyond the DIB's rows of whole 4-byte words
};

// Odd sizes, widths around the vector steps (16 and 32 pixels, 8 for BGRA), the camera's sizes.
constexpr Case kCases[] = {
    {1, 1, 0},     {2, 1, 0},     {1, 2, 5},     {3, 5, 0},     {3, 5, 13},    {17, 9, 0},
    {31, 4, 0},    {33, 3, 0},    {47, 2, 0},    {65, 7, 40},   {160, 120, 0}, {176, 144, 0},
    {240, 176, 0}, {240, 180, 0}, {320, 240, 0}, {352, 288, 0}, {640, 480, 0}, {640, 480, 64},
    {720, 480, 0},
};

constexpr PixelFormat kFormats[] = {PixelFormat::YUY2, PixelFormat::NV12, PixelFormat::I420, PixelFormat::BGRA,
                                    PixelFormat::BGR};

TEST(FrameConversion, EveryPathMatchesTheFormulasAndEachOther)
{
    std::mt19937 random(601);
    for (const Case& c : kCases) {
        const std::size_t stride = (3 * std::size_t{c.width} + 3) / 4 * 4 + c.extraStride;
        for (const Picture& picture : {RandomPicture(c.width, c.height, random), EdgePicture(c.width, c.height)}) {
            const std::vector<std::uint8_t> dib = Dib(picture, stride, random);
            for (const PixelFormat format : kFormats) {
                SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " stride " << stride << " format "
                                                << static_cast<int>(format));
                const std::vector<double> expected = Expected(format, picture, LayoutOf(format, c.width, c.height));
                const std::vector<std::uint8_t> portable =
                    Convert(format, dib, stride, picture, ConversionPath::Portable, 0x00);
                const double tolerance = format == PixelFormat::BGRA || format == PixelFormat::BGR ? 0 : 1;
                std::size_t worst = 0;
                for (std::size_t i = 0; i < expected.size(); ++i)
                    if (std::abs(portable[i] - expected[i]) > std::abs(portable[worst] - expected[worst])) worst = i;
                EXPECT_LE(std::abs(portable[worst] - expected[worst]), tolerance)
                    << "byte " << worst << " is " << int{portable[worst]} << ", exactly " << expected[worst];
                // Another fill, so a byte a vector path leaves unwritten shows.
                for (const ConversionPath path : {ConversionPath::Ssse3, ConversionPath::Fastest})
                    EXPECT_EQ(Convert(format, dib, stride, picture, path, 0xFF), portable) << "path " << static_cast<int>(path);
            }
        }
    }
}

// The DIB's last row in memory is the picture's top, and comes out first.
TEST(FrameConversion, LastRowInMemoryComesOutOnTop)
{
    const std::uint32_t width = 40, height = 3;
    const std::size_t stride = 3 * width;
    std::vector<std::uint8_t> dib(stride * height);
    for (std::size_t i = 0; i < dib.size(); ++i) dib[i] = static_cast<std::uint8_t>(i * 7 + i / 11);
    for (const ConversionPath path : {ConversionPath::Portable, ConversionPath::Ssse3, ConversionPath::Fastest}) {
        const FrameLayout layout = LayoutOf(PixelFormat::BGRA, width, height);
        std::vector<std::uint8_t> out(layout.bytes);
        ConvertFrame(PixelFormat::BGRA, dib.data(), stride, width, height, out.data(), layout, path);
        for (std::uint32_t row = 0; row < height; ++row)
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t c = 0; c < 3; ++c)
                    ASSERT_EQ(out[row * layout.stride[0] + 4 * x + c], dib[(height - 1 - row) * stride + 3 * x + c])
                        << "row " << row << " pixel " << x << " path " << static_cast<int>(path);
    }
}

TEST(FrameConversion, LayoutsArePackedPlanes)
{
    const struct {
        PixelFormat format;
        std::uint32_t width, height;
        FrameLayout layout;
    } cases[] = {
        {PixelFormat::YUY2, 640, 480, {1, {0}, {1280}, 614400}},
        {PixelFormat::NV12, 640, 480, {2, {0, 307200}, {640, 640}, 460800}},
        {PixelFormat::I420, 640, 480, {3, {0, 307200, 384000}, {640, 320, 320}, 460800}},
        {PixelFormat::BGRA, 640, 480, {1, {0}, {2560}, 1228800}},
        {PixelFormat::BGR, 640, 480, {1, {0}, {1920}, 921600}},
        {PixelFormat::YUY2, 3, 5, {1, {0}, {8}, 40}},
        {PixelFormat::NV12, 3, 5, {2, {0, 15}, {3, 4}, 27}},
        {PixelFormat::I420, 3, 5, {3, {0, 15, 21}, {3, 2, 2}, 27}},
        {PixelFormat::BGRA, 3, 5, {1, {0}, {12}, 60}},
        {PixelFormat::BGR, 3, 5, {1, {0}, {9}, 45}},
        {PixelFormat::I420, 1, 1, {3, {0, 1, 2}, {1, 1, 1}, 3}},
        {PixelFormat::BGRA, 65536, 65536, {}},  // more than 32 bits of bytes
    };
    for (const auto& c : cases) {
        const FrameLayout layout = LayoutOf(c.format, c.width, c.height);
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.format) << " " << c.width << "x" << c.height);
        EXPECT_EQ(layout.planes, c.layout.planes);
        EXPECT_EQ(layout.bytes, c.layout.bytes);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(layout.offset[p], c.layout.offset[p]) << "plane " << p;
            EXPECT_EQ(layout.stride[p], c.layout.stride[p]) << "plane " << p;
        }
    }
}

}  // namespace
