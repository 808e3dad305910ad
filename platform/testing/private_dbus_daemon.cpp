/*
 * Starts a dbus-daemon child and waits until the address it prints appears in its output, which it
 * shares with its log, then keeps that address until Stop. Start polls every 5 ms for up to 10 s.
 * If the daemon exits or the time runs out first, it is stopped and the error records its status
 * and output.
 */
#include "platform/testing/private_dbus_daemon.h"

#include <chrono>
#include <optional>
#include <thread>

namespace zv::testing {
namespace {

constexpr auto kReadyTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// The whole line of the address among what the daemon wrote (its warnings share the log): the
// address it prints always names the bus's guid.
std::optional<std::string> PrintedAddress(const std::string& output)
{
    // Only lines that end in a newline are looked at, so an address still being written is not
    // taken.
    for (std::size_t at = 0;;) {
        const std::size_t end = output.find('\n', at);
        if (end == std::string::npos) return std::nullopt;
        const std::string line = output.substr(at, end - at);
        if (line.find(",guid=") != std::string::npos) return line;
        at = end + 1;
    }
}

}  // namespace

bool PrivateDbusDaemon::Fail(const std::string& error)
{
    m_error = error;
    return false;
}

bool PrivateDbusDaemon::Start(const std::vector<std::string>& options, const EnvironmentVariables& env,
                              const std::string& logFile)
{
    std::vector<std::string> argv{"dbus-daemon", "--nofork", "--print-address=1"};
    argv.insert(argv.end(), options.begin(), options.end());
    // Cleared first so that a failed Start leaves no address from an earlier run.
    m_address.clear();
    if (!m_daemon.Start(argv, env, logFile)) return Fail("dbus-daemon did not start: " + m_daemon.Output());
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    for (;;) {
        if (const std::optional<std::string> address = PrintedAddress(m_daemon.Output())) {
            m_address = *address;
            return true;
        }
        // A daemon that has already exited fails at once instead of waiting out the deadline.
        if (!m_daemon.Running() || std::chrono::steady_clock::now() >= deadline) {
            m_daemon.Stop();
            return Fail("dbus-daemon did not listen (" + m_daemon.Status().Describe() + "): " + m_daemon.Output());
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

void PrivateDbusDaemon::Stop()
{
    m_daemon.Stop();
    // Address() is empty once the daemon is stopped.
    m_address.clear();
}

}  // namespace zv::testing
