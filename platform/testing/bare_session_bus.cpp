#include "platform/testing/bare_session_bus.h"

#include "platform/testing/test_process.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zv::testing {

BareSessionBus::BareSessionBus(const std::string& folder)
{
    // The desktop's own session configuration, less where it looks for services and what it
    // includes, listening in the folder.
    std::ifstream standard("/usr/share/dbus-1/session.conf");
    std::ostringstream text;
    for (std::string line; std::getline(standard, line);) {
        if (line.find("servicedir") != std::string::npos || line.find("<include") != std::string::npos ||
            line.find("<listen>") != std::string::npos)
            continue;
        if (const std::size_t open = line.find("<busconfig>"); open != std::string::npos)
            line.insert(open + 11, "<listen>unix:path=" + folder + "/bare-bus</listen>");
        text << line << "\n";
    }
    const std::string config = folder + "/bare-bus.conf";
    std::ofstream(config) << text.str();
    // With --fork it returns once the bus listens, having printed the address and the daemon's pid.
    const RunResult launch =
        RunProcess({"dbus-daemon", "--config-file=" + config, "--fork", "--print-address=1", "--print-pid=1"},
                   CleanEnvironment(), std::chrono::seconds(10));
    std::istringstream lines(launch.output);
    std::string pid;
    std::getline(lines, m_address);
    std::getline(lines, pid);
    m_pid = static_cast<pid_t>(std::atoi(pid.c_str()));
    if (!launch.Success() || m_pid <= 0 || m_address.empty())
        m_error = "dbus-daemon did not start: " + launch.Describe();
}

BareSessionBus::~BareSessionBus()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

}  // namespace zv::testing
