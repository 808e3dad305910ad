// Who listens on a TCP port of this network namespace, for tests that need a fixed port and say
// what holds it; and a listening socket of the test's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zv::testing {

// The programs listening on `port` (IPv4 or IPv6, any address), read from /proc/net/tcp and tcp6
// and the descriptors under /proc/*/fd: "name (pid N)", several joined by ", ", or "a program this
// process cannot see" for a socket whose owner it may not read. Nothing when none listens there.
std::optional<std::string> ProgramListeningOn(std::uint16_t port);

// A TCP socket of this process bound to `port` of every address of `family` (AF_INET or AF_INET6;
// port 0: one the system chooses), listening when `listens`. Closed with the object.
class TcpPort {
public:
    TcpPort(int family, std::uint16_t port, bool listens = true);
    ~TcpPort();
    TcpPort(const TcpPort&) = delete;
    TcpPort& operator=(const TcpPort&) = delete;

    // Empty when bound (and listening), else the failed call and the system's error.
    const std::string& Error() const { return m_error; }
    std::uint16_t Port() const { return m_port; }

private:
    void Fail(const char* call);

    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::string m_error;
};

}  // namespace zv::testing
