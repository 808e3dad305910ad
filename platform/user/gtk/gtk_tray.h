// The gtk display's tray (made on the display thread, which must already run: the gtk display is
// open). Each icon is a StatusNotifierItem when the session bus has a watcher for them
// (status_notifier_item.h: KDE Plasma, GNOME with the AppIndicator extension, ...), else a
// GtkStatusIcon in the screen's XEmbed system tray; with neither, NIM_ADD fails. Clicks arrive as
// the icon's callback message. Balloons are desktop notifications (libnotify) shown from a worker
// thread, so that a desktop without a notification service only loses the balloon.
#pragma once

#include "platform/user/tray_area.h"

#include <chrono>

namespace zv::user::gtk {

TrayArea& Tray();

// How long NIM_ADD waits for the XEmbed tray to take the icon before it fails (without a tray it
// fails at once).
constexpr std::chrono::milliseconds kTrayEmbedWait{1500};

// Waits until the balloons handed to the notification service so far are delivered or dropped.
void FlushBalloons();

} // namespace zv::user::gtk
