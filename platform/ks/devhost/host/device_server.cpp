/*
 * Runs a device host's socket server: it listens on a Unix seqpacket socket and gives each
 * accepted client a Connection on the shared device. Serve polls the listener, an eventfd that
 * connections write to, and a signal descriptor. Reap drops finished connections, and its count
 * drives an idle timer that ends serving once no client has been present for m_idle. SIGUSR1 asks
 * it to end as soon as no client is left; any other signal, or an unreadable one, ends it at once.
 * Remaining connections are stopped when Serve returns and again on destruction.
 */
#include "platform/ks/devhost/host/device_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv::devhost {
namespace {

// A client that takes nothing for this long while its socket is full is cut off.
constexpr timeval kSendTimeout{5, 0};

}  // namespace

DeviceServer::~DeviceServer()
{
    for (auto& connection : m_connections) connection->Stop();
    m_connections.clear();
}

bool DeviceServer::Listen(const std::string& path, std::string* error)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path of sizeof sun_path bytes or more is refused, so the zeroed address always keeps a
    // terminating zero after the copy.
    if (path.size() >= sizeof address.sun_path) {
        *error = "socket path too long: " + path;
        return false;
    }
    path.copy(address.sun_path, path.size());
    // Non-blocking, so draining it in Serve never waits; one read resets its counter.
    m_wake.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    m_listener.Reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!m_wake.Valid() || !m_listener.Valid()) {
        *error = std::string("cannot create socket: ") + std::strerror(errno);
        return false;
    }
    ::unlink(path.c_str());  // a dead host's; the lock says no live host uses it
    if (::bind(m_listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener.Get(), SOMAXCONN) != 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void DeviceServer::Serve(int signalFd)
{
    auto idleSince = std::chrono::steady_clock::now();
    bool endWhenIdle = false;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        int timeout = -1;
        // With clients present, poll has no timeout; the idle time counts down only when none
        // remain.
        if (Reap() == 0) {
            // With m_idle at 30 s and 10 s idle, the timeout is 20000 ms. The 60000 ms cap makes a
            // long idle wait wake at least once a minute.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(idleSince + m_idle - now);
            if (left.count() <= 0) break;
            timeout = static_cast<int>(std::min<long long>(left.count(), 60000));
        }
        pollfd fds[3] = {{m_listener.Get(), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}, {signalFd, POLLIN, 0}};
        // EINTR goes on; any other poll error ends serving.
        if (::poll(fds, 3, timeout) < 0 && errno != EINTR) break;
        if (fds[2].revents != 0) {
            signalfd_siginfo signal{};
            const bool read = ::read(signalFd, &signal, sizeof signal) == static_cast<ssize_t>(sizeof signal);
            if (!read || signal.ssi_signo != SIGUSR1) break;
            endWhenIdle = true;
        }
        if (fds[1].revents != 0) {
            std::uint64_t count;
            // Only drains the counter: the write exists to make poll return, so that Reap sees the
            // finished connection.
            [[maybe_unused]] ssize_t ignored = ::read(m_wake.Get(), &count, sizeof count);
        }
        if (fds[0].revents != 0) Accept();
        if (endWhenIdle) {
            // A client that has connected but is not accepted yet counts as one.
            pollfd pending{m_listener.Get(), POLLIN, 0};
            while (::poll(&pending, 1, 0) > 0 && (pending.revents & POLLIN) != 0 && Accept()) {
            }
            // Ends only once no client is left; otherwise the flag stays set and this is checked
            // again on every wakeup.
            if (Reap() == 0) break;
        }
        // Any client present restarts the idle clock, so the idle time counts from the last moment
        // a client was there.
        if (Reap() != 0) idleSince = std::chrono::steady_clock::now();
    }
    for (auto& connection : m_connections) connection->Stop();
    m_connections.clear();
}

bool DeviceServer::Accept()
{
    UniqueFd fd(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd.Valid()) return false;
    // Past kMaxConnections the client is accepted and closed at once as fd goes out of scope.
    // Returning true lets the pending-drain loop in Serve go on.
    if (m_connections.size() >= kMaxConnections) return true;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
    const int wake = m_wake.Get();
    // The callback writes the eventfd so poll in Serve wakes; it copies the descriptor, not the
    // server.
    auto connection = std::make_unique<Connection>(std::move(fd), m_device, [wake] {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake, &one, sizeof one);
    });
    connection->Start();
    m_connections.push_back(std::move(connection));
    return true;
}

std::size_t DeviceServer::Reap()
{
    m_connections.remove_if([](const auto& connection) { return connection->Finished(); });
    return m_connections.size();
}

}  // namespace zv::devhost
