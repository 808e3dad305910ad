// A tray icon as a StatusNotifierItem: the item the desktop shells of today (KDE Plasma, GNOME
// with its AppIndicator extension, and others) show where the XEmbed tray is gone. It exports
// org.kde.StatusNotifierItem and the icon's menu (dbus_menu.h) on a session bus connection of its
// own under a name of its own, registers with org.kde.StatusNotifierWatcher, and registers again
// with each watcher that takes that name later (a desktop shell restarting).
//
// Clicks reach the icon's window as its callback message: Activate as WM_LBUTTONUP,
// SecondaryActivate as WM_MBUTTONUP, ContextMenu(x, y) as WM_RBUTTONUP with the pointer placed at
// (x, y) first, so the window's own pop-up menu opens there.
//
// Display thread only (GLib's default context, where its calls are answered).
#pragma once

#include "platform/user/tray_area.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace zv::user::gtk {

class DbusMenu;

class StatusNotifierItem {
public:
    // Null when there is no session bus or no watcher on it: the desktop shows no such items.
    static std::unique_ptr<StatusNotifierItem> Register(const TrayIconState& state);
    // Leaves the bus: object gone, name released.
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // The icon or tip changed: the host hears NewIcon, NewToolTip and NewTitle.
    void Change(const TrayIconState& state);

    const std::string& BusName() const { return m_busName; }

private:
    StatusNotifierItem(GDBusConnection* connection, std::string busName, const TrayIconState& state);
    bool Export();
    void EmitSignal(const char* name);
    void RegisterWith(const char* watcher);

    static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                   GError**, gpointer self);
    GVariant* Property(const std::string& name) const;
    GVariant* IconPixmaps() const;

    GDBusConnection* m_connection;
    std::string m_busName;
    TrayIconState m_state;
    unsigned m_registration = 0;
    unsigned m_watch = 0;
    std::string m_watcherRegisteredWith; // the unique name of the watcher that has us
    std::unique_ptr<DbusMenu> m_menu;
};

} // namespace zv::user::gtk
