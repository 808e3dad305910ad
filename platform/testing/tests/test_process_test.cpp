/*
 * Tests the process helpers. CleanEnvironment removes session variables, RunProcess returns the
 * exit code, both output streams and a timeout, and BackgroundProcess::Stop kills a whole process
 * group even when SIGTERM is ignored. Gone decides whether a pid has exited, counting a zombie as
 * exited.
 */
#include "platform/testing/test_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace zt = zv::testing;

namespace {

// Signal 0 only probes whether the pid exists. When the process does exist, the state letter in
// /proc/<pid>/stat follows ") " after the command name. Searching from the right allows a ')'
// inside the name, so in "42 (sleep) Z ..." the ')' is at index 9 and line[11] is 'Z'.
bool Gone(pid_t pid)
{
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

TEST(TestProcessTest, CleanEnvironmentDropsEverySessionVariable)
{
    const zt::EnvironmentVariables base{
        {"PATH", "/usr/bin"},           {"HOME", "/root"},
        {"PIPEWIRE_REMOTE", "pw-0"},    {"PIPEWIRE_RUNTIME_DIR", "/run/user/0"},
        {"WIREPLUMBER_DEBUG", "3"},     {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus"},
        {"XDG_RUNTIME_DIR", "/run/user/0"}, {"WAYLAND_DISPLAY", "wayland-0"},
    };
    const zt::EnvironmentVariables expected{{"PATH", "/usr/bin"}, {"HOME", "/root"}, {"XDG_RUNTIME_DIR", "/tmp/x"}};
    // Session variables are dropped, PATH and HOME are kept, and the override's XDG_RUNTIME_DIR
    // replaces the base's value.
    EXPECT_EQ(zt::CleanEnvironment({{"XDG_RUNTIME_DIR", "/tmp/x"}}, base), expected);
}

TEST(TestProcessTest, RunGivesTheChildExactlyItsEnvironmentAndCollectsItsOutput)
{
    // The child gets only ZV_ONLY, so HOME is unset and prints as "unset". The absolute path to
    // /bin/sh means no PATH is needed.
    const zt::RunResult result = zt::RunProcess(
        {"/bin/sh", "-c", "printf '%s|%s' \"$ZV_ONLY\" \"${HOME-unset}\"; echo oops >&2; exit 3"},
        {{"ZV_ONLY", "given"}}, std::chrono::seconds(10));
    EXPECT_EQ(result.status.code, 3);
    EXPECT_FALSE(result.status.timedOut);
    EXPECT_EQ(result.output, "given|unset");
    EXPECT_EQ(result.errors, "oops\n");

    const zt::RunResult missing = zt::RunProcess({"zv-no-such-program"}, {{"PATH", "/usr/bin:/bin"}},
                                                 std::chrono::seconds(10));
    // 127 is the usual exit code for a program that cannot be found.
    EXPECT_EQ(missing.status.code, 127);
    EXPECT_NE(missing.errors.find("zv-no-such-program"), std::string::npos) << missing.errors;
}

TEST(TestProcessTest, RunKillsAChildPastItsTimeLimit)
{
    // The 200 ms limit falls long before the 60 s sleep ends, so the child must be killed.
    const zt::RunResult result = zt::RunProcess({"sleep", "60"}, zt::CleanEnvironment(), std::chrono::milliseconds(200));
    EXPECT_TRUE(result.status.timedOut);
    EXPECT_EQ(result.status.signal, SIGKILL);
}

TEST(TestProcessTest, StopKillsTheWholeGroupWhenSigtermIsIgnored)
{
    zt::BackgroundProcess process;
    // The shell and its sleep both ignore SIGTERM; the shell prints the sleep's pid.
    ASSERT_TRUE(process.Start({"/bin/sh", "-c", "trap '' TERM; sleep 60 & echo $!; wait"}, zt::CleanEnvironment()));
    pid_t sleeper = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sleeper == 0 && std::chrono::steady_clock::now() < deadline) {
        // atoi reads the leading digits and gives 0 until the shell has printed the pid.
        sleeper = static_cast<pid_t>(std::atoi(process.Output().c_str()));
        if (sleeper == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(sleeper, 0) << process.Output();

    // Both processes ignore SIGTERM, so after the 100 ms grace period only SIGKILL can end them.
    const zt::ExitStatus status = process.Stop(std::chrono::milliseconds(100));
    EXPECT_EQ(status.signal, SIGKILL);
    EXPECT_FALSE(process.Running());
    // The sleep is no child of ours: once killed it is at most a zombie for its new parent.
    const auto reaped = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Another process reaps the orphaned sleep, at a time of its own choosing, so this polls for
    // up to 10 s.
    while (!Gone(sleeper) && std::chrono::steady_clock::now() < reaped) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(Gone(sleeper));
}
