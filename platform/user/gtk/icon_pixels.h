// An icon handle's pixels for the desktop: as a GdkPixbuf for GTK, and as the ARGB32 pictures a
// StatusNotifierItem hands its host.
#pragma once

#include "platform/user/user_types.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

namespace zv::user::gtk {

// The icon's pixels with their transparency (the mask where the colours carry no alpha); null
// when the handle gives none. The caller owns the reference.
GdkPixbuf* PixbufOfIcon(HICON icon);

// One picture: rows top-down, each pixel 4 bytes A, R, G, B (ARGB32 in network byte order).
struct ArgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

// The picture at its own size, then scaled to each of `sizes` (square) it does not already have.
std::vector<ArgbPicture> ArgbPicturesOf(GdkPixbuf* pixbuf, const std::vector<int>& sizes);

} // namespace zv::user::gtk
