/*
 * Runs test child processes with exactly the environment they are given, each in its own process
 * group. Spawn forks and execs the child and learns whether exec worked through a close-on-exec
 * pipe. RunProcess runs a child to the end. It reads stdout and stderr through non-blocking pipes
 * until the child is reaped and both pipes are closed, or the deadline passes. BackgroundProcess
 * sends the child's output to a log file. It tracks whether the pid is still unreaped in
 * m_running, and every status query goes through Reap. Stop, or destruction, sends SIGTERM and
 * then SIGKILL to the group and always reaps.
 */
#include "platform/testing/test_process.h"

#include "platform/ks/devhost/wire/wire_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// This is the process's own environment, read by CurrentEnvironment.
extern char** environ;

namespace zv::testing {

namespace {

using Clock = std::chrono::steady_clock;
// WaitForExit uses this as its sleep between non-blocking reaps.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
// A poll never waits longer, so a child that exits while something it left holds its output open
// is still noticed.
constexpr int kMaxPollMs = 10;

bool SessionVariable(const std::string& name)
{
    // Any name starting with one of these counts as a session variable. For example,
    // "XDG_RUNTIME_DIR" is one, but "DISPLAY" is not.
    static const char* const prefixes[] = {"PIPEWIRE_", "WIREPLUMBER_", "SPA_", "PULSE_", "DBUS_", "XDG_"};
    for (const char* prefix : prefixes) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return name == "WAYLAND_DISPLAY";
}


using Fd = zv::devhost::UniqueFd;

// If the status shows neither an exit nor a signal, code stays -1 and signal stays 0.
ExitStatus Decode(int waitStatus)
{
    ExitStatus status;
    if (WIFEXITED(waitStatus)) {
        status.code = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        status.signal = WTERMSIG(waitStatus);
    }
    return status;
}

void SignalGroup(pid_t pid, int signal)
{
    // The child made its own group; should it have left it (a daemon's setsid) the pid still is one.
    if (::kill(-pid, signal) != 0 && errno == ESRCH) ::kill(pid, signal);
}

// Starts argv with its standard output and error on the given descriptors. Returns the pid, or -1
// with `error` set when it could not be run (then nothing is left to reap).
pid_t Spawn(const std::vector<std::string>& argv, const EnvironmentVariables& env, int outFd, int errFd, std::string& error)
{
    if (argv.empty()) {
        error = "no program given";
        return -1;
    }
    // The program is looked up on the child's PATH, not on this process's PATH.
    const std::string program = FindProgram(argv[0], env);
    if (program.empty()) {
        error = "cannot run " + argv[0] + ": not found on PATH";
        return -1;
    }
    // Everything the child needs is made before fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<std::string> arguments(argv);
    // These pointers point into `arguments` and `entries`. Both live until Spawn returns, which is
    // past the execve in the child.
    std::vector<char*> argPointers;
    for (std::string& argument : arguments) argPointers.push_back(argument.data());
    argPointers.push_back(nullptr);
    std::vector<std::string> entries;
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    std::vector<char*> envPointers;
    for (std::string& entry : entries) envPointers.push_back(entry.data());
    envPointers.push_back(nullptr);

    // The child's standard input comes from here. It is opened close-on-exec, and dup2 onto
    // descriptor 0 gives a copy without that flag.
    Fd null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    int execPipe[2];
    // The pipe is close-on-exec. A successful exec closes the child's write end, so the parent
    // reads end-of-file. A failed exec writes errno into it instead.
    if (!null.Valid() || ::pipe2(execPipe, O_CLOEXEC) != 0) {
        error = std::string("cannot prepare a child: ") + std::strerror(errno);
        return -1;
    }
    Fd execReader(execPipe[0]);
    Fd execWriter(execPipe[1]);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;

    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("fork failed: ") + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(null.Get(), 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        // The exec pipe stays open until exec closes it, which tells the parent exec worked.
        ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        // Signal handlers reset on exec, but ignored signals and the blocked mask carry over.
        // Restoring the defaults keeps the program from inheriting this process's settings.
        for (int signal : {SIGTERM, SIGINT, SIGPIPE, SIGCHLD, SIGHUP}) ::sigaction(signal, &defaultAction, nullptr);
        ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        ::execve(program.c_str(), argPointers.data(), envPointers.data());
        // Reports why exec failed. _exit skips this process's atexit handlers and destructors in
        // the copy.
        const int failure = errno;
        [[maybe_unused]] const ssize_t written = ::write(execWriter.Get(), &failure, sizeof failure);
        ::_exit(127);
    }
    // Also here, so the group exists before anyone signals it.
    ::setpgid(pid, pid);
    // The parent closes its own write end. Otherwise read would never see end-of-file after a
    // successful exec.
    execWriter.Reset();
    int failure = 0;
    ssize_t got;
    do {
        got = ::read(execReader.Get(), &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    // A full int means exec failed. The child has then called _exit(127), so it is reaped here and
    // no zombie is left. Zero bytes means exec worked.
    if (got == static_cast<ssize_t>(sizeof failure)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        error = "cannot run " + program + ": " + std::strerror(failure);
        return -1;
    }
    return pid;
}

// Reads what is there; false once the writer side is closed.
bool Drain(int fd, std::string& into)
{
    // The descriptor must be non-blocking. Drain returns true on EAGAIN (the pipe is still open)
    // and false on end-of-file or any other error.
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && errno == EAGAIN;
    }
}

std::string Tail(const std::string& text, std::size_t bytes)
{
    // For example, 5000 bytes with bytes=4000 gives "..." followed by the last 4000 bytes.
    return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

std::string TemporaryFolder()
{
    // An empty TMPDIR is treated the same as an unset one.
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

}  // namespace

std::string FindProgram(const std::string& name, const EnvironmentVariables& env)
{
    // A name containing '/' is returned without checking that it exists.
    if (name.find('/') != std::string::npos) return name;
    const auto path = env.find("PATH");
    // If the environment has no PATH, a fixed default list of folders is searched.
    std::stringstream folders(path != env.end() ? path->second : std::string("/usr/local/bin:/usr/bin:/bin"));
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry means the current folder. For example, "/bin::/usr/bin" tries
        // "./name" second.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat info {};
        // Only a regular file this process may execute is accepted. Folders with the same name are
        // skipped.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

EnvironmentVariables CurrentEnvironment()
{
    EnvironmentVariables variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        // Entries with no '=' or with an empty name are skipped. emplace keeps the first of any
        // duplicate names.
        if (equals == std::string::npos || equals == 0) continue;
        variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

EnvironmentVariables CleanEnvironment(const EnvironmentVariables& extra, const EnvironmentVariables& base)
{
    EnvironmentVariables variables;
    for (const auto& [name, value] : base) {
        // The filter applies only to `base`. Variables from `extra` may set session names again,
        // for example the address of a private bus.
        if (!SessionVariable(name)) variables.emplace(name, value);
    }
    for (const auto& [name, value] : extra) variables[name] = value;
    return variables;
}

EnvironmentVariables CleanEnvironment(const EnvironmentVariables& extra)
{
    return CleanEnvironment(extra, CurrentEnvironment());
}

std::string ExitStatus::Describe() const
{
    std::string text;
    // When the process was killed by a signal, the signal is reported instead of the exit code.
    if (signal != 0) {
        text = "signal " + std::to_string(signal);
    } else {
        text = "exit " + std::to_string(code);
    }
    return timedOut ? "timed out (" + text + ")" : text;
}

std::string RunResult::Describe() const
{
    std::string text = status.Describe();
    // Up to 4000 bytes of stderr are shown but only 1000 of stdout, since stderr usually holds the
    // reason for a failure.
    if (!errors.empty()) text += "; stderr: " + Tail(errors, 4000);
    if (!output.empty()) text += "; stdout: " + Tail(output, 1000);
    return text;
}

RunResult RunProcess(const std::vector<std::string>& argv, const EnvironmentVariables& env,
                     std::chrono::milliseconds timeout)
{
    RunResult result;
    int outPipe[2];
    int errPipe[2];
    // If setup fails, code 127 is reported the same way as "could not be run", with the reason in
    // errors.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        result.status.code = 127;
        result.errors = std::string("pipe failed: ") + std::strerror(errno);
        return result;
    }
    Fd outReader(outPipe[0]);
    Fd outWriter(outPipe[1]);
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.status.code = 127;
        result.errors = std::string("pipe failed: ") + std::strerror(errno);
        return result;
    }
    Fd errReader(errPipe[0]);
    Fd errWriter(errPipe[1]);

    std::string error;
    const pid_t pid = Spawn(argv, env, outWriter.Get(), errWriter.Get(), error);
    // The parent closes its write ends, so end-of-file arrives once the child and everything it
    // started have closed theirs.
    outWriter.Reset();
    errWriter.Reset();
    if (pid < 0) {
        result.status.code = 127;
        result.errors = error;
        return result;
    }
    ::fcntl(outReader.Get(), F_SETFL, O_NONBLOCK);
    ::fcntl(errReader.Get(), F_SETFL, O_NONBLOCK);

    const auto deadline = Clock::now() + timeout;
    bool reaped = false;
    for (;;) {
        // The child is reaped as soon as it exits, while its output keeps being read.
        if (!reaped) {
            int status = 0;
            pid_t done;
            do {
                done = ::waitpid(pid, &status, WNOHANG);
            } while (done < 0 && errno == EINTR);
            if (done == pid) {
                result.status = Decode(status);
                reaped = true;
            } else if (done < 0) {
                reaped = true;  // reaped elsewhere: nothing left to wait for
            }
        }
        // The loop finishes normally only when the child is reaped and both pipes have reached
        // end-of-file.
        if (reaped && !outReader.Valid() && !errReader.Valid()) break;
        const auto now = Clock::now();
        // If the child was reaped but something it left behind still holds a pipe open, the loop
        // ends here without setting timedOut.
        if (now >= deadline) {
            if (!reaped) {
                // The whole group is killed and a blocking reap follows, so the status is known.
                // The pipes are then drained one last time.
                SignalGroup(pid, SIGKILL);
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                result.status = Decode(status);
                result.status.timedOut = true;
            }
            if (outReader.Valid()) Drain(outReader.Get(), result.output);
            if (errReader.Valid()) Drain(errReader.Get(), result.errors);
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd fds[2];
        nfds_t count = 0;
        if (outReader.Valid()) fds[count++] = {outReader.Get(), POLLIN, 0};
        if (errReader.Valid()) fds[count++] = {errReader.Get(), POLLIN, 0};
        // The +1 makes the wait at least 1 ms when under a millisecond is left. For example, left
        // 0 gives wait 1, and left 500 gives wait 10.
        const int wait = static_cast<int>(std::min<long long>(left + 1, kMaxPollMs));
        // With both pipes closed and the child still unreaped, the loop only sleeps and reaps
        // again.
        if (count == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            continue;
        }
        if (::poll(fds, count, wait) < 0 && errno != EINTR) break;
        // A false from Drain means end-of-file. Reset closes that reader, which marks it as
        // finished.
        if (outReader.Valid() && !Drain(outReader.Get(), result.output)) outReader.Reset();
        if (errReader.Valid() && !Drain(errReader.Get(), result.errors)) errReader.Reset();
    }
    return result;
}

BackgroundProcess::BackgroundProcess(BackgroundProcess&& other) noexcept
    : m_pid(other.m_pid), m_status(other.m_status), m_logFile(std::move(other.m_logFile)),
      m_startError(std::move(other.m_startError)), m_ownsLogFile(other.m_ownsLogFile), m_running(other.m_running)
{
    // The moved-from object no longer runs or owns anything, so its destructor neither signals the
    // pid nor removes the log.
    other.m_pid = -1;
    other.m_ownsLogFile = false;
    other.m_running = false;
}

BackgroundProcess& BackgroundProcess::operator=(BackgroundProcess&& other) noexcept
{
    if (this != &other) {
        // This object's own child is stopped and its own log removed before it takes over the
        // other's.
        Release();
        m_pid = other.m_pid;
        m_status = other.m_status;
        m_logFile = std::move(other.m_logFile);
        m_startError = std::move(other.m_startError);
        m_ownsLogFile = other.m_ownsLogFile;
        m_running = other.m_running;
        other.m_pid = -1;
        other.m_ownsLogFile = false;
        other.m_running = false;
    }
    return *this;
}

BackgroundProcess::~BackgroundProcess()
{
    Release();
}

void BackgroundProcess::Release()
{
    // Stop comes first, so the child has been reaped before its log file is removed.
    Stop();
    if (m_ownsLogFile) ::unlink(m_logFile.c_str());
    m_ownsLogFile = false;
    m_logFile.clear();
    m_pid = -1;
}

bool BackgroundProcess::Start(const std::vector<std::string>& argv, const EnvironmentVariables& env,
                              const std::string& logFile)
{
    // Any earlier child is stopped and its owned log removed before a new start.
    Release();
    m_status = ExitStatus{};
    m_startError.clear();
    Fd log;
    if (logFile.empty()) {
        std::string pattern = TemporaryFolder() + "/zv-output-XXXXXX";
        // mkostemp fills in the XXXXXX in place, so `pattern` then holds the real file name.
        // O_APPEND keeps both streams' writes from overwriting each other.
        log.Reset(::mkostemp(pattern.data(), O_CLOEXEC | O_APPEND));
        if (log.Valid()) {
            m_logFile = pattern;
            m_ownsLogFile = true;
        }
    } else {
        // A log file the caller names is created with mode 0600 and appended to. It is not owned,
        // so it is never removed.
        log.Reset(::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
        if (log.Valid()) m_logFile = logFile;
    }
    if (!log.Valid()) {
        m_startError = "cannot open a log file (" + (logFile.empty() ? TemporaryFolder() : logFile) +
                       "): " + std::strerror(errno) + "\n";
        // The 127 matches what a failed exec reports.
        m_status.code = 127;
        return false;
    }
    // Stdout and stderr share the one descriptor. The child keeps its own copies, so closing `log`
    // on return is fine.
    m_pid = Spawn(argv, env, log.Get(), log.Get(), m_startError);
    if (m_pid < 0) {
        // The added newline makes Output() end with a complete line.
        m_startError += "\n";
        m_status.code = 127;
        return false;
    }
    m_running = true;
    return true;
}

bool BackgroundProcess::Reap(bool block)
{
    // A child that was never started, or was already reaped, counts as exited.
    if (!m_running) return true;
    int status = 0;
    pid_t done;
    do {
        // Without blocking, a return of 0 means the child still runs, and m_running stays true.
        done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == m_pid) {
        m_status = Decode(status);
        m_running = false;
    } else if (done < 0) {
        m_running = false;  // reaped elsewhere; how it ended is unknown
    }
    return !m_running;
}

// Asking whether it runs also reaps it and records its status.
bool BackgroundProcess::Running()
{
    return !Reap(false);
}

// The child is checked every 5 ms. A zero timeout checks only once.
bool BackgroundProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!Reap(false)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

ExitStatus BackgroundProcess::Stop(std::chrono::milliseconds grace)
{
    // If the child has already ended, its recorded status is returned without sending any signal.
    if (Reap(false)) return m_status;
    SignalGroup(m_pid, SIGTERM);
    if (!WaitForExit(grace)) {
        SignalGroup(m_pid, SIGKILL);
        Reap(true);
    }
    return m_status;
}

void BackgroundProcess::Kill(int signal)
{
    // Nothing is sent after the child is reaped, because its pid could then belong to another
    // process.
    if (!Reap(false)) SignalGroup(m_pid, signal);
}

std::string BackgroundProcess::Output() const
{
    std::ostringstream text;
    if (!m_logFile.empty()) {
        // The whole log is read on every call. The start error, if any, is added after it.
        std::ifstream file(m_logFile, std::ios::binary);
        text << file.rdbuf();
    }
    return text.str() + m_startError;
}

}  // namespace zv::testing
