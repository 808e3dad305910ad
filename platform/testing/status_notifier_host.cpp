/*
 * Tests use this to play the desktop's tray host against a private session bus. It runs a watcher
 * script as a child process and reads that child's output to see readiness and registrations. It
 * also holds its own GDBus connection for calling an item's methods and properties. The connection
 * is made in the constructor and may be null, so callers check Connected() first. StartWatcher
 * must succeed before WatcherSaid or LastRegistered can report anything. The destructor stops the
 * watcher before closing the connection.
 */
#include "platform/testing/status_notifier_host.h"

#include <chrono>
#include <thread>

namespace zv::testing {
namespace {

// StartWatcher gives the watcher this long to print "ready". It checks the watcher's output every
// kPollInterval.
constexpr auto kReadyTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(5);
// Each D-Bus call here may wait this many milliseconds for a reply.
constexpr int kCallTimeoutMs = 10000;

}  // namespace

StatusNotifierHost::StatusNotifierHost(const PrivateSessionBus& bus) : m_bus(bus)
{
    // The flags make this a client that authenticates and joins the bus as a member. Any error is
    // dropped, so on failure m_connection stays null.
    m_connection = g_dbus_connection_new_for_address_sync(
        bus.Address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

StatusNotifierHost::~StatusNotifierHost()
{
    // The watcher is stopped first, so its name leaves the bus before this connection closes.
    m_watcher.Stop();
    if (m_connection) {
        g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }
}

bool StatusNotifierHost::StartWatcher()
{
    // The watcher script is run with the bus's client environment, so it connects to this private
    // bus.
    if (!m_watcher.Start({"/usr/bin/python3", ZV_SNI_WATCHER}, m_bus.ClientEnvironment())) return false;
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    // StartWatcher returns false if the watcher exits or the deadline passes before a "ready" line
    // shows up.
    while (WatcherSaid("ready") == 0) {
        if (!m_watcher.Running() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

std::size_t StatusNotifierHost::WatcherSaid(const std::string& word) const
{
    // The whole output is read again on each call. Each line is then compared on its own.
    const std::string output = m_watcher.Output();
    std::size_t count = 0;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = output.find('\n', at);
        const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A line counts when it is exactly `word`, or `word` followed by a space. So "registered"
        // matches "registered :1.5 :1.7", but "ready" does not match "readyX".
        if (line == word || line.rfind(word + " ", 0) == 0) ++count;
        at = end == std::string::npos ? output.size() : end + 1;
    }
    return count;
}

std::string StatusNotifierHost::LastRegistered() const
{
    const std::string output = m_watcher.Output();
    const std::string word = "registered ";
    // Finds the last line that starts with "registered ", including a match at the very start of
    // the output.
    std::size_t at = output.rfind("\n" + word);
    at = at == std::string::npos ? (output.rfind(word, 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos) return {};
    const std::size_t start = at + word.size();
    // Returns the first field after the word. For "ready\nregistered :1.5 :1.7", at is 6 and start
    // is 17, which gives ":1.5". With no space after it, npos minus start reaches the end of the
    // text.
    return output.substr(start, output.find(' ', start) - start);
}

GVariant* StatusNotifierHost::Call(const std::string& item, const std::string& path, const char* interface,
                                   const char* method, GVariant* parameters, const char* replyType,
                                   std::string* error) const
{
    GError* failure = nullptr;
    // A non-null replyType makes GDBus check the reply's signature. `parameters` is consumed here
    // when it is a floating reference. The caller owns the reply.
    GVariant* reply = g_dbus_connection_call_sync(m_connection, item.c_str(), path.c_str(), interface, method,
                                                  parameters, replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &failure);
    if (failure) {
        if (error) *error = failure->message;
        g_error_free(failure);
    }
    return reply;
}

// The property comes from the standard Properties.Get call. The reply's "(v)" wrapper is taken
// off, and the caller owns the inner value.
GVariant* StatusNotifierHost::ItemProperty(const std::string& item, const char* name) const
{
    GVariant* reply = Call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), "(v)");
    GVariant* value = nullptr;
    if (reply) {
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
    }
    return value;
}

bool StatusNotifierHost::NameOwned(const std::string& name) const
{
    // Asks the bus daemon itself. A failed call also gives false, the same as "no owner".
    GVariant* reply = Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           g_variant_new("(s)", name.c_str()), "(b)");
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    return owned != FALSE;
}

}  // namespace zv::testing
