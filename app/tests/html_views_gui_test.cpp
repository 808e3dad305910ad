// The main program's HTML views on an X screen (Xvfb in CI) with real pages from the loopback HTTP
// server, which stands in for the update server, the ad site and the host server: once the update
// server's reply allows ads, the ad page shows over "Static Ad", and the small ad page over
// "Frame Video" once the ad and the video are exchanged; an Account menu command shows its page,
// with the user's id, in the browser window, and without its server the window says why it shows
// no page and closes by Alt+F4 and by its close button; the chat pages wear the colours of the skin
// in use, the default dark one and the light one chosen from the Options menu; all the views' pages
// run in one web process. Pictures:
// zelvante-ad-view.png, zelvante-account-page.png, zelvante-account-page-unreachable.png,
// zelvante-chat-dark.png, zelvante-chat-light.png in ZV_TEST_PICTURES.
#include "app/MenuCommands.h"
#include "platform/testing/process_tree.h"
#include "app/tests/update_test_support.h"
#include "platform/inet/tests/inet_test_support.h"
#include "platform/win32/registry_key.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/program_screen_fixture.h" // Xlib last

namespace zv::app::testing {
namespace {

using zv::inet::testing::ScriptedHttpServer;

constexpr const char* kServersKey = "Software\\Kestrova\\Zelvante\\Servers";
constexpr const char* kBrowserCaption = "Zelvante Browser";

// A page of one colour, so the screen tells which page shows where.
std::string ColourPage(const char* colour)
{
    return std::string("header=Content-Type: text/html\n\n<html><body style=\"margin:0;background:") + colour +
           "\"></body></html>";
}

// Whether most of the area shows the colour (within a small tolerance).
bool MostlyColour(const XScreen& screen, const RECT& area, COLORREF colour)
{
    const std::vector<COLORREF> seen = Colours(screen, area);
    if (seen.empty())
        return false;
    const auto near = [](int a, int b) { return std::abs(a - b) < 24; };
    std::size_t matching = 0;
    for (COLORREF c : seen) {
        if (near(GetRValue(c), GetRValue(colour)) && near(GetGValue(c), GetGValue(colour)) &&
            near(GetBValue(c), GetBValue(colour)))
            ++matching;
    }
    return matching * 10 >= seen.size() * 9;
}

// The middle of an area, away from its edges.
RECT Inner(const RECT& area)
{
    const int dx = (area.right - area.left) / 4, dy = (area.bottom - area.top) / 4;
    return RECT{area.left + dx, area.top + dy, area.right - dx, area.bottom - dy};
}

// A copy of the program whose every server is one address.
class ServedProgramGuiTest : public ProgramOnScreenTest {
protected:
    // Call from SetUp once Ready().
    void StartWithServers(const std::string& address)
    {
        ProgramCopy& program = NewCopy();
        zv::win32::Key servers = zv::win32::Key::Create(HKEY_CURRENT_USER, kServersKey);
        std::vector<std::string> hosts{"www.zelvante.example", "host.zelvante.example"};
        hosts.insert(hosts.end(), std::begin(kUpdateHosts), std::end(kUpdateHosts));
        for (const std::string& host : hosts)
            ASSERT_TRUE(servers.SetValue(host.c_str(), REG_SZ, address.c_str(), address.size() + 1));
        ASSERT_TRUE(program.Start({}));
        ASSERT_TRUE(WaitForMainWindow()) << "the main window never showed on the X screen";
        m_program = &program;
    }

    void Command(UINT id) const { m_program->Command(id); }
    pid_t Pid() const { return m_program->Pid(); }

private:
    ProgramCopy* m_program = nullptr;
};

class HtmlViewsGuiTest : public ServedProgramGuiTest {
protected:
    void SetUp() override
    {
        ServedProgramGuiTest::SetUp();
        if (!Ready())
            return;
        server = std::make_unique<ScriptedHttpServer>();
        // The program's own version: ads allowed, no update offered.
        server->Route("setup_in322.php", "body=ads " + Hex(ProgramVersion()) + " 0 0\n");
        server->Route("adver.php", ColourPage("#FF0000"));
        server->Route("adver_small.php", ColourPage("#00FF00"));
        server->Route("site_zelv_host_main.asp", ColourPage("#0000FF"));
        // Every server the program asks is the loopback one.
        StartWithServers("127.0.0.1:" + std::to_string(server->Port()));
    }

