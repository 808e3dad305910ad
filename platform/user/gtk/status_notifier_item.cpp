/*
 * Publishes a tray icon as a StatusNotifierItem object on a private session bus connection and
 * passes hosts' clicks on to the icon's window. Register first checks that a watcher owns its
 * name, then Export registers the object, the menu and a unique bus name, and watches the
 * watcher's name so the item registers with each owner. Property reads and clicks use the current
 * TrayIconState; Change replaces that state and emits signals for what changed so hosts read it
 * again. The destructor unregisters everything and closes the connection, which releases the name.
 */
#include "platform/user/gtk/status_notifier_item.h"

#include "platform/user/gtk/dbus_menu.h"
#include "platform/user/gtk/icon_pixels.h"
#include "platform/user/gtk/session_bus.h"
#include "platform/user/input_events.h"
#include "platform/user/messages.h"

#include <unistd.h>

#include <atomic>
#include <vector>

namespace zv::user::gtk {
namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// A bound on the sync calls to the bus daemon and on the watcher registration, in milliseconds.
constexpr int kBusCallTimeoutMs = 2000;
// The sizes hosts ask for most; the icon's own size comes first.
const std::vector<int> kPixmapSizes{16, 22, 24, 32, 48};

// The interface the exported object declares: GDBus routes method calls to OnMethod and property
// reads to OnGetProperty against this description, and no property is writable.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* InterfaceInfo()
{
    // Parsed once and kept for the program's life; interfaces[0] is the single interface the XML
    // declares.
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node->interfaces[0];
}

// A sync call to the bus daemon itself; null on failure.
GVariant* CallBus(GDBusConnection* connection, const char* method, GVariant* parameters, const char* replyType)
{
    // The error is discarded: callers only see whether a reply came back.
    return g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE(replyType),
                                       G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, nullptr);
}

std::string ProgramName()
{
    const char* name = g_get_prgname();
    // Used when GLib has no program name, for both Id and a Title with no tip.
    return name && *name ? name : "zelvante";
}

bool HasPixels(HICON icon)
{
    // Builds the pixbuf only to test it, and releases it at once.
    GdkPixbuf* pixbuf = PixbufOfIcon(icon);
    if (pixbuf)
        g_object_unref(pixbuf);
    return pixbuf != nullptr;
}

GVariant* EmptyPixmaps()
{
    // An array of (iiay) with no elements, for pixmap properties that have nothing to show.
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

} // namespace

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Register(const TrayIconState& state)
{
    std::string error;
    // A connection of the item's own, so closing it in the destructor releases the item's name
    // without touching other users of the bus.
    GDBusConnection* connection = OpenSessionBus(error);
    if (!connection)
        return nullptr;
    bool watched = false;
    // A failed call counts the same as no watcher, and the connection is closed and released
    // before returning null.
    if (GVariant* reply = CallBus(connection, "NameHasOwner", g_variant_new("(s)", kWatcherName), "(b)")) {
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        watched = has != FALSE;
        g_variant_unref(reply);
    }
    if (!watched) {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        return nullptr;
    }
    static std::atomic<unsigned> counter{0};
    // The pid and a per-process counter keep names distinct: a second item in process 4321 gets
    // org.kde.StatusNotifierItem-4321-2.
    const std::string name =
        "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(connection, name, state));
    // On failure the unique_ptr destroys the item, and its destructor undoes whatever parts of
    // Export succeeded.
    if (!item->Export())
        return nullptr;
    return item;
}

StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, std::string busName, const TrayIconState& state)
    : m_connection(connection), m_busName(std::move(busName)), m_state(state)
{
}

bool StatusNotifierItem::Export()
{
    // The method and get-property handlers; there is no set-property handler.
    static const GDBusInterfaceVTable vtable{&StatusNotifierItem::OnMethod, &StatusNotifierItem::OnGetProperty,
                                             nullptr, {}};
    // Registered with `this` as user data and no free function, so the item must outlive the
    // registration, which the destructor removes.
    m_registration =
        g_dbus_connection_register_object(m_connection, kItemPath, InterfaceInfo(), &vtable, this, nullptr, nullptr);
    // The menu is exported at kMenuPath, the path the Menu property reports.
    m_menu = std::make_unique<DbusMenu>(m_connection, kMenuPath, m_state.hwnd, m_state.id);
    guint32 owned = 0;
    // DO_NOT_QUEUE: the name is ours alone or not at all.
    if (GVariant* reply = CallBus(m_connection, "RequestName", g_variant_new("(su)", m_busName.c_str(), 4u), "(u)")) {
        // The bus answers 1 when the name is now ours as its primary owner; with DO_NOT_QUEUE any
        // other answer means we did not get it.
        g_variant_get(reply, "(u)", &owned);
        g_variant_unref(reply);
    }
    // All three parts must succeed before the watch is set up; a failure here leaves m_watch at 0.
    if (m_registration == 0 || !m_menu->Exported() || owned != 1)
        return false;
    // Called now for the watcher there is, and again for each one that takes the name later.
    m_watch = g_bus_watch_name_on_connection(
        m_connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar* owner, gpointer self) {
            // Runs with the unique name of the name's current owner; the + turns each lambda
            // without captures into the plain function pointer GLib takes.
            static_cast<StatusNotifierItem*>(self)->RegisterWith(owner);
        },
        +[](GDBusConnection*, const gchar*, gpointer self) {
            // When the watcher leaves, clearing this lets RegisterWith register again with
            // whichever process owns the name next.
            static_cast<StatusNotifierItem*>(self)->m_watcherRegisteredWith.clear();
        },
        this, nullptr);
    return true;
}

