/*
 * Brings up a headless sway on top of a started PrivatePipeWire, then xdg-desktop-portal-wlr, then
 * the xdg-desktop-portal front end, in that order. StartCompositor writes sway's configuration
 * into its own folder, starts sway (as uid 65534 when the test is root) and polls until its
 * Wayland and IPC sockets exist and swaymsg answers. After that, each daemon counts as ready once
 * the session's bus reports an owner for its well-known name. The session's folder, logs and
 * environment are shared, and this object adds sway's socket and the desktop variables on top.
 */
#include "platform/testing/private_wayland_desktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace zv::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// sway and each portal get fifteen seconds to come up, and each single probe is bounded by
// kProbeTimeout.
constexpr auto kReadyTimeout = std::chrono::seconds(15);
constexpr auto kProbeTimeout = std::chrono::seconds(3);
// sway refuses root; nobody owns nothing of the machine's.
constexpr uid_t kCompositorUser = 65534;
// The bus names polled by WaitForBusName; RestartBackend also polls the backend's name until it is
// released.
constexpr const char* kBackendName = "org.freedesktop.impl.portal.desktop.wlr";
constexpr const char* kFrontEndName = "org.freedesktop.portal.Desktop";

// The start of a command that runs as the compositor's user: another user than root.
std::vector<std::string> AsCompositorUser()
{
    // A test that does not run as root starts sway and swaymsg directly, with no prefix.
    if (::geteuid() != 0)
        return {};
    const std::string user = std::to_string(kCompositorUser);
    // setpriv switches the real and effective uid and gid and drops supplementary groups before
    // running the rest of argv.
    return {"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups"};
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

} // namespace

PrivateWaylandDesktop::~PrivateWaylandDesktop()
{
    m_frontEnd.Stop();
    m_backend.Stop();
    m_sway.Stop();
}

bool PrivateWaylandDesktop::Fail(const std::string& error)
{
    m_error = error;
    return false;
}

