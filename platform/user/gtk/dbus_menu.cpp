/*
 * Serves a tray icon's menu over D-Bus through the dbusmenu interface described by kIntrospection.
 * GDBus delivers each method call to OnMethod, which hands it to one shared reader thread; there
 * Shared::Answer reads the menu from the owner window, compares it with the last read, bumps the
 * revision and emits LayoutUpdated when it differs, and then replies. Clicks are turned into
 * command ids and posted to the owner window as WM_COMMAND, only after the reply has gone out.
 * Shared is held by shared_ptr, both in the registration's user data and in every queued task, so
 * it stays alive past ~DbusMenu while a read is still queued. Its mutex guards the cached menu and
 * the revision.
 */
#include "platform/user/gtk/dbus_menu.h"

#include "platform/user/gtk/dbus_menu_layout.h"
#include "platform/user/gtk/serial_worker.h"
#include "platform/user/messages.h"
#include "platform/user/tray_menu.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zv::user::gtk {
namespace {

// Used when emitting signals; it must match the interface name in kIntrospection.
constexpr const char* kInterface = "com.canonical.dbusmenu";

// The argument signatures here must match the formats Answer passes to g_variant_get and
// g_variant_new.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/><arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/><arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/><arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/><arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/><arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/><arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/><arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/><arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/><arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/><arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated"><arg type="u" name="revision"/><arg type="i" name="parent"/></signal>
    <signal name="ItemActivationRequested"><arg type="i" name="id"/><arg type="u" name="timestamp"/></signal>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
  </interface>
</node>)xml";

// Reads are sent to the icon's window and may wait for it: one thread of their own, never the
// display thread, which that window's thread may itself be waiting for.
SerialWorker& MenuReader()
{
    // Allocated once and never deleted; every DbusMenu posts to this same worker.
    static SerialWorker* const reader = new SerialWorker();
    return *reader;
}

// "&s" borrows each string from the variant, so each one is copied into a std::string. The array
// is not consumed.
std::vector<std::string> Strings(GVariant* array)
{
    std::vector<std::string> strings;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    const gchar* text = nullptr;
    while (g_variant_iter_next(&iter, "&s", &text))
        strings.emplace_back(text);
    return strings;
}

std::vector<int> Ints(GVariant* array)
{
    std::vector<int> ints;
    GVariantIter iter;
    g_variant_iter_init(&iter, array);
    gint32 value = 0;
    while (g_variant_iter_next(&iter, "i", &value))
        ints.push_back(value);
    return ints;
}

} // namespace

