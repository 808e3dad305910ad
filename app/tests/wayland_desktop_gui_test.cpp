// The main program on a Wayland session (its windows on the X screen, Xvfb in CI, as XWayland would
// show them; the desktop a private headless sway with the real ScreenCast portal): the desktop
// source shows the compositor's desktop in the preview, the desktop's picker belonging to the main
// window, and on a desktop without the portal a message box says why and the program goes on.
// Pictures are kept in ZV_TEST_PICTURES as zelvante-wayland-desktop.png and
// zelvante-wayland-no-portal.png.
#include "app/DlgZelvante.h"
#include "platform/testing/bare_session_bus.h"
#include "platform/testing/private_wayland_desktop.h"
#include "platform/testing/scoped_variable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/program_screen_fixture.h" // Xlib last: its macros would spoil our headers

namespace zv::app::testing {
namespace {

using zv::testing::ScopedVariable;

// Nowhere in the skin or the test camera's bars.
constexpr const char* kBackground = "#d01cb4";
constexpr COLORREF kBackgroundColour = RGB(0xD0, 0x1C, 0xB4);

int CountOf(const gdi::Surface& picture, COLORREF colour)
{
    int count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x)
            count += picture.GetPixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

void Keep(const gdi::Surface& picture, const char* name)
{
    if (const char* folder = std::getenv("ZV_TEST_PICTURES"); folder && *folder) {
        EXPECT_TRUE(SavePng(picture, std::string(folder) + "/" + name));
    }
}

class WaylandDesktopGuiTest : public ProgramOnScreenTest {
protected:
    void SetUp() override
    {
        ProgramOnScreenTest::SetUp();
        if (!Ready())
            return;
        ASSERT_TRUE(m_session.Start()) << m_session.Error() << "\n" << m_session.LogTail();
    }
    void TearDown() override
    {
        ProgramOnScreenTest::TearDown(); // the copies end before their desktop
        m_variables.clear();
    }

    // The program started from now on runs in this Wayland session, its bus the one given.
    void EnterSession(const std::string& waylandDisplay, const std::string& busAddress)
    {
        m_variables.push_back(std::make_unique<ScopedVariable>("WAYLAND_DISPLAY", waylandDisplay));
        m_variables.push_back(std::make_unique<ScopedVariable>("XDG_SESSION_TYPE", "wayland"));
        m_variables.push_back(std::make_unique<ScopedVariable>("DBUS_SESSION_BUS_ADDRESS", busAddress));
    }

    // Starts a copy playing the test camera and switches it to the desktop source.
    void StartOnTheDesktopSource()
    {
        ProgramCopy& copy = NewCopy();
        ASSERT_TRUE(copy.Start({"/play"}));
        ASSERT_TRUE(WaitForMainWindow()) << "the main window never showed on the X screen";
        before = ViewableWindows(*screen);
        copy.Command(kDesktopCommand);
    }

    zv::testing::PrivatePipeWire m_session;
    std::vector<std::unique_ptr<ScopedVariable>> m_variables;
    std::map<Window, RECT> before;
};

TEST_F(WaylandDesktopGuiTest, TheDesktopSourceShowsTheWaylandDesktop)
{
    if (!Ready())
        return;
    zv::testing::PrivateWaylandDesktop desktop(m_session);
    zv::testing::WaylandDesktopOptions options;
    options.background = kBackground;
    ASSERT_TRUE(desktop.Start(options)) << desktop.Error() << "\n" << m_session.LogTail();
    const zv::testing::EnvironmentVariables env = desktop.Environment();
    EnterSession(env.at("WAYLAND_DISPLAY"), env.at("DBUS_SESSION_BUS_ADDRESS"));
    StartOnTheDesktopSource();

    // The preview fills with the compositor's background (a frame comes when the screen changes:
    // the background is set again while waiting).
    std::unique_ptr<gdi::Surface> picture;
    int polls = 0;
    EXPECT_TRUE(Eventually(
        [&] {
            if (polls++ % 10 == 0)
                desktop.SetBackground(kBackground);
            picture = screen->Capture(main);
            return picture && CountOf(*picture, kBackgroundColour) > 20000;
        },
        std::chrono::seconds(20)))
        << "the preview never showed the Wayland desktop\n" << m_session.LogTail();
    ASSERT_NE(picture, nullptr);
    Keep(*picture, "zelvante-wayland-desktop.png");
    // The program closes while the desktop still runs: the desktop's end would be told in a box.
    EndCopies();
}

// What the portal's Start calls on the bus were asked with, as a monitor of the bus shows them.
class StartCalls {
public:
    explicit StartCalls(const std::string& busAddress)
    {
        const bool started = m_monitor.Start(
            {"dbus-monitor", "--address", busAddress,
             "type='method_call',interface='org.freedesktop.portal.ScreenCast',member='Start'"},
            zv::testing::CleanEnvironment());
        // A monitor first hears that it lost its own name.
        EXPECT_TRUE(started && Eventually([&] { return m_monitor.Output().find("NameLost") != std::string::npos; },
                                          std::chrono::seconds(10)))
            << m_monitor.Output();
    }

