#include "platform/testing/private_network.h"

#include "platform/testing/test_process.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace zv::testing {

namespace {

// What the holder tells its parent once it is in place or has given up.
struct HolderReport {
    int networkError = 0;  // errno of the namespace made directly
    int usersError = 0;    // errno of the way through a user namespace, when that was tried
    const char* usersStep = nullptr;  // the step of it that failed (a literal, the same in both processes)
    bool ownUsers = false;
};

bool WriteWhole(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

int LoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    ifreq request{};
    std::memcpy(request.ifr_name, "lo", 3);
    int error = 0;
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        error = errno;
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            error = errno;
    }
    ::close(fd);
    return error;
}

// The holder, between fork and its end: only system calls on what the parent prepared (the test
// may run threads, whose locks a forked child must not wait for).
[[noreturn]] void Hold(int report, int release, const std::string& uidMap, const std::string& gidMap)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Nothing else of the test is held open by the holder (pipes whose ends others wait on).
    const unsigned low = static_cast<unsigned>(std::min(report, release));
    const unsigned high = static_cast<unsigned>(std::max(report, release));
    if (low > 3)
        ::close_range(3, low - 1, 0);
    if (high > low + 1)
        ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
    HolderReport made;
    if (::unshare(CLONE_NEWNET) == 0) {
        made.networkError = LoopbackUp();
    } else {
        made.networkError = errno;
        made.ownUsers = true;
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            made.usersStep = "unshare(CLONE_NEWUSER | CLONE_NEWNET)";
        // The group list cannot be mapped: it is denied before the groups are.
        else if (!WriteWhole("/proc/self/setgroups", "deny"))
            made.usersStep = "/proc/self/setgroups";
        else if (!WriteWhole("/proc/self/uid_map", uidMap))
            made.usersStep = "/proc/self/uid_map";
        else if (!WriteWhole("/proc/self/gid_map", gidMap))
            made.usersStep = "/proc/self/gid_map";
        else if ((made.usersError = LoopbackUp()) != 0)
            made.usersStep = "bringing lo up";
        if (made.usersStep && made.usersError == 0)
            made.usersError = errno;
    }
    const bool ready = made.ownUsers ? made.usersStep == nullptr : made.networkError == 0;
    const ssize_t told = ::write(report, &made, sizeof made);
    if (ready && told == static_cast<ssize_t>(sizeof made)) {
        char byte = 0;
        while (::read(release, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    ::_exit(0);
}

}  // namespace

PrivateNetwork::PrivateNetwork()
{
    m_nsenter = FindProgram("nsenter", CurrentEnvironment());
    if (m_nsenter.empty()) {
        m_unavailable = "nsenter (util-linux) is not on PATH";
        return;
    }
    int report[2], release[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        m_unavailable = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    if (::pipe2(release, O_CLOEXEC) != 0) {
        m_unavailable = std::string("pipe: ") + std::strerror(errno);
        ::close(report[0]), ::close(report[1]);
        return;
    }
    const std::string uidMap = "0 " + std::to_string(::geteuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(::getegid()) + " 1";
    m_holder = ::fork();
    if (m_holder == 0) {
        ::close(report[0]);
        ::close(release[1]);
        Hold(report[1], release[0], uidMap, gidMap);
    }
    ::close(report[1]);
    ::close(release[0]);
    m_release = release[1];
    HolderReport made;
    ssize_t got = -1;
    if (m_holder > 0) {
        do {
            got = ::read(report[0], &made, sizeof made);
        } while (got < 0 && errno == EINTR);
    } else {
        m_unavailable = std::string("fork: ") + std::strerror(errno);
    }
    ::close(report[0]);
    if (m_holder > 0 && got != static_cast<ssize_t>(sizeof made)) {
        m_unavailable = "the namespace's holder ended without a word";
    } else if (m_holder > 0 && !made.ownUsers && made.networkError != 0) {
        m_unavailable = std::string("bringing lo up: ") + std::strerror(made.networkError);
    } else if (m_holder > 0 && made.usersStep) {
        m_unavailable = std::string("unshare(CLONE_NEWNET): ") + std::strerror(made.networkError) + "; then " +
                        made.usersStep + ": " + std::strerror(made.usersError);
    }
    m_ownUsers = made.ownUsers;
}

PrivateNetwork::~PrivateNetwork()
{
    if (m_release >= 0)
        ::close(m_release);
    if (m_holder > 0) {
        while (::waitpid(m_holder, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

std::vector<std::string> PrivateNetwork::Wrap(const std::vector<std::string>& command) const
{
    std::vector<std::string> wrapped{m_nsenter, "--target", std::to_string(m_holder)};
    // Credentials kept: the test's user is root in its own user namespace.
    if (m_ownUsers)
        wrapped.insert(wrapped.end(), {"--user", "--preserve-credentials"});
    wrapped.insert(wrapped.end(), {"--net", "--"});
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

}  // namespace zv::testing
