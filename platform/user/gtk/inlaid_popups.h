// Which owned pop-ups are drawn inside their owner's desktop window rather than as windows of
// their own. A frameless pop-up the program keeps over its owner (the preview over the video
// frame, the playlist over the tab area) then goes wherever the owner goes: it hides and comes
// back with it, and no window manager can pull it out, place it elsewhere or give it the focus.
// Once it leaves the owner (full screen) it is a window of its own again. Topmost pop-ups (menus,
// tooltips), which must stay above every other window, and those with a system menu, which the
// user handles as windows, always are.
#pragma once

#include "platform/user/display.h"

#include <map>
#include <vector>

namespace zv::user::gtk {

// A pop-up drawn inside another window: that window, and the pop-up's place when last arranged.
struct Inlay {
    HWND host = nullptr;
    RECT rect{};
};

// The pop-ups among `topFirst` (as Arrange hands them) to draw inside a host, each with its host:
// the owner, or the owner's own host. A shown pop-up of a shown owner, without caption, system
// menu or topmost place, goes in when it lies wholly inside that host. One already in (`before`)
// that has not moved stays while it still overlaps the host: the desktop moved the host, and the
// program has yet to move the pop-up along.
std::map<HWND, Inlay> InlaidPopUps(const std::vector<TopLevelPlacement>& topFirst, const std::map<HWND, Inlay>& before);

} // namespace zv::user::gtk
