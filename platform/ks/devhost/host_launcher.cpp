#include "platform/ks/devhost/host_launcher.h"

#include "platform/ks/devhost/detached_process.h"
#include "platform/win32/last_error.h"
#include "platform/win32/zv_root.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/un.h>

#include <cctype>
#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace zv::devhost {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

std::uint64_t HashOfLowerCased(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : text) {
        hash ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        hash *= 1099511628211ull;
    }
    return hash;
}

// Starts the host detached from this process, its output appended to the log. Returns its pid, or -1.
pid_t SpawnHost(const std::string& program, const std::string& driverFile, const HostFiles& files)
{
    std::vector<std::string> arguments{program, "--driver", driverFile, "--socket", files.socket, "--lock", files.lock};
    if (const char* idle = std::getenv("ZV_DEVHOST_IDLE_MS"); idle && *idle) {
        arguments.emplace_back("--idle-ms");
        arguments.emplace_back(idle);
    }
    return SpawnDetached(arguments, files.log);
}

}  // namespace

HostStartLock::HostStartLock(const std::string& instanceId)
{
    const auto files = HostFilesFor(instanceId);
    if (!files) return;
    m_fd.Reset(::open(files->startLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!m_fd.Valid()) return;
    int result;
    do {
        result = ::flock(m_fd.Get(), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) m_fd.Reset();
}

std::optional<HostFiles> HostFilesFor(const std::string& instanceId)
{
    const std::string run = zv::win32::ZvFolder("run");
    if (run.empty()) return std::nullopt;
    char name[32];
    std::snprintf(name, sizeof name, "dh-%016llx", static_cast<unsigned long long>(HashOfLowerCased(instanceId)));
    const std::string base = run + "/" + name;
    HostFiles files{base + ".sock", base + ".lock", base + ".start", base + ".log"};
    if (files.socket.size() >= sizeof(sockaddr_un{}.sun_path)) return std::nullopt;
    return files;
}

std::string FindHostProgram()
{
#ifdef ZV_DEVHOST_DEFAULT_PATH
    return FindCompanionProgram("ZV_DEVHOST", "zvdevhost", ZV_DEVHOST_DEFAULT_PATH);
#else
    return FindCompanionProgram("ZV_DEVHOST", "zvdevhost", nullptr);
#endif
}

std::unique_ptr<WireSocket> ConnectToHost(const std::string& instanceId, const std::string& driverFile, DWORD* error)
{
    const auto files = HostFilesFor(instanceId);
    if (!files) {
        *error = ERROR_BAD_PATHNAME;
        return nullptr;
    }
    if (auto socket = WireSocket::Connect(files->socket)) return socket;

    // One starter at a time, across threads and processes; whoever waited finds the host up.
    HostStartLock startLock(instanceId);
    if (!startLock.Held()) {
        *error = ERROR_DEVICE_NOT_CONNECTED;
        return nullptr;
    }
    if (auto socket = WireSocket::Connect(files->socket)) return socket;
    const std::string program = FindHostProgram();
    if (program.empty()) {
        *error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    const auto deadline = Clock::now() + kStartTimeout;
    pid_t host = SpawnHost(program, driverFile, *files);
    while (host > 0 && Clock::now() < deadline) {
        if (auto socket = WireSocket::Connect(files->socket)) return socket;
        if (ProcessGone(host)) {
            // A host on its way out may still hold the lock, so the new one left at once:
            // start another once it is gone. Any other early exit is a failure (see the log).
            if (!LockHeld(files->lock)) break;
            while (LockHeld(files->lock) && Clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
            host = SpawnHost(program, driverFile, *files);
            continue;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    *error = ERROR_DEVICE_NOT_CONNECTED;
    return nullptr;
}

bool HostRunning(const std::string& instanceId)
{
    const auto files = HostFilesFor(instanceId);
    return files && LockHeld(files->lock);
}

bool StopHost(const std::string& instanceId)
{
    const auto files = HostFilesFor(instanceId);
    return files && SignalLockHolder(files->lock, SIGTERM, kStopTimeout);
}

bool StopHostIfIdle(const std::string& instanceId)
{
    // Long enough for a client that only asks the device a question (the camera bridge reading
    // its sizes) to finish; a program that streams keeps its host.
    constexpr auto kIdleStopTimeout = std::chrono::milliseconds(1000);
    const auto files = HostFilesFor(instanceId);
    return files && SignalLockHolder(files->lock, SIGUSR1, kIdleStopTimeout);
}

}  // namespace zv::devhost
