// The desktop's own PipeWire, WirePlumber and session bus, run privately for one test in a
// temporary folder: nothing reaches the user's session, and every daemon is stopped by the pid
// this object started (the bus is a PrivateDbusDaemon). WirePlumber runs with its hardware monitors (ALSA, V4L2, libcamera,
// Bluetooth) off, so only the test's own nodes exist, and with one extra script that it loads
// after its policy scripts: the metadata that script publishes is how readiness is seen.
//
// Layout of the folder: run/ (XDG_RUNTIME_DIR: the bus and PipeWire sockets), config/, state/,
// cache/, data/ (the other XDG folders; the cache holds GStreamer's plugin registry, made afresh
// by the first GStreamer client), logs/ (one file per daemon, per client started through this
// object, and session.log with the readiness times), frames/ (consumers' output), v4l2/ (see
// V4l2StandIn).
#pragma once

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/gst_clients.h"
#include "platform/testing/private_dbus_daemon.h"
#include "platform/testing/test_process.h"

namespace zv::testing {

class PrivatePipeWire {
public:
    struct ReadyTimes {
        std::chrono::milliseconds bus{0};          // dbus-daemon printing its address (it listens then)
        std::chrono::milliseconds pipeWire{0};     // `pw-cli info 0` answering
        std::chrono::milliseconds wirePlumber{0};  // its policy scripts loaded
    };

    PrivatePipeWire() = default;
    PrivatePipeWire(const PrivatePipeWire&) = delete;
    PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;
    // Stops WirePlumber, PipeWire and the bus by their pids and removes the folder. Clients started
    // through this object are the caller's: let them go first.
    ~PrivatePipeWire();

    // Makes the folder and starts the bus, PipeWire and WirePlumber, each waited for. False with
    // Error() when something did not come up (LogTail() has the daemons' side).
    bool Start();
    const std::string& Error() const { return m_error; }

    // Sends `signal` to PipeWire by its pid (SIGKILL plays a crash) and waits until it is gone;
    // WirePlumber leaves with it (it exits when its connection drops) and is waited for too, or
    // stopped if it stays.
    bool StopPipeWire(int signal = SIGTERM);
    // Starts PipeWire and WirePlumber again and waits for both.
    bool StartPipeWire();

    // The variables a client needs: XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, XDG_CONFIG_HOME,
    // XDG_STATE_HOME, XDG_CACHE_HOME, XDG_DATA_HOME, and DBUS_SYSTEM_BUS_ADDRESS pointing at a
    // socket that does not exist, so nothing reaches the machine's system bus; PIPEWIRE_REMOTE is
    // pipewire-0, the socket in XDG_RUNTIME_DIR, over whatever the test's own environment says.
    EnvironmentVariables Environment() const;
    // A child's whole environment: CleanEnvironment() with Environment() on top.
    EnvironmentVariables ClientEnvironment() const;

    const std::string& Folder() const { return m_folder; }
    std::string RuntimeFolder() const { return m_folder + "/run"; }
    std::string LogFolder() const { return m_folder + "/logs"; }
    pid_t PipeWirePid() const { return m_pipeWire.Pid(); }
    pid_t WirePlumberPid() const { return m_wirePlumber.Pid(); }
    // How long the last start of each daemon took to be ready.
    const ReadyTimes& Times() const { return m_times; }

    // The last `lines` lines of every log in logs/, each under a header: for failure messages.
    std::string LogTail(std::size_t lines = 30) const;

    // Runs a client with ClientEnvironment().
    RunResult Run(const std::vector<std::string>& argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Starts a client in the background with ClientEnvironment(), its output in logs/<logName>.log.
    BackgroundProcess StartClient(const std::vector<std::string>& argv, const std::string& logName) const;

    // The properties of the node whose node.name is `nodeName`, as text (numbers and booleans as
    // JSON writes them), and its state under "info.state" ("suspended", "idle", "running"), read
    // from pw-dump by node_properties.py; nothing when there is no such node or pw-dump failed
    // (then `error` says why).
    std::optional<std::map<std::string, std::string>> NodeProperties(const std::string& nodeName,
                                                                    std::string* error = nullptr) const;
    // Polls NodeProperties until the node is there (true) or `timeout` has passed.
    bool WaitForNode(const std::string& nodeName, std::chrono::milliseconds timeout) const;
    // Polls until no node has that name.
    bool WaitForNodeGone(const std::string& nodeName, std::chrono::milliseconds timeout) const;

    // A stand-in camera (gst-launch-1.0 videotestsrc ! pipewiresink), its log logs/camera-<name>-N.log.
    BackgroundProcess StartTestCamera(const TestCameraOptions& options) const;
    // Takes `options.frames` frames of the node like another program would, through
    // gst-launch-1.0 pipewiresrc ! caps ! videoconvert ! caps ! filesink.
    ConsumeResult Consume(const std::string& nodeName, const ConsumeOptions& options = {}) const;
    // The same in the background (options.frames 0: until stopped); its log logs/consumer-N.log.
    BackgroundConsumer StartConsumer(const std::string& nodeName, const ConsumeOptions& options) const;

private:
    bool Fail(const std::string& error);
    bool StartBus();
    bool StartPipeWireDaemon();
    bool StartWirePlumber();
    bool WriteWirePlumberConfig();
    std::string NextFileName(const std::string& stem) const;

    std::string m_folder;
    std::string m_error;
    PrivateDbusDaemon m_bus;
    BackgroundProcess m_pipeWire;
    BackgroundProcess m_wirePlumber;
    ReadyTimes m_times;
    mutable unsigned m_counter = 0;
};

}  // namespace zv::testing
