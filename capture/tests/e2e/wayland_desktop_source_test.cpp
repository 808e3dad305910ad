// The desktop source on a Wayland session: the grabber's frames come from the desktop's screen
// cast (sway headless, the real ScreenCast portal, PipeWire), all run privately for the test.
#include "capture/ScreenGrabber.h"

#include "capture/tests/screen_frame_notices.h"
#include "platform/gdi/screen_surface.h"
#include "platform/testing/bare_session_bus.h"
#include "platform/testing/private_wayland_desktop.h"
#include "platform/testing/scoped_variable.h"
#include "platform/user/gtk/portal_screen_reader.h"
#include "platform/user/tests/window_system_support.h"
#include "platform/win32/profile.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace zv::user;
using namespace zv::user::test;
using zv::testing::PrivatePipeWire;
using zv::testing::PrivateWaylandDesktop;
using zv::testing::ScopedVariable;
using zv::testing::WaylandDesktopOptions;

constexpr COLORREF kOrange = RGB(0xFF, 0x88, 0x00);
constexpr COLORREF kBlue = RGB(0x00, 0x88, 0xFF);
// Frames come only when the screen changes, and the first one after the portal's first answer.
constexpr auto kFrameTime = std::chrono::seconds(20);
constexpr auto kPokeInterval = std::chrono::milliseconds(300);

