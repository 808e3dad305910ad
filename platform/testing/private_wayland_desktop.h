// A headless Wayland desktop with the ScreenCast portal, run privately over a PrivatePipeWire
// session: sway (software rendering, one output), xdg-desktop-portal-wlr with the shared-memory
// workaround preloaded (portal_shm_shim), and the xdg-desktop-portal front end on the session's
// bus. sway refuses to run as root, so under root it runs as uid 65534 in a folder of its own;
// everything else runs as the test. Every daemon is stopped by the pid this object started.
//
// Layout, under the session's folder: wayland/ (sway's runtime folder, its socket and
// configuration), portal-N.conf (each backend start's configuration); logs go to the session's
// logs/ (sway.log, portal-wlr-N.log, portal.log).
#pragma once

#include <string>

#include "platform/testing/private_pipewire.h"
#include "platform/testing/test_process.h"

namespace zv::testing {

struct WaylandDesktopOptions {
    std::string background = "#ff8800";
    int width = 1280;
    int height = 720;
    // The backend's picker: "none" shares the one output without asking; "simple" runs
    // `chooserCommand` and fails when it names no output.
    std::string chooser = "none";
    std::string chooserCommand;
};

class PrivateWaylandDesktop {
public:
    explicit PrivateWaylandDesktop(const PrivatePipeWire& session) : m_session(session) {}
    PrivateWaylandDesktop(const PrivateWaylandDesktop&) = delete;
    PrivateWaylandDesktop& operator=(const PrivateWaylandDesktop&) = delete;
    // Stops the front end, the backend and sway.
    ~PrivateWaylandDesktop();

    // Starts sway, then the backend (waited for on the bus), then the front end (waited for).
    // False with Error() when something did not come up.
    bool Start(const WaylandDesktopOptions& options = {});
    // Starts the compositor only: a desktop whose bus has no portal.
    bool StartCompositor(const WaylandDesktopOptions& options = {});
    // Replaces the backend by one with another picker (the front end stays).
    bool RestartBackend(const WaylandDesktopOptions& options);
    const std::string& Error() const { return m_error; }

    // The background colour of every output, as "#rrggbb", through swaymsg.
    bool SetBackground(const std::string& colour);
    // The output's mode, through swaymsg.
    bool SetResolution(int width, int height);

    // What a client of this desktop has in its environment on top of the session's:
    // WAYLAND_DISPLAY (the socket's full path), XDG_CURRENT_DESKTOP, XDG_SESSION_TYPE.
    EnvironmentVariables Environment() const;
    EnvironmentVariables ClientEnvironment() const;

private:
    bool Fail(const std::string& error);
    bool StartBackend(const WaylandDesktopOptions& options);
    bool WaitForBusName(const std::string& name, BackgroundProcess& owner);
    bool HasBusName(const std::string& name) const;
    RunResult Swaymsg(const std::string& command) const;

    const PrivatePipeWire& m_session;
    std::string m_error;
    std::string m_folder;  // sway's runtime folder
    std::string m_socket;  // its Wayland socket, full path
    std::string m_ipcSocket;
    BackgroundProcess m_sway;
    BackgroundProcess m_backend;
    BackgroundProcess m_frontEnd;
    unsigned m_backendStarts = 0;
};

}  // namespace zv::testing
