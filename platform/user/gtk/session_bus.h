// The desktop's session bus, found and opened the one way every user of it here does (the tray's
// StatusNotifierItem, the ScreenCast portal): its address from DBUS_SESSION_BUS_ADDRESS, else the
// bus socket in XDG_RUNTIME_DIR. No bus is ever started for us when there is neither.
#pragma once

#include <gio/gio.h>

#include <string>

namespace zv::user::gtk {

// The session bus's address; empty when there is none.
std::string SessionBusAddress();

// A connection of the caller's own to the session bus, so that closing it ends only what the
// caller did on it (its names, its portal session). Null when there is no bus or it cannot be
// reached, with why in `error`.
GDBusConnection* OpenSessionBus(std::string& error);

} // namespace zv::user::gtk