// What the reader thread and the display thread share; outlives the exported object while a read
// is under way.
struct DbusMenu::Shared {
    // Takes a reference on the connection, dropped in the destructor. The path is copied.
    Shared(GDBusConnection* bus, const char* objectPath, HWND window, UINT icon)
        : connection(static_cast<GDBusConnection*>(g_object_ref(bus))), path(objectPath), owner(window), id(icon)
    {
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    GDBusConnection* connection; // a reference of its own
    std::string path;
    HWND owner;
    UINT id;
    std::mutex mutex;
    MenuView menu; // as read last
    // Raised by one on each change that Refresh sees; it is read under the mutex by GetLayout.
    guint32 revision = 1;

    ~Shared() { g_object_unref(connection); }

    // Reads the menu again; a change makes a new revision, announced. Reader thread.
    MenuView Refresh(bool* changed = nullptr)
    {
        // The read runs outside the lock because it goes to the owner window and may wait. A
        // failed read keeps the last menu and counts as unchanged.
        std::optional<MenuView> read = ReadTrayMenu(owner, id);
        std::lock_guard lock(mutex);
        const bool differs = read && !SameDbusMenu(*read, menu);
        if (differs) {
            menu = std::move(*read);
            ++revision;
            // Parent 0 announces that the whole layout changed. The signal is emitted while the
            // lock is held.
            g_dbus_connection_emit_signal(connection, nullptr, path.c_str(), kInterface, "LayoutUpdated",
                                          g_variant_new("(ui)", revision, 0), nullptr);
        }
        if (changed)
            *changed = differs;
        // Returns a copy made under the lock, so callers can use it after unlocking.
        return menu;
    }

    // The command of a clicked item, 0 for none. Reader thread: a host may click an item of a
    // layout read before (by an earlier item of this program, whose numbers are the same).
    UINT CommandOf(int item)
    {
        bool read = false;
        {
            std::lock_guard lock(mutex);
            // Reads only when nothing has been read yet; otherwise the cached layout answers.
            read = !menu.items.empty();
        }
        if (!read)
            Refresh();
        std::lock_guard lock(mutex);
        const MenuItemView* found = FindDbusMenuItem(menu, item);
        // Only enabled plain items, not separators or submenus, yield a command.
        if (!found || found->separator || found->submenu || found->grayed || found->disabled)
            return 0;
        return found->id;
    }

    // Only once the host has its answer: the command may take the icon away, and this connection
    // with it (Hide/Show brings the window back).
    void Run(UINT command) const
    {
        // Posted rather than sent, so the reader thread never waits on the owner window.
        if (command != 0)
            PostMessageA(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }

    // Dispatches on the method name. Each branch replies exactly once, and unknown names get
    // UnknownMethod.
    void Answer(GDBusMethodInvocation* invocation, const gchar* method, GVariant* parameters)
    {
        const std::string name = method;
        if (name == "Event") {
            gint32 item = 0;
            const gchar* event = nullptr;
            // The data and timestamp of the event are skipped by passing nullptr.
            g_variant_get(parameters, "(i&svu)", &item, &event, nullptr, nullptr);
            const UINT command = std::string(event) == "clicked" ? CommandOf(item) : 0;
            // The reply goes out before Run, as Run's comment requires.
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return Run(command);
        }
        if (name == "EventGroup") {
            GVariantIter* events = nullptr;
            g_variant_get(parameters, "(a(isvu))", &events);
            GVariantBuilder errors;
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            gint32 item = 0;
            const gchar* event = nullptr;
            std::vector<UINT> commands;
            // Every clicked item yields either a command or an entry in idErrors; other events
            // yield neither.
            while (g_variant_iter_next(events, "(i&svu)", &item, &event, nullptr, nullptr)) {
                if (std::string(event) != "clicked")
                    continue;
                if (const UINT command = CommandOf(item))
                    commands.push_back(command);
                else
                    g_variant_builder_add(&errors, "i", item);
            }
            g_variant_iter_free(events);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
            // The commands are posted in the order the events came, after the reply.
            for (const UINT command : commands)
                Run(command);
            return;
        }
        if (name == "GetLayout") {
            gint32 parent = 0;
            gint32 depth = -1;
            GVariant* names = nullptr;
            g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
            // Every GetLayout reads the menu again. The revision is taken after that read, so it
            // includes any change the read found.
            const MenuView read = Refresh();
            // Null when `parent` names no item, which is answered as InvalidArgs.
            GVariant* layout = DbusMenuLayout(read, parent, depth, Strings(names));
            g_variant_unref(names);
            guint32 current = 0;
            {
                std::lock_guard lock(mutex);
                current = revision;
            }
            if (!layout)
                return g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                                  "no such item");
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", current, layout));
        }
        if (name == "GetGroupProperties") {
            GVariant* ids = nullptr;
            GVariant* names = nullptr;
            g_variant_get(parameters, "(@ai@as)", &ids, &names);
            const MenuView read = Refresh();
            GVariantBuilder builder;
            g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
            // Ids with no item give no properties and are left out of the answer.
            for (const int item : Ints(ids))
                if (GVariant* properties = DbusMenuProperties(read, item, Strings(names)))
                    g_variant_builder_add(&builder, "(i@a{sv})", item, properties);
            g_variant_unref(ids);
            g_variant_unref(names);
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &builder));
        }
        if (name == "GetProperty") {
            gint32 item = 0;
            const gchar* property = nullptr;
            g_variant_get(parameters, "(i&s)", &item, &property);
            GVariant* properties = DbusMenuProperties(Refresh(), item, {property});
            GVariant* value = properties ? g_variant_lookup_value(properties, property, nullptr) : nullptr;
            // The properties result is sunk and then dropped: the looked-up value holds a
            // reference of its own.
            if (properties)
                g_variant_unref(g_variant_ref_sink(properties));
            if (!value)
                return g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                                  "no such item or property");
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        }
        if (name == "AboutToShow") {
            bool changed = false;
            // Answers whether this read changed the menu.
            Refresh(&changed);
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", changed));
        }
        if (name == "AboutToShowGroup") {
            bool changed = false;
            Refresh(&changed);
            GVariant* ids = nullptr;
            g_variant_get(parameters, "(@ai)", &ids);
            GVariantBuilder updates;
            g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
            // After a change, every requested id is reported as needing an update.
            if (changed)
                for (const int item : Ints(ids))
                    g_variant_builder_add(&updates, "i", item);
            g_variant_unref(ids);
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, nullptr));
        }
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
    }
};

namespace {

// Runs on GDBus's dispatch thread. `data` is the heap shared_ptr given at registration.
void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
              GDBusMethodInvocation* invocation, gpointer data)
{
    auto& shared = *static_cast<std::shared_ptr<DbusMenu::Shared>*>(data);
    const std::string name = method;
    // Everything reads the menu: on the reader thread, answered from there.
    g_object_ref(invocation);
    MenuReader().Post([shared, invocation, name, parameters = g_variant_ref(parameters)] {
        shared->Answer(invocation, name.c_str(), parameters);
        g_variant_unref(parameters);
        g_object_unref(invocation);
    });
}

// Fixed answers, with Version 3 and no icon theme paths; any other property name gives nullptr.
GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                        gpointer)
{
    const std::string name = property;
    if (name == "Version")
        return g_variant_new_uint32(3);
    if (name == "TextDirection")
        return g_variant_new_string("ltr");
    if (name == "Status")
        return g_variant_new_string("normal");
    if (name == "IconThemePath")
        return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

GDBusInterfaceInfo* InterfaceInfo()
{
    // Parsed once and never freed. The XML declares a single interface, which is interfaces[0].
    static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node->interfaces[0];
}

} // namespace

DbusMenu::DbusMenu(GDBusConnection* connection, const char* path, HWND owner, UINT id)
    : m_shared(std::make_shared<Shared>(connection, path, owner, id)), m_connection(connection)
{
    // Handles method calls and property reads; it has no setter, since every property is
    // read-only.
    static const GDBusInterfaceVTable vtable{&OnMethod, &OnGetProperty, nullptr, {}};
    // The user data is a heap copy of the shared_ptr, and the free function deletes it when GDBus
    // drops the registration. m_connection is kept without a reference of its own.
    m_registration = g_dbus_connection_register_object(
        connection, path, InterfaceInfo(), &vtable, new std::shared_ptr<Shared>(m_shared),
        +[](gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); }, nullptr);
}

DbusMenu::~DbusMenu()
{
    // A registration id of 0 means nothing is registered. Tasks that are still queued keep Shared
    // alive until they have run.
    if (m_registration != 0)
        g_dbus_connection_unregister_object(m_connection, m_registration);
}

} // namespace zv::user::gtk
