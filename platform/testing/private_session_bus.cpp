/*
 * Starts a dbus-daemon of its own in a fresh mkdtemp folder. It uses a configuration written into
 * that folder, which listens on a socket there and permits every send, eavesdrop and name
 * ownership. The destructor stops the daemon and removes the folder.
 */
#include "platform/testing/private_session_bus.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace zv::testing {
namespace {

// The session bus's rules without the service directories.
std::string Configuration(const std::string& socket)
{
    // Lists no service directories, so nothing is bus-activated. EXTERNAL authentication checks
    // the peer's uid on the Unix socket.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><keep_umask/><listen>unix:path=" +
           socket +
           "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
}

}  // namespace

PrivateSessionBus::~PrivateSessionBus()
{
    m_daemon.Stop();
    if (!m_folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
}

bool PrivateSessionBus::Fail(const std::string& error)
{
    m_error = error;
    return false;
}

bool PrivateSessionBus::Start()
{
    if (!m_folder.empty()) return Fail("already started");
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/zv-bus-XXXXXX";
    if (!::mkdtemp(pattern.data())) return Fail("cannot make a folder like " + pattern + ": " + std::strerror(errno));
    m_folder = pattern;
    const std::string socket = m_folder + "/bus";
    const std::string config = m_folder + "/bus.conf";
    std::ofstream(config) << Configuration(socket);
    // CleanEnvironment() with nothing on top, so the daemon inherits no bus address of the test's
    // own; its log sits next to the configuration.
    if (!m_daemon.Start({"--config-file=" + config}, CleanEnvironment(), m_folder + "/dbus.log"))
        return Fail(m_daemon.Error());
    return true;
}

EnvironmentVariables PrivateSessionBus::ClientEnvironment() const
{
    // XDG_RUNTIME_DIR points at the bus's folder, so clients keep their runtime files inside it.
    return CleanEnvironment({{"DBUS_SESSION_BUS_ADDRESS", m_daemon.Address()}, {"XDG_RUNTIME_DIR", m_folder}});
}

}  // namespace zv::testing