    std::unique_ptr<ScriptedHttpServer> server;
};

TEST_F(HtmlViewsGuiTest, TheAdPageShowsAtTheAdsPlaceAndTheSmallOneOverTheVideoWhenExchanged)
{
    const RECT ad = OnScreen("Static Ad");
    const RECT video = OnScreen("Frame Video");
    EXPECT_TRUE(Eventually([&] { return MostlyColour(*screen, Inner(ad), RGB(255, 0, 0)); }))
        << "the ad page never showed over \"Static Ad\"";
    ASSERT_TRUE(server->Recorded("adver.php").has_value());
    EXPECT_FALSE(server->Recorded("adver_small.php").has_value());

    Command(kExchangeAdVideoCommand);
    EXPECT_TRUE(Eventually([&] { return MostlyColour(*screen, Inner(video), RGB(0, 255, 0)); }))
        << "the small ad page never showed over \"Frame Video\"";
    EXPECT_TRUE(server->Recorded("adver_small.php").has_value());
    EXPECT_FALSE(MostlyColour(*screen, Inner(ad), RGB(255, 0, 0))) << "the ad stayed at its old place";
    KeepPicture(*screen, main, "zelvante-ad-view.png");

    // Ads turned off: the ad is gone from the screen.
    Command(kShowAdsCommand);
    EXPECT_TRUE(Eventually([&] { return !MostlyColour(*screen, Inner(video), RGB(0, 255, 0)); }))
        << "the ad stayed on the screen with ads turned off";
}

TEST_F(HtmlViewsGuiTest, AnAccountCommandShowsItsPageWithTheUserIdInTheBrowserWindow)
{
    Command(kStatusCommand);
    RECT browser{};
    EXPECT_TRUE(Eventually([&] {
        browser = screen->PlaceOfNamed(kBrowserCaption);
        return browser.right - browser.left > 100 && MostlyColour(*screen, Inner(browser), RGB(0, 0, 255));
    })) << "the account page never showed in the browser window";
    const auto request = server->Recorded("site_zelv_host_main.asp");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->target.rfind("/site/zelv/host_main.asp?ID_USER=", 0), 0u) << request->target;
    KeepPicture(*screen, browser, "zelvante-account-page.png");
}

TEST_F(HtmlViewsGuiTest, TheChatPagesWearTheColoursOfTheSkinInUse)
{
    const RECT general = OnScreen("Static Chat General Mid");
    const RECT privateChat = OnScreen("Static Chat Private Mid1");
    const RECT input = OnScreen("Static Chat Send Mid");
    const struct {
        const char* skinXml;
        int skinMenuPosition; // -1: the skin the program starts with
        const char* picture;
    } skins[] = {
        {ZV_SKIN_XML, -1, "zelvante-chat-dark.png"},
        {ZV_LIGHT_SKIN_XML, 1, "zelvante-chat-light.png"},
    };
    bool typed = false;
    for (const auto& skin : skins) {
        if (skin.skinMenuPosition >= 0)
            ChooseSkin(skin.skinMenuPosition);
        const COLORREF background = SkinMenuBackground(skin.skinXml);
        EXPECT_TRUE(Eventually([&] {
            return MostlyColour(*screen, Inner(general), background) &&
                   MostlyColour(*screen, Inner(privateChat), background);
        })) << "the chat pages do not show the background of " << skin.skinXml;
        if (!typed) {
            // A line of the user's own, in its grey at the middle font size, shows on the page and
            // stays across skins.
            Command(kLargestFontCommand + 2);
            ASSERT_TRUE(XdoTool(ClickAt(input)));
            ASSERT_TRUE(XdoTool("type --delay 40 'Hello there'"));
            ASSERT_TRUE(XdoTool("key Return"));
            typed = true;
        }
        EXPECT_TRUE(Eventually([&] { return PixelsOtherThan(*screen, general, background) > 100; },
                               std::chrono::seconds(10)))
            << "the own chat line does not show on the page of " << skin.skinXml;
        EXPECT_TRUE(MostlyColour(*screen, Inner(general), background)) << skin.skinXml;
        KeepPicture(*screen, main, skin.picture);
    }
}

// The ad view, the chat views and the browser window open: their pages run in one web process of
// the engine's, not in one each.
TEST_F(HtmlViewsGuiTest, TheProgramsViewsShareOneWebProcess)
{
    EXPECT_TRUE(Eventually([&] { return MostlyColour(*screen, Inner(OnScreen("Static Ad")), RGB(255, 0, 0)); }))
        << "the ad page never showed over \"Static Ad\"";
    Command(kStatusCommand);
    EXPECT_TRUE(Eventually([&] {
        const RECT browser = screen->PlaceOfNamed(kBrowserCaption);
        return browser.right - browser.left > 100 && MostlyColour(*screen, Inner(browser), RGB(0, 0, 255));
    })) << "the account page never showed in the browser window";
    EXPECT_EQ(zv::testing::DescendantsNamed(Pid(), zv::testing::kWebEngineProcess).size(), 1u);
}

// No server to be had: every port the program asks is closed.
class UnreachableServerGuiTest : public ServedProgramGuiTest {
protected:
    void SetUp() override
    {
        ServedProgramGuiTest::SetUp();
        if (Ready())
            StartWithServers("127.0.0.1:" + std::to_string(zv::inet::testing::ClosedPort()));
    }

