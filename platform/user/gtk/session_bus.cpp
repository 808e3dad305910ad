/*
 * Finds the session bus's address in the environment and opens a private, authenticated bus
 * connection to it that does not end the program when it closes.
 */
#include "platform/user/gtk/session_bus.h"

#include <cstdlib>

namespace zv::user::gtk {

std::string SessionBusAddress()
{
    // A non-empty DBUS_SESSION_BUS_ADDRESS is returned as given; an empty one counts as unset.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        // Only a socket path that exists is used, escaped as D-Bus address values require; a
        // runtime dir of /run/user/1000 gives unix:path=/run/user/1000/bus.
        if (g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) {
            gchar* escaped = g_dbus_address_escape_value(socket.c_str());
            const std::string address = std::string("unix:path=") + escaped;
            g_free(escaped);
            return address;
        }
    }
    return {};
}

GDBusConnection* OpenSessionBus(std::string& error)
{
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        error = "no session bus (neither DBUS_SESSION_BUS_ADDRESS nor a bus in XDG_RUNTIME_DIR)";
        return nullptr;
    }
    GError* failure = nullptr;
    // A new connection rather than the shared one. The flags make it authenticate and register
    // with the bus daemon, which gives it the unique name that callers read.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    if (!connection) {
        error = failure ? failure->message : "the session bus cannot be reached";
        g_clear_error(&failure);
        return nullptr;
    }
    // The bus going away must not end the program.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    return connection;
}

} // namespace zv::user::gtk
