// Full screen under a window manager (openbox), reached and left as a user does, as the X server
// and a client of the virtual camera see it: in by the skin's button, Options' "Full screen" or a
// maximise, out by Escape, by Enter, and by the focus going to another program's window, three
// times each. In full screen the moving picture covers the screen; afterwards the preview lies
// exactly over the skin's video frame again; the camera's client gets the moving picture all the
// while. Space pauses and plays in full screen and out of it. Pictures: zelvante-full-screen.png,
// zelvante-after-full-screen.png.
#include "platform/testing/test_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/program_under_openbox.h" // Xlib last: its macros would spoil our headers

namespace zv::app::testing {
namespace {

using zv::capture::testing::ReadFrameFile;
using zv::user::gtk::test::Eventually;

enum class WayIn { Button, OptionsMenu, Maximise };
enum class WayOut { Escape, Enter, FocusElsewhere };

const char* NameOf(WayOut way)
{
    switch (way) {
    case WayOut::Escape: return "Escape";
    case WayOut::Enter: return "Enter";
    case WayOut::FocusElsewhere: return "the focus going elsewhere";
    }
    return "";
}

class FullScreenTest : public ProgramUnderOpenboxTest {
protected:
    void SetUp() override
    {
        m_windowManagerFirst = true;
        ProgramUnderOpenboxTest::SetUp();
        if (!Ready())
            return;
        // A program reading the camera, as other programs do.
        OnMachine on(m_copy->Machine());
        ASSERT_TRUE(Eventually([&] {
            m_camera = std::make_unique<ChildProcess>(VCAM_CLIENT_PATH, std::vector<std::string>{"320", "240"});
            return m_camera->ReadLine() == "ready";
        }, {}, kBound)) << "the camera's client never found the camera";
        ASSERT_TRUE(Eventually([&] { return Focused(); }, {}, kBound)) << "the main window does not have the focus";
    }
    void TearDown() override
    {
        if (m_camera)
            m_camera->Send("quit");
        m_other.Stop();
        ProgramUnderOpenboxTest::TearDown();
    }

    RECT Screen() const
    {
        XWindowAttributes root{};
        XGetWindowAttributes(screen->Get(), screen->Root(), &root);
        return RECT{0, 0, root.width, root.height};
    }

    // Whether a window of the program covers the whole screen with the camera's picture.
    bool FullScreenShown()
    {
        const RECT whole = Screen();
        bool covered = false;
        for (const auto& [window, place] : ViewableWindows(*screen))
            covered = covered || SamePlace(place, whole);
        const auto picture = screen->Capture(RECT{0, whole.bottom / 2, whole.right, whole.bottom / 2 + 3});
        return covered && picture && ShowsColourBars(Pixels(*picture));
    }

    // Whether what the screen shows in the area changes (the live picture moves) or, with `moving`
    // false, stays the same over a quarter of a second.
    bool Moves(const RECT& area, bool moving)
    {
        return Eventually([&] {
            const std::vector<COLORREF> before = Colours(*screen, area);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            return !before.empty() && (before != Colours(*screen, area)) == moving;
        }, {}, kBound);
    }

    // Whether the camera's client gets the camera's moving picture.
    bool CameraPlays()
    {
        const std::string path = m_copy->Machine().Root() + "/camera.bin";
        std::vector<BYTE> previous;
        return Eventually([&] {
            if (m_camera->Ask("dump " + path) != "dumped 320 240")
                return false;
            std::vector<BYTE> bytes = ReadFrameFile(path).bytes;
            const bool moved = ShowsColourBars(bytes) && !previous.empty() && bytes != previous;
            previous = std::move(bytes);
            return moved;
        }, {}, kBound);
    }

    // The window manager gives the main window the focus, as after a click on its taskbar entry.
    bool Activate() const { return XdoTool("windowactivate " + std::to_string(m_client)); }

    bool Focused() const { return screen->ActiveWindow() == m_client; }

    void GoFullScreen(WayIn way)
    {
        if (way == WayIn::Maximise) {
            // The window has no maximise box and a fixed size, so no window manager offers to
            // maximise it: another program asks it to, as it may of any window.
            OnMachine on(m_copy->Machine());
            const std::vector<user::WindowEntry> windows = MainWindows();
            ASSERT_EQ(windows.size(), 1u);
            ASSERT_TRUE(ShowWindow(HandleOf(windows[0]), SW_MAXIMIZE));
            return;
        }
        if (way == WayIn::Button) {
            ASSERT_TRUE(XdoTool(ClickAt(OnScreen("Button FullScreen"))));
            return;
        }
        const std::map<Window, RECT> before = ViewableWindows(*screen);
        const RECT options = OpenMenu("Menu Options", before);
        ASSERT_GT(options.bottom, options.top);
        // "&Full screen" follows the seven sub-menus and a separator.
        constexpr int kItemHeight = 26, kPadding = 4, kSeparator = 9;
        ASSERT_TRUE(XdoTool(ClickAt(POINT{options.left + 30, options.top + kPadding + 7 * kItemHeight + kSeparator + kItemHeight / 2})));
    }

