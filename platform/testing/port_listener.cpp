/*
 * Finds which programs listen on a TCP port by reading the kernel's socket tables and matching
 * socket inodes against every process's open descriptors, and opens a TCP socket of the test's
 * own. ProgramListeningOn gathers listening inodes from both the IPv4 and IPv6 tables, turns them
 * into the "socket:[INODE]" text that /proc/PID/fd links show, and walks the numeric /proc
 * entries, naming each process that holds one. TcpPort binds, optionally listens, and reads back
 * the bound port, recording the first failing call in its error.
 */
#include "platform/testing/port_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace zv::testing {

namespace {

// The state column is hex; 0A is TCP_LISTEN (10).
constexpr const char* kListenState = "0A";

// The inodes of the sockets listening on the port in one of the kernel's tables: lines of
// "sl local_address rem_address st ... inode", the address as hex "ADDRESS:PORT".
void ListeningInodes(const char* table, std::uint16_t port, std::set<std::string>& inodes)
{
    std::ifstream file(table);
    std::string line;
    std::getline(file, line); // the heading
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // Lines with fewer than ten fields are skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        // The last colon separates the port, so IPv6 addresses also parse; "00000000:1F90" gives
        // port 0x1F90, which is 8080.
        const auto colon = local.rfind(':');
        if (colon == std::string::npos || state != kListenState)
            continue;
        if (std::stoul(local.substr(colon + 1), nullptr, 16) == port)
            inodes.insert(inode);
    }
}

// A process's comm holds its short name; "?" when it cannot be read, for example because the
// process has already gone.
std::string ProgramName(const std::filesystem::path& process)
{
    std::ifstream comm(process / "comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "?" : name;
}

} // namespace

std::optional<std::string> ProgramListeningOn(std::uint16_t port)
{
    namespace fs = std::filesystem;
    std::set<std::string> inodes;
    ListeningInodes("/proc/net/tcp", port, inodes);
    ListeningInodes("/proc/net/tcp6", port, inodes);
    // No listening socket gives nothing, so callers can tell a free port from one whose owner
    // cannot be named.
    if (inodes.empty())
        return std::nullopt;
    std::set<std::string> sockets;
    for (const std::string& inode : inodes)
        sockets.insert("socket:[" + inode + "]");
    std::string found;
    std::error_code error;
    // With error codes, a /proc or fd folder that cannot be opened is iterated as empty instead of
    // throwing.
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename();
        // Only all-digit names are processes; entries such as "self" are skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fdError;
        for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            if (!sockets.contains(fs::read_symlink(fd.path(), linkError).string()))
                continue;
            found += (found.empty() ? "" : ", ") + ProgramName(process.path()) + " (pid " + pid + ")";
            // One match per process is enough, so a process holding both an IPv4 and an IPv6
            // socket is named once.
            break;
        }
    }
    // Inodes were found but no readable descriptor matched, as when the owner's fd folder belongs
    // to another user.
    return found.empty() ? std::string("a program this process cannot see") : found;
}

TcpPort::TcpPort(int family, std::uint16_t port, bool listens)
{
    // SOCK_CLOEXEC keeps the socket out of the programs the test starts.
    m_fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        Fail("socket");
        return;
    }
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto& six = reinterpret_cast<sockaddr_in6&>(address);
        six.sin6_family = AF_INET6;
        six.sin6_addr = in6addr_any;
        six.sin6_port = htons(port);
        length = sizeof six;
        // IPv6 alone: the socket shows in the IPv6 table only.
        const int only = 1;
        ::setsockopt(m_fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    } else {
        auto& four = reinterpret_cast<sockaddr_in&>(address);
        four.sin_family = AF_INET;
        four.sin_addr.s_addr = htonl(INADDR_ANY);
        four.sin_port = htons(port);
        length = sizeof four;
    }
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        Fail("bind");
        return;
    }
    // A backlog of 1 is enough, since the socket only has to hold the port.
    if (listens && ::listen(m_fd, 1) != 0) {
        Fail("listen");
        return;
    }
    // getsockname's length is in-out, so it is reset to the full buffer size.
    length = sizeof address;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Fail("getsockname");
        return;
    }
    // With port 0 the system chose the port; it is read back here and converted to host order.
    m_port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                      : reinterpret_cast<sockaddr_in&>(address).sin_port);
}

void TcpPort::Fail(const char* call)
{
    // m_fd stays open after a failure, and the destructor closes it.
    m_error = std::string(call) + ": " + std::strerror(errno);
}

TcpPort::~TcpPort()
{
    // m_fd is -1 only when socket() failed.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace zv::testing
