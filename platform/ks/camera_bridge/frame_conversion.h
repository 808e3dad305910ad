// Turning the virtual camera's frames into the pictures PipeWire consumers take: the driver hands
// out 24-bit BGR rows bottom-up (a Windows DIB); consumers want top-down rows in YUY2, NV12, I420,
// BGRA (alpha opaque) or BGR. Each frame is converted once, straight into the consumer's buffer.
//
// YUV is BT.601 with limited range (Y 16..235, U and V 16..240), what consumers assume for a camera
// of these sizes; chroma is the rounded mean of the two (4:2:2) or four (4:2:0) pixels it covers.
// Odd widths or heights take the last column or row alone for its chroma.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zv::camerabridge {

enum class PixelFormat { YUY2, NV12, I420, BGRA, BGR };

// Where the planes of one picture lie in a buffer: tightly packed, each row of a plane `stride`
// bytes, plane 0 first (Y, or the packed pixels), then the chroma planes (NV12: UV interleaved;
// I420: U, then V). This is the layout GStreamer and browsers assume when a buffer carries no
// layout of its own.
struct FrameLayout {
    int planes = 0;
    std::uint32_t offset[3] = {};
    std::uint32_t stride[3] = {};
    std::uint32_t bytes = 0;  // the whole picture
};

FrameLayout LayoutOf(PixelFormat format, std::uint32_t width, std::uint32_t height);

// The code a conversion runs: the fastest the processor has, or a narrower one for tests and
// benchmarks that compare them. A processor without SSSE3 runs the portable loops for either.
enum class ConversionPath { Fastest, Ssse3, Portable };

// Converts one frame. `source` points at the first row in memory (the picture's bottom row), rows
// `sourceStride` bytes apart; `destination` holds at least `layout.bytes` bytes laid out as
// LayoutOf(format, width, height) says.
void ConvertFrame(PixelFormat format, const std::uint8_t* source, std::size_t sourceStride, std::uint32_t width,
                  std::uint32_t height, std::uint8_t* destination, const FrameLayout& layout,
                  ConversionPath path = ConversionPath::Fastest);

}  // namespace zv::camerabridge