StatusNotifierItem::~StatusNotifierItem()
{
    // The watch and the object are removed only when Export set them up; a failed Export leaves
    // them at 0.
    if (m_watch != 0)
        g_bus_unwatch_name(m_watch);
    if (m_registration != 0)
        g_dbus_connection_unregister_object(m_connection, m_registration);
    // Released while the connection is still open; the flush and the close come after.
    m_menu.reset();
    // Answers already given reach their hosts first (a menu's Hide/Show takes the icon away).
    g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
    // Closing the connection releases the name; the host drops the item when its owner leaves.
    g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_object_unref(m_connection);
}

void StatusNotifierItem::RegisterWith(const char* watcher)
{
    // Keeps the item from registering twice with the same watcher if its owner is reported again.
    if (m_watcherRegisteredWith == watcher)
        return;
    // Recorded before the call, since the call's reply is not awaited and its failure goes
    // unnoticed.
    m_watcherRegisteredWith = watcher;
    // Not waited for: a watcher may ask our properties before it answers.
    g_dbus_connection_call(m_connection, watcher, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", m_busName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           kBusCallTimeoutMs, nullptr, nullptr, nullptr);
}

void StatusNotifierItem::Change(const TrayIconState& state)
{
    // Both tests compare against the old state, so they run before it is overwritten.
    const bool newIcon = state.icon != m_state.icon;
    const bool newTip = state.tip != m_state.tip;
    m_state = state;
    if (newIcon)
        EmitSignal("NewIcon");
    // A tip change emits both NewTitle and NewToolTip, since Property derives both Title and
    // ToolTip from the tip.
    if (newTip) {
        EmitSignal("NewTitle");
        EmitSignal("NewToolTip");
    }
}

void StatusNotifierItem::EmitSignal(const char* name)
{
    // A null destination sends the signal to every listener on the bus.
    g_dbus_connection_emit_signal(m_connection, nullptr, kItemPath, kItemInterface, name, nullptr, nullptr);
}

void StatusNotifierItem::OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
{
    // Reads the state at the time of the call, so clicks after a Change go to the new hwnd and id.
    const TrayIconState& state = static_cast<StatusNotifierItem*>(self)->m_state;
    const std::string name = method;
    // Scroll and any other method skip the delivery, but every invocation still gets an empty
    // reply below.
    if (name == "Activate" || name == "SecondaryActivate" || name == "ContextMenu") {
        gint32 x = 0;
        gint32 y = 0;
        // The coordinates are used only by ContextMenu, which places the pointer there before the
        // right-button message.
        g_variant_get(parameters, "(ii)", &x, &y);
        UINT message = WM_LBUTTONUP;
        if (name == "SecondaryActivate") {
            message = WM_MBUTTONUP;
        } else if (name == "ContextMenu") {
            // The window opens its menu where the pointer is, as after a click on the icon.
            DeliverMouseMove(x, y);
            message = WM_RBUTTONUP;
        }
        DeliverTrayMouse(state.hwnd, state.id, message);
    }
    // Scroll means nothing to a tray icon's window.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* StatusNotifierItem::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                            const gchar* property, GError**, gpointer self)
{
    return static_cast<StatusNotifierItem*>(self)->Property(property);
}

GVariant* StatusNotifierItem::Property(const std::string& name) const
{
    // A tray tip that is empty falls back to the program name, for both Title and the tooltip's
    // title.
    const std::string title = m_state.tip.empty() ? ProgramName() : m_state.tip;
    if (name == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (name == "Id")
        return g_variant_new_string(ProgramName().c_str());
    if (name == "Title")
        return g_variant_new_string(title.c_str());
    if (name == "Status")
        return g_variant_new_string("Active");
    // WindowId 0: no window is reported with the item.
    if (name == "WindowId")
        return g_variant_new_int32(0);
    if (name == "IconPixmap")
        return IconPixmaps();
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
        return EmptyPixmaps();
    if (name == "IconName")
        // Hosts draw the pixmap; a named icon is the fallback when the handle gives none.
        return g_variant_new_string(HasPixels(m_state.icon) ? "" : "application-x-executable");
    if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName" ||
        name == "IconThemePath")
        return g_variant_new_string("");
    // The tooltip has no icon name, no pixmaps, the title as its heading, and an empty body.
    if (name == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", EmptyPixmaps(), title.c_str(), "");
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    if (name == "Menu")
        return g_variant_new_object_path(kMenuPath);
    // Properties with no answer here give null.
    return nullptr;
}

GVariant* StatusNotifierItem::IconPixmaps() const
{
    // `pixbuf` may be null, as HasPixels allows for; it is passed on to ArgbPicturesOf either way,
    // and only a non-null one is released.
    GdkPixbuf* pixbuf = PixbufOfIcon(m_state.icon);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const ArgbPicture& picture : ArgbPicturesOf(pixbuf, kPixmapSizes)) {
        // g_variant_new_fixed_array copies the bytes, so the value does not depend on `picture`
        // after the loop.
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, picture.bytes.data(), picture.bytes.size(), 1);
        g_variant_builder_add(&builder, "(ii@ay)", picture.width, picture.height, bytes);
    }
    if (pixbuf)
        g_object_unref(pixbuf);
    return g_variant_builder_end(&builder);
}

} // namespace zv::user::gtk
