// The still picture the camera bridge's tests write to the virtual camera: bottom-up BGR rows, with
// colour bars across, brightness falling from top to bottom, a white band at the top and a black one
// at the bottom, and a fine ripple that shows any slip of a row or a byte.
#pragma once

#include "capture/FrameSize.h"

#include <cstdint>
#include <vector>

namespace zv::camerabridge::testing {

inline std::vector<std::uint8_t> CameraTestPicture(const FrameSize& size)
{
    static constexpr std::uint8_t kBars[8][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                                 {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {40, 40, 40}};
    const std::size_t stride = FrameStride(size.width);
    std::vector<std::uint8_t> picture(FrameBytes(size), 0);
    for (std::int32_t y = 0; y < size.height; ++y) {
        std::uint8_t* row = picture.data() + static_cast<std::size_t>(size.height - 1 - y) * stride;  // y from the top
        for (std::int32_t x = 0; x < size.width; ++x) {
            const std::uint8_t* bar = kBars[x * 8 / size.width];
            for (int c = 0; c < 3; ++c) {
                int value = bar[c] * (size.height - y / 2) / size.height + (x * 7 + y * 13 + c * 5) % 24;
                if (y < size.height / 16) value = 250;
                if (y >= size.height - size.height / 16) value = 5;
                row[x * 3 + c] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
            }
        }
    }
    return picture;
}

}  // namespace zv::camerabridge::testing
