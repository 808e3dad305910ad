/*
 * Copies a rectangle of a 32-bit screen frame (blue-first or red-first) into the same rectangle of
 * a surface. Parts of the area outside the frame are painted black. Rows are copied whole when the
 * frame and surface share a byte order; otherwise each pixel is swapped and set on its own.
 */
#include "platform/user/gtk/screen_frame_copy.h"

#include <cstring>

namespace zv::user::gtk {

void CopyScreenFrame(const ScreenFrameView& frame, gdi::Surface& surface, const RECT& area)
{
    const RECT wanted = gdi::IntersectRects(area, surface.Bounds());
    if (gdi::IsEmptyRect(wanted))
        return;
    const RECT shown = gdi::IntersectRects(wanted, RECT{0, 0, frame.width, frame.height});
    const bool whole = shown.left == wanted.left && shown.top == wanted.top && shown.right == wanted.right &&
                       shown.bottom == wanted.bottom;
    // The whole area is painted black first and the frame's part is then written over it. For
    // example, a 1920-wide frame with area {1800, 0, 2000, 100} copies 120 pixels per row over
    // black.
    if (!whole)
        surface.FillRect(wanted, RGB(0, 0, 0));
    if (gdi::IsEmptyRect(shown) || frame.pixels == nullptr)
        return;
    // Byte-for-byte copy; a blue-first frame with alpha also copies its alpha byte into the
    // surface's fourth byte.
    const bool plain = !frame.redFirst && surface.Format() == gdi::PixelFormat::Bgrx32;
    const std::size_t rowBytes = static_cast<std::size_t>(shown.right - shown.left) * 4;
    for (int y = shown.top; y < shown.bottom; ++y) {
        const BYTE* in = frame.pixels + frame.stride * y + static_cast<std::ptrdiff_t>(shown.left) * 4;
        if (plain) {
            std::memcpy(surface.Row(y) + static_cast<std::size_t>(shown.left) * 4, in, rowBytes);
            continue;
        }
        for (int x = shown.left; x < shown.right; ++x, in += 4) {
            const BYTE red = frame.redFirst ? in[0] : in[2];
            const BYTE blue = frame.redFirst ? in[2] : in[0];
            surface.SetPixel(x, y, RGB(red, in[1], blue));
        }
    }
}

} // namespace zv::user::gtk
