// What both ends of the virtual camera's channel agree on: the picture sizes by format index and
// the header of every block the main program writes to the device. The driver, the frame road
// (capture/) and the camera bridge all take them from here, so this header includes nothing of
// theirs.
#pragma once

#include <cstddef>
#include <cstdint>

// A frame is 24-bit RGB, rows bottom-up. Every width of the table gives rows of a multiple of
// 4 bytes, so a frame carries no fill bytes.
struct CameraFormatSize {
    std::uint32_t width;
    std::uint32_t height;

    constexpr std::uint32_t FrameBytes() const { return width * height * 3; }
};

// The output formats by index; the main program produces all of them. Formats of one width come
// in rising height: the driver finds the tallest of a width by searching from the end.
inline constexpr CameraFormatSize kCameraFormatSizes[] = {
    {160, 120}, {176, 144}, {240, 176}, {240, 180}, {320, 240},
    {352, 288}, {640, 480}, {720, 480}, {720, 540}, {720, 576},
};
inline constexpr std::size_t kCameraFormatCount = sizeof kCameraFormatSizes / sizeof kCameraFormatSizes[0];

// The driver stores and serves the first eight, those its capture range admits.
inline constexpr std::size_t kDriverFormatCount = 8;

static_assert(kDriverFormatCount <= kCameraFormatCount);
static_assert([] {
    for (const CameraFormatSize& size : kCameraFormatSizes)
        if (size.width * 3 % 4 != 0) return false;
    return true;
}(), "a frame's rows would need fill bytes");
static_assert([] {
    for (std::size_t j = 0; j < kCameraFormatCount; ++j)
        for (std::size_t i = 0; i < j; ++i)
            if (kCameraFormatSizes[i].width == kCameraFormatSizes[j].width &&
                kCameraFormatSizes[i].height >= kCameraFormatSizes[j].height)
                return false;
    return true;
}(), "formats of one width must come in rising height");

// The header of every block written to the device, little-endian and unpadded on the wire: the
// format index, then where the block starts inside that format's frame. It is written over the
// first five bytes of the block it starts.
struct FrameWriteHeader {
    static constexpr std::size_t kBytes = 5;

    std::uint8_t index;
    std::int32_t offset;

    void WriteTo(std::uint8_t* at) const
    {
        const auto value = static_cast<std::uint32_t>(offset);
        at[0] = index;
        for (int i = 0; i < 4; ++i) at[1 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    // Reads each byte once: the block may lie in memory its writer still maps.
    static FrameWriteHeader ReadFrom(const std::uint8_t* at)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(at[1 + i]) << (8 * i);
        return {at[0], static_cast<std::int32_t>(value)};
    }
};