    void Leave(WayOut way)
    {
        switch (way) {
        case WayOut::Escape: ASSERT_TRUE(XdoTool("key Escape")); break;
        case WayOut::Enter: ASSERT_TRUE(XdoTool("key Return")); break;
        case WayOut::FocusElsewhere:
            // Another program's window comes up beside the main window and takes the focus, as the
            // window manager gives it to a new window; once full screen has ended the user clicks it.
            ASSERT_TRUE(m_other.Start({"xmessage", "-geometry", "+1060+800", "another program"},
                                      zv::testing::CleanEnvironment(), m_copy->Machine().Root() + "/xmessage.log"));
            break;
        }
    }

    // After leaving by the focus going elsewhere: the user clicks the other program's window, which
    // then goes, and gives the main window the focus again.
    void ComeBack(WayOut way)
    {
        if (way != WayOut::FocusElsewhere)
            return;
        ASSERT_TRUE(XdoTool(ClickAt(POINT{1100, 820})));
        m_other.Stop();
        ASSERT_TRUE(Activate());
        ASSERT_TRUE(Eventually([&] { return Focused(); }, {}, kBound)) << "the main window did not get the focus back";
    }

    zv::testing::BackgroundProcess m_other; // another program's window
    std::unique_ptr<ChildProcess> m_camera;
};

TEST_F(FullScreenTest, EveryWayInAndOutThreeTimesKeepsThePreviewInPlaceAndTheCameraPlaying)
{
    bool kept = false;
    for (const WayOut out : {WayOut::Escape, WayOut::Enter, WayOut::FocusElsewhere}) {
        for (int round = 1; round <= 3; ++round) {
            const WayIn in = round == 1 ? WayIn::Button : round == 2 ? WayIn::OptionsMenu : WayIn::Maximise;
            const char* inNames[] = {" (the button)", " (Options' Full screen)", " (maximised)"};
            const std::string trip = std::string(NameOf(out)) + ", round " + std::to_string(round) +
                                     inNames[static_cast<int>(in)];
            GoFullScreen(in);
            ASSERT_TRUE(Eventually([&] { return FullScreenShown(); }, {}, kBound)) << "no full screen: " << trip;
            EXPECT_TRUE(Moves(RECT{0, 0, Screen().right, 64}, true)) << "the full-screen picture stands still: " << trip;
            EXPECT_TRUE(CameraPlays()) << "the camera's client gets no moving picture in full screen: " << trip;
            if (!kept) {
                KeepPicture(*screen, Screen(), "zelvante-full-screen.png");
            }
            Leave(out);
            EXPECT_TRUE(Eventually([&] { return !FullScreenShown() && Placed(); }, {}, kBound))
                << "after full screen the preview is not over its frame: " << trip << m_other.Output();
            EXPECT_TRUE(CameraPlays()) << "the camera's client gets no moving picture after full screen: " << trip;
            // And it stays there (a late word of the desktop's full screen once put it back).
            EXPECT_TRUE(!FullScreenShown() && Placed()) << "the preview left its frame again: " << trip;
            ComeBack(out);
            if (!kept) {
                KeepPicture(*screen, main, "zelvante-after-full-screen.png");
                kept = true;
            }
            if (HasFailure())
                return;
        }
    }
}

TEST_F(FullScreenTest, SpacePausesAndPlaysInFullScreenAndOut)
{
    const RECT frame = OnScreen("Frame Video");
    for (const bool fullScreen : {false, true}) {
        if (fullScreen) {
            GoFullScreen(WayIn::Button);
            ASSERT_TRUE(Eventually([&] { return FullScreenShown(); }, {}, kBound)) << "no full screen";
        }
        const RECT picture = fullScreen ? RECT{0, 0, Screen().right, 64} : RECT{frame.left, frame.top, frame.right, frame.top + 64};
        const char* where = fullScreen ? "in full screen" : "in the main window";
        ASSERT_TRUE(Moves(picture, true)) << "the picture stands still before Space " << where;
        ASSERT_TRUE(XdoTool("key space"));
        EXPECT_TRUE(Moves(picture, false)) << "Space did not pause " << where;
        ASSERT_TRUE(XdoTool("key space"));
        EXPECT_TRUE(Moves(picture, true)) << "Space did not play again " << where;
    }
    EXPECT_TRUE(FullScreenShown()) << "Space left full screen";
}

} // namespace
} // namespace zv::app::testing
