#include "platform/testing/bare_session_bus.h"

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
    m_daemon.Start({"--config-file=" + config}, CleanEnvironment(), folder + "/bare-bus.log");
}

}  // namespace zv::testing
