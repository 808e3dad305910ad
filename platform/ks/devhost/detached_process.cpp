/*
 * Starts programs in a session of their own and later finds, checks and stops them through the
 * lock file each holds with its pid inside. SpawnDetached forks twice and gets the grandchild's
 * pid back through a pipe, since the middle process exits at once. LockHeld probes the lock with a
 * non-blocking flock, and ProcessGone reads /proc so that a zombie counts as gone.
 * SignalLockHolder joins these: it signals the pid from the file, then waits until the process has
 * left or the lock is free. FindCompanionProgram picks a program path from the environment, this
 * program's folder or a build path.
 */
#include "platform/ks/devhost/detached_process.h"

#include "platform/ks/devhost/wire/wire_socket.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace zv::devhost {

namespace {

// The pid written in a lock file; 0 when none can be read.
pid_t LockHolderPid(const std::string& lockPath)
{
    std::ifstream lockFile(lockPath);
    long pid = 0;
    // Non-numbers and values of 1 or less give 0, so a signal is never sent to a process group (0,
    // -1) or to pid 1.
    if (!(lockFile >> pid) || pid <= 1 || pid > INT_MAX) return 0;
    return static_cast<pid_t>(pid);
}

}  // namespace

pid_t SpawnDetached(const std::vector<std::string>& arguments, const std::string& logPath)
{
    // Everything the children need is made before fork: between fork and exec only
    // async-signal-safe calls are allowed.
    if (arguments.empty()) return -1;
    // The copy gives argv the non-const char pointers that execv takes, kept alive across both
    // forks.
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // Every descriptor is close-on-exec; the copies dup2 makes on 0, 1 and 2 lose that flag, so
    // only stdio reaches the program.
    UniqueFd null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    UniqueFd log(::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    int pidPipe[2];
    if (!null.Valid() || !log.Valid() || ::pipe2(pidPipe, O_CLOEXEC) != 0) return -1;
    UniqueFd pidReader(pidPipe[0]);
    UniqueFd pidWriter(pidPipe[1]);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;

    // The middle process calls setsid and forks again, then exits; the grandchild is no session
    // leader and is reparented away from this process.
    const pid_t middle = ::fork();
    if (middle < 0) return -1;
    if (middle == 0) {
        ::setsid();
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(null.Get(), 0);
            ::dup2(log.Get(), 1);
            ::dup2(log.Get(), 2);
            ::close_range(3, ~0u, 0);
            // Signals blocked or ignored here would be the child's too, and it must hear SIGTERM.
            ::sigaction(SIGTERM, &defaultAction, nullptr);
            ::sigaction(SIGINT, &defaultAction, nullptr);
            ::sigaction(SIGPIPE, &defaultAction, nullptr);
            ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // When the second fork fails nothing is written and the middle exits with 1.
        if (child > 0) {
            [[maybe_unused]] const ssize_t written = ::write(pidWriter.Get(), &child, sizeof child);
        }
        ::_exit(child > 0 ? 0 : 1);
    }
    // Closing this copy of the writer lets the read below see end-of-file when the middle exits
    // without writing, which gives -1.
    pidWriter.Reset();
    pid_t child = -1;
    ssize_t got;
    do {
        got = ::read(pidReader.Get(), &child, sizeof child);
    } while (got < 0 && errno == EINTR);
    // Reaps the middle process so it leaves no zombie.
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof child) ? child : -1;
}

bool ProcessGone(pid_t pid)
{
    // Signal 0 only probes; ESRCH means no such process. Any other failure, such as EPERM, falls
    // through to /proc.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // No readable stat file counts as gone.
    if (!std::getline(stat, line)) return true;
    // The state follows the last ')', since the name in parentheses may hold ')' or spaces: in "12
    // (a) b) Z 1" the letter two past it is 'Z'.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

bool LockHeld(const std::string& lockPath)
{
    UniqueFd fd(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    // Getting a shared lock means nobody holds it exclusively; it is released when fd closes. Only
    // EWOULDBLOCK means held; other errors give false.
    if (::flock(fd.Get(), LOCK_SH | LOCK_NB) == 0) return false;
    return errno == EWOULDBLOCK;
}

bool SignalLockHolder(const std::string& lockPath, int signal, std::chrono::milliseconds limit)
{
    // An unheld lock sends no signal.
    if (!LockHeld(lockPath)) return false;
    const pid_t pid = LockHolderPid(lockPath);
    if (pid == 0 || ::kill(pid, signal) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The lock alone cannot tell: another may take it the moment this one lets go (a client that
    // reopens the device starts a new host at once).
    while (!ProcessGone(pid) && LockHeld(lockPath)) {
        // A timeout returns false even though the signal was already sent.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string FindCompanionProgram(const char* variable, const char* name, const char* builtPath)
{
    // A non-empty variable wins without any check that it can be run.
    if (const char* configured = std::getenv(variable); configured && *configured) return configured;
    char self[PATH_MAX];
    // readlink writes no terminating zero, so length bounds the copy below.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string beside(self, static_cast<std::size_t>(length));
        // Keeps everything through the last '/' and appends the name.
        beside = beside.substr(0, beside.rfind('/') + 1) + name;
        if (::access(beside.c_str(), X_OK) == 0) return beside;
    }
    if (builtPath && *builtPath && ::access(builtPath, X_OK) == 0) return builtPath;
    return {};
}

}  // namespace zv::devhost
