/*
 * Converts an icon's stored pixels into a GdkPixbuf with straight alpha, and turns a pixbuf into
 * ARGB byte pictures at its own size plus requested square sizes. PixbufOfIcon takes transparency
 * from the icon's alpha channel when it has one and from its mask otherwise. ArgbPicturesOf copies
 * pixels out of the source and out of scaled copies made on the fly.
 */
#include "platform/user/gtk/icon_pixels.h"

#include "platform/gdi/icon.h"

#include <algorithm>
#include <memory>

namespace zv::user::gtk {

GdkPixbuf* PixbufOfIcon(HICON icon)
{
    // The icon's own pixels: its alpha where it has one (a bitmap read back would lose it).
    const std::shared_ptr<const gdi::Icon> found = gdi::FindIcon(icon);
    // A missing icon or one with no area gives null, not an empty pixbuf.
    if (!found || found->Pixels().width <= 0 || found->Pixels().height <= 0)
        return nullptr;
    const gdi::IconPixels& pixels = found->Pixels();
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, pixels.width, pixels.height);
    if (!pixbuf)
        return nullptr;
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const std::size_t at = pixels.At(x, y);
            const COLORREF colour = pixels.colour[at];
            // The mask may be shorter than the colours, so an index past its end counts as
            // unmasked.
            const bool masked = at < pixels.mask.size() && pixels.mask[at];
            guchar* out = rows + y * stride + x * 4;
            out[0] = GetRValue(colour);
            out[1] = GetGValue(colour);
            out[2] = GetBValue(colour);
            // A masked pixel of colour inverts the screen: black is the nearest a picture has.
            out[3] = !pixels.alpha.empty() ? pixels.alpha[at] : !masked ? 255 : (colour & 0xFFFFFF) ? 255 : 0;
            if (pixels.alpha.empty() && masked)
                out[0] = out[1] = out[2] = 0;
        }
    return pixbuf;
}

// Duplicate and non-positive sizes are skipped. For example, a 32x32 pixbuf with sizes {16, 32,
// 16, 0} gives 32x32 and then 16x16.
std::vector<ArgbPicture> ArgbPicturesOf(GdkPixbuf* pixbuf, const std::vector<int>& sizes)
{
    std::vector<ArgbPicture> pictures;
    if (!pixbuf)
        return pictures;
    const auto add = [&pictures](GdkPixbuf* from) {
        ArgbPicture picture;
        picture.width = gdk_pixbuf_get_width(from);
        picture.height = gdk_pixbuf_get_height(from);
        const int channels = gdk_pixbuf_get_n_channels(from);
        const bool alpha = gdk_pixbuf_get_has_alpha(from) != FALSE;
        const int stride = gdk_pixbuf_get_rowstride(from);
        const guchar* rows = gdk_pixbuf_read_pixels(from);
        picture.bytes.reserve(static_cast<std::size_t>(picture.width) * picture.height * 4);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const guchar* in = rows + y * stride + x * channels;
                // Pixbuf order is R, G, B[, A], so alpha is moved to the front. A pixbuf without
                // alpha gets 255.
                picture.bytes.insert(picture.bytes.end(), {alpha ? in[3] : guchar{255}, in[0], in[1], in[2]});
            }
        pictures.push_back(std::move(picture));
    };
    add(pixbuf);
    for (const int size : sizes) {
        const bool had = std::any_of(pictures.begin(), pictures.end(), [size](const ArgbPicture& p) {
            return p.width == size && p.height == size;
        });
        if (had || size <= 0)
            continue;
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, size, size, GDK_INTERP_BILINEAR);
        if (scaled) {
            add(scaled);
            // The lambda has copied the bytes, so the scaled pixbuf can be released at once.
            g_object_unref(scaled);
        }
    }
    return pictures;
}

} // namespace zv::user::gtk