    // Account > "My status": the browser window's place once it shows.
    RECT OpenMyStatus()
    {
        Command(kStatusCommand);
        return WaitForWindowNamed(kBrowserCaption);
    }
    bool BrowserGoes()
    {
        return Eventually([&] { return screen->PlaceOfNamed(kBrowserCaption).right == 0; }, std::chrono::seconds(10));
    }
    static RECT BrowserElement(const char* name, const RECT& browser)
    {
        const std::optional<RECT> place = SkinElementPlace(name, "Skin Browser");
        EXPECT_TRUE(place.has_value()) << name;
        return place ? Offset(*place, browser) : RECT{};
    }
};

TEST_F(UnreachableServerGuiTest, MyStatusSaysWhyThePageIsNotThereAndClosesByAltF4AndItsButton)
{
    const RECT browser = OpenMyStatus();
    ASSERT_GT(browser.right, browser.left) << "the browser window never showed";
    // The page's place tells, in text on the white page, that the page could not be loaded. Its
    // edges are left out: the frame's border is not white either, nor what lay there before the
    // window was first drawn.
    const RECT frame = BrowserElement("Browser Frame", browser);
    const RECT page{frame.left + 12, frame.top + 12, frame.right - 12, frame.bottom - 12};
    EXPECT_TRUE(Eventually([&] {
        return MostlyColour(*screen, page, RGB(255, 255, 255)) && PixelsOtherThan(*screen, page, RGB(255, 255, 255)) > 300;
    }, std::chrono::seconds(40))) << "the window says nothing";
    KeepPicture(*screen, browser, "zelvante-account-page-unreachable.png");

    // Alt+F4 with the page under the user's hand.
    ASSERT_TRUE(XdoTool(ClickAt(page)));
    ASSERT_TRUE(XdoTool("key alt+F4"));
    EXPECT_TRUE(BrowserGoes()) << "Alt+F4 left the window open";

    // Shown again; the close button closes it.
    const RECT again = OpenMyStatus();
    ASSERT_GT(again.right, again.left) << "the browser window did not come back";
    ASSERT_TRUE(XdoTool(ClickAt(BrowserElement("Browser Button Close", again))));
    EXPECT_TRUE(BrowserGoes()) << "the close button left the window open";
}

} // namespace
} // namespace zv::app::testing
