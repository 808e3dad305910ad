// Child processes of end-to-end tests: each runs with an environment the test spells out, so no
// variable of the user's desktop session (PipeWire, WirePlumber, D-Bus, XDG runtime folders)
// reaches a private daemon or client. A child leads its own process group; it is signalled through
// that group while it is unreaped, and always reaped before its owner lets go of it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace zv::testing {

using EnvironmentVariables = std::map<std::string, std::string>;

// `base` less every variable that points a program at a desktop session (names starting with
// PIPEWIRE_, WIREPLUMBER_, SPA_, PULSE_, DBUS_ or XDG_, and WAYLAND_DISPLAY), then `extra` on top.
EnvironmentVariables CleanEnvironment(const EnvironmentVariables& extra, const EnvironmentVariables& base);
// The same over this process's own environment.
EnvironmentVariables CleanEnvironment(const EnvironmentVariables& extra = {});
// This process's environment as a map.
EnvironmentVariables CurrentEnvironment();

struct ExitStatus {
    int code = -1;          // the exit code when it exited; 127 when the program could not be run
    int signal = 0;         // the signal that ended it, else 0
    bool timedOut = false;  // killed for running past its time limit
    bool Success() const { return !timedOut && signal == 0 && code == 0; }
    // "exit 0", "exit 3", "signal 9", "timed out (signal 9)", for failure messages.
    std::string Describe() const;
};

struct RunResult {
    ExitStatus status;
    std::string output;  // standard output
    std::string errors;  // standard error (also why the program could not be run)
    bool Success() const { return status.Success(); }
    // The status and the end of the standard error, for failure messages.
    std::string Describe() const;
};

// Where `name` lies on the environment's PATH (a name holding a '/' as it is); empty when nowhere.
std::string FindProgram(const std::string& name, const EnvironmentVariables& env);

// Runs `argv` (argv[0] found on the environment's PATH unless it holds a '/') with exactly `env`
// and standard input on /dev/null, and collects its output until it has exited and its output is
// closed. Past `timeout` its process group is killed and reaped. Output still held open by
// something it left behind is read only until the time limit.
RunResult RunProcess(const std::vector<std::string>& argv, const EnvironmentVariables& env,
                     std::chrono::milliseconds timeout);

// A child running in the background, its standard output and error appended to one file.
// Stopped (SIGTERM, then SIGKILL) and reaped when the object dies.
class BackgroundProcess {
public:
    BackgroundProcess() = default;
    BackgroundProcess(BackgroundProcess&& other) noexcept;
    BackgroundProcess& operator=(BackgroundProcess&& other) noexcept;
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    ~BackgroundProcess();

    // Starts `argv` as RunProcess does, its output appended to `logFile`; with no log file given it
    // goes to a file of its own under TMPDIR (or /tmp) that is removed with the object. False when
    // the program could not be started (Output() says why). A running child is stopped first.
    bool Start(const std::vector<std::string>& argv, const EnvironmentVariables& env, const std::string& logFile = {});

    pid_t Pid() const { return m_pid; }
    // True until it has exited (it is reaped then).
    bool Running();
    // Waits up to `timeout` for it to exit by itself; true once it has.
    bool WaitForExit(std::chrono::milliseconds timeout);
    // SIGTERM to its process group, up to `grace` for it to exit, then SIGKILL; reaped in any case.
    // Returns how it ended (also when it had ended before).
    ExitStatus Stop(std::chrono::milliseconds grace = std::chrono::seconds(3));
    // Sends `signal` to its process group while it runs (for tests of a daemon's crash).
    void Kill(int signal);
    // How it ended; code -1 while it runs or when it never started.
    const ExitStatus& Status() const { return m_status; }
    // Its output so far (or why it could not be started).
    std::string Output() const;
    const std::string& LogFile() const { return m_logFile; }

private:
    bool Reap(bool block);
    void Release();

    pid_t m_pid = -1;
    ExitStatus m_status;
    std::string m_logFile;
    std::string m_startError;  // why it could not be started
    bool m_ownsLogFile = false;
    bool m_running = false;
};

}  // namespace zv::testing
