// The desktop's side of tray items (StatusNotifierItem) for tests: a watcher of the test's own
// (sni_watcher.py, python3-gi) on a private session bus, and calls to a registered item as a host
// makes them, on a connection of the test's own.
#pragma once

#include "platform/testing/private_session_bus.h"
#include "platform/testing/test_process.h"

#include <gio/gio.h>

#include <cstddef>
#include <string>

namespace zv::testing {

class StatusNotifierHost {
public:
    // Connects to the bus (Connected() says whether it did); no watcher runs yet.
    explicit StatusNotifierHost(const PrivateSessionBus& bus);
    ~StatusNotifierHost();
    StatusNotifierHost(const StatusNotifierHost&) = delete;
    StatusNotifierHost& operator=(const StatusNotifierHost&) = delete;

    bool Connected() const { return m_connection != nullptr; }
    GDBusConnection* Connection() const { return m_connection; }

    // Starts the watcher and waits until it owns its name.
    bool StartWatcher();
    // Stops it by its pid; the name leaves the bus with it.
    void StopWatcher() { m_watcher.Stop(); }
    // What the watcher's present run wrote: "ready", "registered <service> <sender>", ...
    std::string WatcherOutput() const { return m_watcher.Output(); }
    // How many of its present run's lines start with the word.
    std::size_t WatcherSaid(const std::string& word) const;
    // The service of its last registration; empty before one.
    std::string LastRegistered() const;

    // A call to the item's object; null on failure, which `error` then names.
    GVariant* Call(const std::string& item, const std::string& path, const char* interface, const char* method,
                   GVariant* parameters, const char* replyType, std::string* error = nullptr) const;
    // One property of the item's org.kde.StatusNotifierItem; null on failure.
    GVariant* ItemProperty(const std::string& item, const char* name) const;
    bool NameOwned(const std::string& name) const;

private:
    const PrivateSessionBus& m_bus;
    GDBusConnection* m_connection = nullptr;
    BackgroundProcess m_watcher;
};

}  // namespace zv::testing
