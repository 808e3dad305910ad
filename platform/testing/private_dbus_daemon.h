// A dbus-daemon of one test's own, the one way the test support runs a bus (PrivateSessionBus,
// BareSessionBus and PrivatePipeWire's session bus). It runs in the foreground as a child of this
// process, in a process group of its own, so it is stopped through the pid it was started as while
// that pid is still ours (unreaped), never through a pid read back from it.
#pragma once

#include "platform/testing/test_process.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace zv::testing {

class PrivateDbusDaemon {
public:
    // Starts `dbus-daemon --nofork --print-address=1` with `options` (its configuration and where it
    // listens) and `env`, its output appended to `logFile` (a file of its own when empty), and waits
    // until it prints its address: it listens then. False with Error().
    bool Start(const std::vector<std::string>& options, const EnvironmentVariables& env,
               const std::string& logFile = {});
    // SIGTERM, then SIGKILL, and reaped; nothing when it does not run. Also when the object goes.
    void Stop();

    // The address it printed.
    const std::string& Address() const { return m_address; }
    const std::string& Error() const { return m_error; }
    pid_t Pid() const { return m_daemon.Pid(); }

private:
    bool Fail(const std::string& error);

    BackgroundProcess m_daemon;
    std::string m_address;
    std::string m_error;
};

}  // namespace zv::testing
