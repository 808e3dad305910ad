#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ks/devhost/detached_process.h"
#include "platform/ks/devhost/host_launcher.h"
#include "platform/win32/last_error.h"
#include "platform/win32/testing/temp_zv_root.h"

namespace zv::devhost {
namespace {

TEST(LauncherTest, HostFilesAreShortPerInstanceAndIgnoreCase)
{
    win32::testing::TempZvRoot root;
    std::set<std::string> sockets;
    for (const std::string& id : {std::string("ROOT\\MEDIA\\0000"), std::string("ROOT\\MEDIA\\0001"), "ROOT\\" + std::string(300, 'x')}) {
        const auto files = HostFilesFor(id);
        ASSERT_TRUE(files);
        EXPECT_EQ(files->socket.size(), root.Path().size() + 29);  // "/run/dh-" + 16 digits + ".sock"
        sockets.insert(files->socket);
    }
    EXPECT_EQ(sockets.size(), 3u);
    EXPECT_EQ(HostFilesFor("root\\media\\0000")->lock, HostFilesFor("ROOT\\MEDIA\\0000")->lock);

    // A root so deep that no socket address can hold the path is refused, not cut short.
    setenv("ZV_ROOT", (root.Path() + "/" + std::string(100, 'd')).c_str(), 1);
    DWORD error = 0;
    EXPECT_FALSE(HostFilesFor("ROOT\\MEDIA\\0000"));
    EXPECT_EQ(ConnectToHost("ROOT\\MEDIA\\0000", "/none.sys", &error), nullptr);
    EXPECT_EQ(error, ERROR_BAD_PATHNAME);
}

TEST(LauncherTest, AHostThatCannotStartFailsTheConnection)
{
    win32::testing::TempZvRoot root;
    for (const char* program : {"/bin/false", "/nonexistent/zvdevhost"}) {
        setenv("ZV_DEVHOST", program, 1);
        DWORD error = 0;
        EXPECT_EQ(ConnectToHost("ROOT\\MEDIA\\0000", "/none.sys", &error), nullptr) << program;
        EXPECT_EQ(error, ERROR_DEVICE_NOT_CONNECTED) << program;
    }
    unsetenv("ZV_DEVHOST");
    EXPECT_FALSE(StopHost("ROOT\\MEDIA\\0000"));
}

// The holder ends and another takes the lock at once, as a new host does when a client reopens the
// device: the caller waits for the one it signalled, not for the lock to stay free.
TEST(LauncherTest, SignallingALockHolderWaitsForItAloneNotForTheNextHolder)
{
    win32::testing::TempZvRoot root;
    const std::string lock = root.Path() + "/holder.lock";
    // The first takes the lock at once, the second the moment the first has gone.
    const auto holder = [&lock] {
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(1);
            const std::string text = std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) < 0) _exit(1);
            pause();
            _exit(0);
        }
        return pid;
    };
    const pid_t first = holder();
    ASSERT_GT(first, 0);
    pid_t written = 0;
    for (int attempt = 0; attempt < 5000 && written != first; ++attempt) {
        usleep(1000);
        std::ifstream(lock) >> written;
    }
    ASSERT_EQ(written, first);
    const pid_t second = holder();
    ASSERT_GT(second, 0);

    EXPECT_TRUE(SignalLockHolder(lock, SIGTERM, std::chrono::seconds(5)));
    waitpid(first, nullptr, 0);
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
}

}  // namespace
}  // namespace zv::devhost