    // The parent window the first Start call named; none while none came.
    std::optional<std::string> FirstParentWindow() const
    {
        const std::string output = m_monitor.Output();
        const std::size_t call = output.find("member=Start");
        // Start(session handle, parent window, options): the first string is the parent window.
        const std::size_t open = call == std::string::npos ? call : output.find("string \"", call);
        if (open == std::string::npos)
            return std::nullopt;
        const std::size_t begin = open + std::strlen("string \"");
        const std::size_t end = output.find('"', begin);
        if (end == std::string::npos)
            return std::nullopt;
        return output.substr(begin, end - begin);
    }

private:
    zv::testing::BackgroundProcess m_monitor;
};

TEST_F(WaylandDesktopGuiTest, TheDesktopsPickerBelongsToTheMainWindow)
{
    if (!Ready())
        return;
    zv::testing::PrivateWaylandDesktop desktop(m_session);
    ASSERT_TRUE(desktop.Start()) << desktop.Error() << "\n" << m_session.LogTail();
    const zv::testing::EnvironmentVariables env = desktop.Environment();
    EnterSession(env.at("WAYLAND_DISPLAY"), env.at("DBUS_SESSION_BUS_ADDRESS"));
    const StartCalls calls(env.at("DBUS_SESSION_BUS_ADDRESS"));
    StartOnTheDesktopSource();

    const std::vector<Window> shown = MainXWindows(*screen);
    ASSERT_EQ(shown.size(), 1u);
    char handle[32];
    std::snprintf(handle, sizeof handle, "x11:%lx", shown[0]);
    std::optional<std::string> parent;
    EXPECT_TRUE(Eventually([&] { return (parent = calls.FirstParentWindow()).has_value(); }, std::chrono::seconds(20)))
        << "the portal was never asked to start the screen cast";
    EXPECT_EQ(parent.value_or("(none)"), handle);
    // The program closes while the desktop still runs: the desktop's end would be told in a box.
    EndCopies();
}

TEST_F(WaylandDesktopGuiTest, WithoutThePortalAMessageSaysWhyAndTheProgramGoesOn)
{
    if (!Ready())
        return;
    // A Wayland desktop whose bus has no portal.
    zv::testing::PrivateWaylandDesktop desktop(m_session);
    ASSERT_TRUE(desktop.StartCompositor()) << desktop.Error();
    zv::testing::BareSessionBus bus(m_session.Folder());
    ASSERT_TRUE(bus.Error().empty()) << bus.Error();
    EnterSession(desktop.Environment().at("WAYLAND_DISPLAY"), bus.Address());
    StartOnTheDesktopSource();

    // The message box: a new window captioned as the program (the preview has no caption).
    Window boxWindow = 0;
    ASSERT_TRUE(Eventually([&] {
        for (const Window window : screen->ShownNamed("Zelvante")) {
            if (!before.contains(window))
                boxWindow = window;
        }
        return boxWindow != 0;
    }, std::chrono::seconds(20))) << "no message box came up";
    const RECT box = screen->PlaceOf(boxWindow);
    // The whole box has been drawn once it shows the same picture twice.
    std::unique_ptr<gdi::Surface> picture;
    std::vector<BYTE> last;
    EXPECT_TRUE(Eventually([&] {
        picture = screen->Capture(box);
        if (!picture)
            return false;
        std::vector<BYTE> now = Pixels(*picture);
        const bool settled = now == last;
        last = std::move(now);
        return settled;
    }, std::chrono::seconds(10)));
    ASSERT_NE(picture, nullptr);
    Keep(*picture, "zelvante-wayland-no-portal.png");

    // Answered, the box goes and the main window stays, ready for another source.
    ASSERT_TRUE(XdoTool("key Return"));
    EXPECT_TRUE(Eventually([&] { return screen->PlaceOf(boxWindow).right == 0; }, std::chrono::seconds(10)))
        << "the message box did not close on Return";
    EXPECT_TRUE(WaitForMainWindow());
}

} // namespace
} // namespace zv::app::testing
