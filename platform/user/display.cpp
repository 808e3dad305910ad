/*
 * Chooses the display backend once, on first use. ZV_DISPLAY wins if it is set and non-empty;
 * otherwise a set DISPLAY or WAYLAND_DISPLAY chooses gtk, and no desktop chooses headless. If gtk
 * cannot open, the process ends with a message, and any unknown name falls back to headless with a
 * warning.
 */
#include "platform/user/display.h"
#include "platform/user/gtk/gtk_display.h"
#include "platform/user/headless_display.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zv::user {
namespace {

bool HasDesktop()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as absent.
    return (x11 && *x11) || (wayland && *wayland);
}

DisplayBackend& ChooseDisplay()
{
    const char* named = std::getenv("ZV_DISPLAY");
    // For example, with ZV_DISPLAY="" and DISPLAY=":0", the choice is "gtk".
    const std::string chosen = named && *named ? named : (HasDesktop() ? "gtk" : "headless");
    if (chosen == "gtk") {
        if (DisplayBackend* display = gtk::OpenDisplay())
            return *display;
        // Windows nobody sees would leave a program nobody can reach running, and every later
        // start would hand over to it: the program ends and says why.
        const char* x11 = std::getenv("DISPLAY");
        if (!x11 || !*x11)
            std::fprintf(stderr, "This program shows its windows through an X server, and this desktop has none "
                                 "(on a Wayland desktop, Xwayland): start one, or set DISPLAY, and try again.\n");
        else
            std::fprintf(stderr, "The X display \"%s\" cannot be opened: this program cannot show its windows.\n", x11);
        // std::_Exit skips atexit handlers and may leave stdio buffers unflushed, so the message
        // is flushed first.
        std::fflush(stderr);
        std::_Exit(1);
    } else if (chosen != "headless") {
        std::fprintf(stderr, "ZV_DISPLAY=%s is not a display (headless or gtk); using the headless display\n",
                     chosen.c_str());
    }
    return headless::Backend();
}

} // namespace

DisplayBackend& Display()
{
    // The function-local static is initialised once, even under concurrent first calls; when gtk
    // fails, the process exits during that initialisation.
    static DisplayBackend& display = ChooseDisplay();
    return display;
}

} // namespace zv::user
