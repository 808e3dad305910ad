// The output formats of the virtual camera: ten picture sizes (FormatSizes.h), 24-bit bottom-up
// RGB, their images and the header of every block written to the device.
#pragma once

#include "capture/FormatSizes.h"
#include "capture/FrameSize.h"
#include "imagelib/PixImage.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The peer picture is the size of format 4.
constexpr int kPeerFormat = 4;

// The header of every block written to the device, little-endian and unpadded on the wire. It is
// written over the first five bytes of the block it starts.
struct FrameWriteHeader {
    static constexpr std::size_t kBytes = 5;

    BYTE index;          // output-format index
    std::int32_t offset; // where the block starts inside the format's frame

    void WriteTo(BYTE* at) const
    {
        const auto value = static_cast<std::uint32_t>(offset);
        at[0] = index;
        for (int i = 0; i < 4; ++i) at[1 + i] = static_cast<BYTE>(value >> (8 * i));
    }
    static FrameWriteHeader ReadFrom(const BYTE* at)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(at[1 + i]) << (8 * i);
        return {at[0], static_cast<std::int32_t>(value)};
    }
};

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
