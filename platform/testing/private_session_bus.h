// A session bus of one test's own: dbus-daemon (PrivateDbusDaemon) listening on a socket in a fresh
// temporary folder, with no service activation (nothing starts behind the test's back). Nothing
// reaches the user's session.
#pragma once

#include "platform/testing/private_dbus_daemon.h"
#include "platform/testing/test_process.h"

#include <string>

namespace zv::testing {

class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    // Stops the daemon and removes the folder.
    ~PrivateSessionBus();

    // Makes the folder, starts the daemon and waits until it listens. False with Error().
    bool Start();
    const std::string& Error() const { return m_error; }

    // For DBUS_SESSION_BUS_ADDRESS.
    const std::string& Address() const { return m_daemon.Address(); }
    const std::string& Folder() const { return m_folder; }
    // A child's environment: CleanEnvironment() with this bus as its session bus.
    EnvironmentVariables ClientEnvironment() const;

private:
    bool Fail(const std::string& error);

    std::string m_folder;
    std::string m_error;
    PrivateDbusDaemon m_daemon;
};

}  // namespace zv::testing
