// The output formats of the virtual camera: the channel's picture sizes
// (platform/ks/camera_channel_formats.h) under the frame road's names, 24-bit bottom-up RGB, and
// their images. Blocks written to the device start with the channel's FrameWriteHeader.
#pragma once

#include "capture/FrameSize.h"
#include "imagelib/PixImage.h"
#include "platform/ks/camera_channel_formats.h"

#include <array>
#include <cstdint>

constexpr int kFormatCount = static_cast<int>(kCameraFormatCount);

constexpr std::array<FrameSize, kFormatCount> g_FormatSizes = [] {
    std::array<FrameSize, kFormatCount> sizes{};
    for (int i = 0; i < kFormatCount; ++i)
        sizes[i] = {static_cast<std::int32_t>(kCameraFormatSizes[i].width),
                    static_cast<std::int32_t>(kCameraFormatSizes[i].height)};
    return sizes;
}();

constexpr std::array<std::uint32_t, kFormatCount> g_nFormatBytes = [] {
    std::array<std::uint32_t, kFormatCount> bytes{};
    for (int i = 0; i < kFormatCount; ++i) bytes[i] = kCameraFormatSizes[i].FrameBytes();
    return bytes;
}();

// The peer picture is the size of format 4.
constexpr int kPeerFormat = 4;

// Image i holds the last frame scaled to format i. Created by CreateFormatImages and kept for the
// life of the process; written by one road at a time (the streaming thread while a live source
// runs, the user-interface thread for still pictures).
extern std::array<CPixImage, kFormatCount> g_FormatImages;

// The 320 x 240 picture handed to the peer sender. It is the sender's own, apart from the output
// images, so a frame being written to the virtual camera is never the one being encoded; the
// frame-ready event decides who may touch it.
extern CPixImage g_PeerImage;

// Creates the output images and the peer picture at their sizes (those already made are kept).
// False when one cannot be allocated.
bool CreateFormatImages();

// The pixel bytes of an image, or null when it is not a 24-bit image of that size.
BYTE* PixelsOfSize(const CPixImage& image, const FrameSize& size);
