// A program that ends while the display thread still lays out text, as a program ends with its
// windows drawing: its exit must come through whole (exit status 0, nothing touched after it was
// freed, which the address sanitizer reports).
#include "platform/user/display.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstring>
#include <thread>

int main()
{
    if (std::strcmp(zv::user::Display().Name(), "gtk") != 0)
        return 2;
    // On GTK's loop, so on the display thread: lines in several languages, laid out again and again.
    g_idle_add(+[](gpointer) -> gboolean {
        static const char* const kLanguages[] = {"en", "de", "fr", "ja", "ar", "ru", "el", "he"};
        static unsigned round = 0;
        PangoContext* context = gdk_pango_context_get();
        for (int line = 0; line < 20; ++line) {
            pango_context_set_language(context, pango_language_from_string(kLanguages[round++ % 8]));
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_text(layout, "The quick brown fox jumps over the lazy dog", -1);
            int width = 0;
            int height = 0;
            pango_layout_get_pixel_size(layout, &width, &height);
            g_object_unref(layout);
        }
        g_object_unref(context);
        return G_SOURCE_CONTINUE;
    }, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
}
