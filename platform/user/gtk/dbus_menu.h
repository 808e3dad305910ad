// The tray icon's menu exported as com.canonical.dbusmenu, for hosts that draw an item's menu
// themselves. The menu is the one the icon's window tracks for a right click (tray_menu.h), read
// afresh for each layout asked for; a changed menu gets a new revision and LayoutUpdated. A
// "clicked" event posts the item's WM_COMMAND to the window, as choosing it in the pop-up would.
#pragma once

#include "platform/user/user_types.h"

#include <gio/gio.h>

#include <memory>

namespace zv::user::gtk {

class DbusMenu {
public:
    // Exports the menu at `path` on the connection. Display thread (GLib's default context).
    DbusMenu(GDBusConnection* connection, const char* path, HWND owner, UINT id);
    // Takes the object off the bus; a read under way finishes harmlessly.
    ~DbusMenu();
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;

    bool Exported() const { return m_registration != 0; }

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    GDBusConnection* m_connection;
    unsigned m_registration = 0;
};

} // namespace zv::user::gtk