bool PrivateWaylandDesktop::StartCompositor(const WaylandDesktopOptions& options)
{
    // The session's folder must already exist, because sway's folder is made inside it.
    if (m_session.Folder().empty())
        return Fail("the session has not started");
    m_folder = m_session.Folder() + "/wayland";
    // The compositor's user passes through the session's folder to its own.
    if (::chmod(m_session.Folder().c_str(), 0711) != 0 || (::mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST))
        return Fail("cannot make " + m_folder + ": " + std::strerror(errno));
    const std::string config = m_folder + "/sway.conf";
    // With the default options this writes "output * bg #ff8800 solid_color" and "output
    // HEADLESS-1 resolution 1280x720".
    if (!WriteFile(config, "output * bg " + options.background + " solid_color\n" + "output HEADLESS-1 resolution " +
                               std::to_string(options.width) + "x" + std::to_string(options.height) + "\n"))
        return Fail("cannot write " + config);
    // Under root, sway's user must own its 0700 runtime folder and its configuration, or it could
    // not create its sockets or read the file.
    if (::geteuid() == 0 && (::chown(m_folder.c_str(), kCompositorUser, kCompositorUser) != 0 ||
                             ::chown(config.c_str(), kCompositorUser, kCompositorUser) != 0))
        return Fail("cannot hand " + m_folder + " to uid 65534: " + std::strerror(errno));

    // sway gets only its own folder as its runtime folder and home, without the session's
    // variables. The WLR variables select the headless backend, software rendering, no input
    // devices and a single output.
    const EnvironmentVariables env = CleanEnvironment({
        {"XDG_RUNTIME_DIR", m_folder},
        {"HOME", m_folder},
        {"WLR_BACKENDS", "headless"},
        {"WLR_RENDERER", "pixman"},
        {"WLR_LIBINPUT_NO_DEVICES", "1"},
        {"WLR_HEADLESS_OUTPUTS", "1"},
    });
    std::vector<std::string> argv = AsCompositorUser();
    argv.insert(argv.end(), {"sway", "-c", config});
    if (!m_sway.Start(argv, env, m_session.LogFolder() + "/sway.log"))
        return Fail("cannot start sway: " + m_sway.Output());
    const auto deadline = Clock::now() + kReadyTimeout;
    for (;;) {
        std::error_code error;
        // Rescanned each round. A name starting with wayland- that is not a .lock file is the
        // display socket, and a name starting with sway-ipc. is the IPC socket.
        for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                m_socket = entry.path().string();
            if (name.rfind("sway-ipc.", 0) == 0)
                m_ipcSocket = entry.path().string();
        }
        // Sockets alone are not enough; swaymsg answering get_outputs shows that sway serves IPC.
        if (!m_socket.empty() && !m_ipcSocket.empty() && Swaymsg("-t get_outputs").Success())
            return true;
        if (!m_sway.Running())
            return Fail("sway exited: " + m_sway.Status().Describe() + "\n" + m_sway.Output());
        if (Clock::now() >= deadline)
            return Fail("sway did not make its sockets in time");
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool PrivateWaylandDesktop::Start(const WaylandDesktopOptions& options)
{
    // StartBackend needs sway's socket in ClientEnvironment(), so the compositor comes first.
    if (!StartCompositor(options) || !StartBackend(options))
        return false;
    // After the backend, or the front end would start an unpatched one itself.
    if (!m_frontEnd.Start({"/usr/libexec/xdg-desktop-portal", "--verbose"}, ClientEnvironment(),
                          m_session.LogFolder() + "/portal.log"))
        return Fail("cannot start xdg-desktop-portal: " + m_frontEnd.Output());
    return WaitForBusName(kFrontEndName, m_frontEnd);
}

bool PrivateWaylandDesktop::RestartBackend(const WaylandDesktopOptions& options)
{
    // The front end keeps running; only the backend process is replaced.
    m_backend.Stop();
    // The bus lets the name go once it has seen the connection close; a call to the name before
    // the new backend has it would start an unpatched one.
    const auto deadline = Clock::now() + kReadyTimeout;
    // Polls until the old backend's name is released, or fails after fifteen seconds.
    while (HasBusName(kBackendName)) {
        if (Clock::now() >= deadline)
            return Fail(std::string(kBackendName) + " stayed on the bus after its daemon stopped");
        std::this_thread::sleep_for(kPollInterval);
    }
    return StartBackend(options);
}

bool PrivateWaylandDesktop::HasBusName(const std::string& name) const
{
    // Asks the bus daemon itself, over the session's bus, whether any connection owns the name;
    // gdbus prints the boolean reply, such as (true,).
    const RunResult answer = m_session.Run({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                            "--object-path", "/org/freedesktop/DBus", "--method",
                                            "org.freedesktop.DBus.NameHasOwner", name},
                                           kProbeTimeout);
    // A failed call counts as no owner, so WaitForBusName keeps polling.
    return answer.Success() && answer.output.find("true") != std::string::npos;
}

bool PrivateWaylandDesktop::StartBackend(const WaylandDesktopOptions& options)
{
    // Numbered per start so every restart keeps its own configuration and log: the first start
    // writes portal-1.conf and logs to portal-wlr-1.log, and a restart writes portal-2.conf.
    const std::string config = m_session.Folder() + "/portal-" + std::to_string(++m_backendStarts) + ".conf";
    std::string text = "[screencast]\nchooser_type=" + options.chooser + "\noutput_name=HEADLESS-1\nmax_fps=30\n";
    if (!options.chooserCommand.empty())
        text += "chooser_cmd=" + options.chooserCommand + "\n";
    if (!WriteFile(config, text))
        return Fail("cannot write " + config);
    EnvironmentVariables env = ClientEnvironment();
    // Only the backend gets the shim, whose path comes from the ZV_PORTAL_SHM_SHIM build
    // definition.
    env["LD_PRELOAD"] = ZV_PORTAL_SHM_SHIM;
    if (!m_backend.Start({"/usr/libexec/xdg-desktop-portal-wlr", "-l", "DEBUG", "-c", config}, env,
                         m_session.LogFolder() + "/portal-wlr-" + std::to_string(m_backendStarts) + ".log"))
        return Fail("cannot start xdg-desktop-portal-wlr: " + m_backend.Output());
    return WaitForBusName(kBackendName, m_backend);
}

bool PrivateWaylandDesktop::WaitForBusName(const std::string& name, BackgroundProcess& owner)
{
    const auto deadline = Clock::now() + kReadyTimeout;
    for (;;) {
        if (HasBusName(name))
            return true;
        // A daemon that died fails at once with its status and output, rather than waiting for the
        // deadline.
        if (!owner.Running())
            return Fail(name + ": its daemon exited (" + owner.Status().Describe() + ")\n" + owner.Output());
        if (Clock::now() >= deadline)
            return Fail(name + " did not appear on the bus in time");
        std::this_thread::sleep_for(kPollInterval);
    }
}

RunResult PrivateWaylandDesktop::Swaymsg(const std::string& command) const
{
    std::vector<std::string> argv = AsCompositorUser();
    argv.insert(argv.end(), {"swaymsg", "-s", m_ipcSocket});
    // swaymsg takes the command as words.
    std::size_t start = 0;
    // Each space ends a word: "-t get_outputs" becomes "-t" and "get_outputs".
    while (start < command.size()) {
        const std::size_t end = command.find(' ', start);
        argv.push_back(command.substr(start, end - start));
        start = end == std::string::npos ? command.size() : end + 1;
    }
    // Runs with sway's folder as XDG_RUNTIME_DIR and, under root, as sway's user, like sway
    // itself.
    return RunProcess(argv, CleanEnvironment({{"XDG_RUNTIME_DIR", m_folder}}), kProbeTimeout);
}

bool PrivateWaylandDesktop::SetBackground(const std::string& colour)
{
    // Success leaves m_error untouched; failure records swaymsg's outcome.
    const RunResult result = Swaymsg("output * bg " + colour + " solid_color");
    if (!result.Success())
        return Fail("swaymsg failed: " + result.Describe());
    return true;
}

bool PrivateWaylandDesktop::SetResolution(int width, int height)
{
    const RunResult result =
        Swaymsg("output HEADLESS-1 resolution " + std::to_string(width) + "x" + std::to_string(height));
    if (!result.Success())
        return Fail("swaymsg failed: " + result.Describe());
    return true;
}

EnvironmentVariables PrivateWaylandDesktop::Environment() const
{
    // Starts from the session's variables and adds the desktop's. WAYLAND_DISPLAY is a full path
    // because clients' XDG_RUNTIME_DIR is the session's run/, not sway's folder.
    EnvironmentVariables variables = m_session.Environment();
    variables["WAYLAND_DISPLAY"] = m_socket;
    variables["XDG_CURRENT_DESKTOP"] = "sway";
    variables["XDG_SESSION_TYPE"] = "wayland";
    return variables;
}

EnvironmentVariables PrivateWaylandDesktop::ClientEnvironment() const
{
    return CleanEnvironment(Environment());
}

} // namespace zv::testing
