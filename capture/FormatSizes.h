// The sizes of the virtual camera's output formats, one index per size on both sides of the
// channel: the program produces all ten, the driver serves those its capture range admits
// (indices 0 to 7). Every width gives rows of a multiple of 4 bytes, so a format's rows carry no
// fill bytes. Kept apart from the output images so that programs which only read the camera (the
// camera bridge) take the sizes without the image library.
#pragma once

#include "capture/FrameSize.h"

#include <array>
#include <cstdint>

constexpr int kFormatCount = 10;

constexpr std::array<FrameSize, kFormatCount> g_FormatSizes = {{
    {160, 120}, {176, 144}, {240, 176}, {240, 180}, {320, 240},
    {352, 288}, {640, 480}, {720, 480}, {720, 540}, {720, 576},
}};

constexpr std::array<std::uint32_t, kFormatCount> g_nFormatBytes = {
    57600, 76032, 126720, 129600, 230400, 304128, 921600, 1036800, 1166400, 1244160,
};
