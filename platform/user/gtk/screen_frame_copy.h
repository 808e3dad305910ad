// A screen cast frame (32 bits a pixel, rows top-down) copied into the screen device context's
// surface: the one copy a frame costs on its way to the screen context.
#pragma once

#include "platform/gdi/surface.h"

#include <cstddef>

namespace zv::user::gtk {

struct ScreenFrameView {
    const BYTE* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    // Red in the first byte (RGBx, RGBA) rather than blue (BGRx, BGRA, our own layout).
    bool redFirst = false;
};

// Copies `area` (inside the surface) of the frame into the same area of the surface; what lies off
// the frame turns black.
void CopyScreenFrame(const ScreenFrameView& frame, gdi::Surface& surface, const RECT& area);

} // namespace zv::user::gtk