// A pixel of a bottom-up 24-bit frame.
COLORREF FramePixel(const ScreenFrame& frame, int x, int y)
{
    const BYTE* p = frame.bits + FrameStride(frame.size.width) * static_cast<std::size_t>(frame.size.height - 1 - y) +
                    static_cast<std::size_t>(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

std::string Hex(COLORREF colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

struct SeenFrame {
    FrameSize size{};
    COLORREF centre = 0;
    COLORREF corner = 0;
};

// Runs the desktop source the way the main window does: starts the grabber on a window of this
// thread and takes each frame it announces.
class WaylandDesktopSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zv::win32::SetApplicationProfile(zv::win32::Profile("Kestrova", "Zelvante"));
        ASSERT_TRUE(m_session.Start()) << m_session.Error() << "\n" << m_session.LogTail();
        m_hwnd = CreateAt(m_window, WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
        ASSERT_NE(nullptr, m_hwnd);
    }
    void TearDown() override
    {
        m_grabber.Stop(5000);
        UseReader(false);
        zv::gdi::TakeScreenFailure();
        if (m_hwnd)
            DestroyWindow(m_hwnd);
        zv::win32::SetApplicationProfile(zv::win32::Profile());
    }

    // The bus the reader asks: the session's, as a program of this desktop would find it.
    void PointAtSession()
    {
        m_bus = std::make_unique<ScopedVariable>("DBUS_SESSION_BUS_ADDRESS",
                                                 m_session.Environment().at("DBUS_SESSION_BUS_ADDRESS"));
    }

    // The screen context reads the screen cast (or, with false, this process's own screen again).
    void UseReader(bool on, std::chrono::milliseconds idleRelease = zv::user::gtk::PortalScreenReader::kIdleRelease)
    {
        m_reader.reset();
        zv::gdi::SetScreenReader(nullptr);
        if (!on)
            return;
        m_reader = std::make_shared<zv::user::gtk::PortalScreenReader>(idleRelease);
        zv::gdi::SetScreenReader([reader = m_reader](zv::gdi::Surface& screen, const RECT& area) {
            return reader->Read(screen, area);
        });
    }

    // The screen frame messages received so far: (wParam, run).
    std::vector<std::pair<WPARAM, LPARAM>> Notices() const { return zv::capture::testing::ScreenFrameNotices(m_window); }

    // Takes the run's frames (of notices not handled before) until one satisfies `wanted` (true) or
    // the run fails or time is up. The compositor sends frames only when its screen changes, and
    // drops those that come while the stream has no free buffer (at its start, after a new size):
    // `poke` redraws the screen now and then while waiting.
    template <class Wanted>
    bool AwaitFrame(LPARAM& run, Wanted wanted, SeenFrame& last, const std::function<void()>& poke = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + kFrameTime;
        auto nextPoke = std::chrono::steady_clock::now() + kPokeInterval;
        std::size_t& handled = m_handledNotices;
        while (std::chrono::steady_clock::now() < deadline) {
            if (poke && std::chrono::steady_clock::now() >= nextPoke) {
                poke();
                nextPoke = std::chrono::steady_clock::now() + kPokeInterval;
            }
            DispatchQueued();
            const auto notices = Notices();
            for (; handled < notices.size(); ++handled) {
                const auto [kind, id] = notices[handled];
                if (kind == 0)
                    run = id;
                if (kind == 3 && id == run)
                    return false;
                if (kind != 2 || id != run)
                    continue;
                bool found = false;
                m_grabber.UseFrame(run, [&](ScreenFrame& frame) {
                    last = SeenFrame{frame.size, FramePixel(frame, frame.size.width / 2, frame.size.height / 2),
                                     FramePixel(frame, frame.size.width - 1, frame.size.height - 1)};
                    found = wanted(last);
                });
                if (found)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Whether the run failed, and why, once it has said so.
    std::optional<std::string> AwaitFailure(LPARAM& run)
    {
        SeenFrame ignored;
        if (AwaitFrame(run, [](const SeenFrame&) { return false; }, ignored))
            return std::nullopt;
        for (const auto& notice : Notices()) {
            if (notice.first == 3 && notice.second == run)
                return m_grabber.Failure(run);
        }
        return std::nullopt;
    }

    // Starts the desktop, and the screen context reads its screen cast from now on.
    void StartDesktop(PrivateWaylandDesktop& desktop,
                      std::chrono::milliseconds idleRelease = zv::user::gtk::PortalScreenReader::kIdleRelease)
    {
        ASSERT_TRUE(desktop.Start()) << desktop.Error() << "\n" << Logs();
        PointAtSession();
        UseReader(true, idleRelease);
    }

    // Starts the grabber and waits for a frame of the desktop painted orange (painted again and
    // again while waiting, as frames come only when the screen changes).
    bool StartGrabberUntilOrange(PrivateWaylandDesktop& desktop, LPARAM& run, SeenFrame& last)
    {
        run = 0;
        return m_grabber.Start(m_hwnd) && AwaitFrame(run, [](const SeenFrame& f) { return f.centre == kOrange; }, last,
                                                     [&] { desktop.SetBackground(Hex(kOrange)); });
    }

    std::string StoredToken() const
    {
        return zv::win32::ApplicationProfile().GetProfileString(zv::user::gtk::kScreenCastSection,
                                                                zv::user::gtk::kRestoreTokenEntry);
    }

    std::string Logs() const { return m_session.LogTail(40); }

    zv::win32::testing::TempZvRoot m_root;
    PrivatePipeWire m_session;
    std::unique_ptr<ScopedVariable> m_bus;
    std::shared_ptr<zv::user::gtk::PortalScreenReader> m_reader;
    RecordingWindow m_window;
    HWND m_hwnd = nullptr;
    std::size_t m_handledNotices = 0;
    ScreenGrabber m_grabber;
};

TEST_F(WaylandDesktopSourceTest, FramesShowTheCompositorsBackgroundAndFollowItsChanges)
{
    PrivateWaylandDesktop desktop(m_session);
    ASSERT_NO_FATAL_FAILURE(StartDesktop(desktop));
    LPARAM run = 0;
    SeenFrame last;
    ASSERT_TRUE(StartGrabberUntilOrange(desktop, run, last)) << "last centre " << Hex(last.centre) << "\n" << Logs();
    EXPECT_EQ(1280, last.size.width);
    EXPECT_EQ(720, last.size.height);
    EXPECT_EQ(kOrange, last.corner);
    EXPECT_FALSE(StoredToken().empty()) << "the restore token is kept in the program's settings";

    ASSERT_TRUE(desktop.SetBackground(Hex(kBlue))) << desktop.Error();
    EXPECT_TRUE(AwaitFrame(run, [](const SeenFrame& f) { return f.centre == kBlue; }, last,
                           [&] { desktop.SetBackground(Hex(kBlue)); }))
        << "last centre " << Hex(last.centre) << "\n" << Logs();

    // A new mode mid-run: the stream is renegotiated and the frames take the new size. (Frames
    // come when the screen changes: the background changes too.)
    ASSERT_TRUE(desktop.SetResolution(1024, 768)) << desktop.Error();
    ASSERT_TRUE(desktop.SetBackground(Hex(kOrange))) << desktop.Error();
    EXPECT_TRUE(AwaitFrame(run, [](const SeenFrame& f) {
        return f.size.width == 1024 && f.size.height == 768 && f.corner == kOrange;
    }, last, [&] { desktop.SetBackground(Hex(kOrange)); })) << "last " << last.size.width << "x" << last.size.height << " corner " << Hex(last.corner) << "\n"
              << Logs();
    EXPECT_TRUE(m_grabber.Running());
}

TEST_F(WaylandDesktopSourceTest, ACastThatEndsMidRunEndsTheSourceWithAReason)
{
    PrivateWaylandDesktop desktop(m_session);
    ASSERT_NO_FATAL_FAILURE(StartDesktop(desktop));
    LPARAM run = 0;
    SeenFrame last;
    ASSERT_TRUE(StartGrabberUntilOrange(desktop, run, last)) << Logs();
    // The desktop's side of the cast goes away (as when its user stops the sharing).
    WaylandDesktopOptions same;
    ASSERT_TRUE(desktop.RestartBackend(same)) << desktop.Error();
    const std::optional<std::string> failure = AwaitFailure(run);
    ASSERT_TRUE(failure.has_value()) << Logs();
    EXPECT_NE(std::string::npos, failure->find("screen cast")) << *failure;
}

// Whether the session has a screen cast's node (the compositor's portal makes one per cast).
bool CastNodeShown(const PrivatePipeWire& session)
{
    const zv::testing::RunResult nodes = session.Run({"pw-cli", "ls", "Node"});
    return nodes.Success() && nodes.output.find("Video/Source") != std::string::npos;
}

TEST_F(WaylandDesktopSourceTest, AScreenNobodyReadsIsNoLongerSharedAndANewStartSharesItAgain)
{
    PrivateWaylandDesktop desktop(m_session);
    ASSERT_NO_FATAL_FAILURE(StartDesktop(desktop, std::chrono::milliseconds(300)));
    for (int start = 0; start < 2; ++start) {
        LPARAM run = 0;
        SeenFrame last;
        ASSERT_TRUE(StartGrabberUntilOrange(desktop, run, last)) << "start " << start << "\n" << Logs();
        EXPECT_TRUE(CastNodeShown(m_session));
        m_grabber.Stop(5000);
        const auto deadline = std::chrono::steady_clock::now() + kFrameTime;
        while (CastNodeShown(m_session) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(CastNodeShown(m_session)) << "start " << start << ": still shared with nobody reading";
    }
}

struct RestoreCase {
    const char* name;
    bool keepToken;    // the token the first start got stays in the settings
    bool sharesAgain;  // the second start gets frames although the desktop's picker now fails
};

class WaylandRestoreTest : public WaylandDesktopSourceTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(WaylandRestoreTest, SecondStartUsesTheKeptToken)
{
    const RestoreCase c = GetParam();
    PrivateWaylandDesktop desktop(m_session);
    ASSERT_NO_FATAL_FAILURE(StartDesktop(desktop));
    LPARAM run = 0;
    SeenFrame last;
    ASSERT_TRUE(StartGrabberUntilOrange(desktop, run, last)) << Logs();
    m_grabber.Stop(5000);
    UseReader(false); // the sharing ends; the program starts again
    const std::string token = StoredToken();
    ASSERT_FALSE(token.empty());

    // From now on the desktop's picker names no output: only a restored grant shares the screen.
    WaylandDesktopOptions failingPicker;
    failingPicker.chooser = "simple";
    failingPicker.chooserCommand = "/bin/false";
    ASSERT_TRUE(desktop.RestartBackend(failingPicker)) << desktop.Error() << "\n" << Logs();
    if (!c.keepToken)
        zv::win32::ApplicationProfile().WriteProfileString(zv::user::gtk::kScreenCastSection,
                                                           zv::user::gtk::kRestoreTokenEntry, nullptr);
    UseReader(true);
    ASSERT_TRUE(desktop.SetBackground(Hex(kBlue))) << desktop.Error();
    ASSERT_TRUE(m_grabber.Start(m_hwnd));
    run = 0;
    if (c.sharesAgain) {
        EXPECT_TRUE(AwaitFrame(run, [](const SeenFrame& f) { return f.centre == kBlue; }, last,
                               [&] { desktop.SetBackground(Hex(kBlue)); }))
            << "last centre " << Hex(last.centre) << "\n" << Logs();
    } else {
        const std::optional<std::string> failure = AwaitFailure(run);
        ASSERT_TRUE(failure.has_value()) << Logs();
        // The picker's failure reads as the person's refusal.
        EXPECT_NE(std::string::npos, failure->find("did not allow sharing the screen")) << *failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WaylandRestoreTest,
                         ::testing::Values(RestoreCase{"TokenKept", true, true}, RestoreCase{"TokenLost", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaylandDesktopSourceTest, NoPortalFailsTheSourceWithAClearReasonAndAsksAgainOnTheNextStart)
{
    zv::testing::BareSessionBus bus(m_session.Folder());
    ASSERT_TRUE(bus.Error().empty()) << bus.Error();
    ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    UseReader(true);
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(m_grabber.Start(m_hwnd));
        LPARAM run = 0;
        const std::optional<std::string> failure = AwaitFailure(run);
        ASSERT_TRUE(failure.has_value()) << "start " << start;
        EXPECT_NE(std::string::npos, failure->find("no screen sharing (no ScreenCast portal)")) << *failure;
        m_grabber.Stop(5000);
        EXPECT_FALSE(m_grabber.Running());
    }
}

} // namespace
