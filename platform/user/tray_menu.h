// The menu a tray icon's window shows for a right click, read without showing it: for desktops
// that draw the icon's menu themselves. The window hears the icon's right-button release as its
// callback message, as after a real click; the pop-up menu it tracks while handling that is read
// (after WM_INITMENUPOPUP for each level, so checks and grays are current) instead of shown.
#pragma once

#include "platform/user/menu_view.h"
#include "platform/user/user_types.h"

#include <optional>

namespace zv::user {

// How long ReadTrayMenu waits for the window's thread to handle the click.
constexpr UINT kTrayMenuReadTimeoutMs = 2000;

// The menu; nothing when the icon is not shown, asks for no messages, its window did not answer
// in time, or it tracked no menu. Never on the window's own thread (the message is sent to it).
std::optional<MenuView> ReadTrayMenu(HWND hwnd, UINT id);

// TrackPopupMenuEx asks first: true when this call is the one a ReadTrayMenu waits for, which
// has then read the menu; the caller shows nothing and nothing is chosen.
bool TakeMenuForTray(HMENU menu, HWND owner);

} // namespace zv::user
