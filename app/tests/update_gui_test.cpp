// The update check as a user meets it on an X screen (Xvfb in CI): Help > "Check for update" with
// no update server to be had says so within the time a person waits, also while the start-up check
// still waits. The program runs in a network of the test's own, where the first server's name does
// not resolve, nothing listens on the second's port and the third takes the request and never
// answers. Picture: zelvante-update-no-answer.png in ZV_TEST_PICTURES.
#include "app/tests/program_network.h"
#include "app/tests/update_test_support.h"
#include "platform/inet/tests/inet_test_support.h"
#include "platform/win32/registry_key.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/tests/program_screen_fixture.h" // Xlib last

namespace zv::app::testing {
namespace {

using zv::inet::testing::ScriptedHttpServer;

constexpr const char* kServersKey = "Software\\Kestrova\\Zelvante\\Servers";
constexpr const char* kBoxCaption = "Zelvante message";
constexpr int kCheckForUpdateItem = 2; // of the Help menu

class UpdateGuiTest : public ProgramOnScreenTest {
protected:
    // Points update server `index` at `address` ("name:port") for the copy about to start.
    static void MapServer(int index, const std::string& address)
    {
        zv::win32::Key servers = zv::win32::Key::Create(HKEY_CURRENT_USER, kServersKey);
        ASSERT_TRUE(servers.SetValue(kUpdateHosts[index], REG_SZ, address.c_str(), address.size() + 1));
    }

    // The user answers the box with Return (OK); false when it stayed.
    bool AnswerBox()
    {
        const std::string box = std::to_string(screen->FindNamed(kBoxCaption));
        return XdoTool("windowfocus --sync " + box) && XdoTool("key Return") &&
               Eventually([&] { return screen->FindNamed(kBoxCaption) == 0; }, std::chrono::seconds(10));
    }
};

TEST_F(UpdateGuiTest, CheckingWithNoServerToBeHadSaysSoWithinTheTimeAPersonWaits)
{
    if (!Ready())
        return;
    ProgramNetwork network;
    if (!network.Made())
        GTEST_SKIP() << "the name lookup needs a network of the test's own: " << network.Unavailable();
    // In the network the program's own server names resolve nowhere (update1 is left as it is),
    // and no port but the third server's is open.
    ScriptedHttpServer silent(network.Launcher());
    silent.Route("zelvante_setup_in322.php", "delay_headers=600\n");
    ProgramCopy& program = NewCopy();
    MapServer(1, "127.0.0.1:" + std::to_string(zv::inet::testing::ClosedPort()));
    MapServer(2, "127.0.0.1:" + std::to_string(silent.Port()));
    ASSERT_TRUE(program.Start({}, network.Launcher()));
    ASSERT_TRUE(WaitForMainWindow()) << "the main window never showed on the X screen";

    // The start-up check may still wait for the third server: the click reaches it or starts one.
    const auto asked = std::chrono::steady_clock::now();
    ChooseMenuItem("Menu Help", kCheckForUpdateItem);
    const RECT box = WaitForWindowNamed(kBoxCaption);
    ASSERT_GT(box.right, box.left) << "nothing was said";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(30)) << "the user waited too long";
    EXPECT_TRUE(silent.Recorded("zelvante_setup_in322.php").has_value()) << "the third server was never asked";
    KeepPicture(*screen, box, "zelvante-update-no-answer.png");
    EXPECT_TRUE(AnswerBox()) << "the box stayed after OK";
}

} // namespace
} // namespace zv::app::testing
