// The program playing the test camera under a window manager (openbox) on the test's X screen,
// and where the preview shows, as the screen shows it. Included last: it brings Xlib, whose macros
// would spoil headers after it.
#pragma once

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "app/tests/program_screen_fixture.h"
#include "app/tests/window_manager_screen.h"

namespace zv::app::testing {

// The program playing the test camera under openbox, which frames its main window: the preview
// over the skin's video frame. Openbox starts once the main window shows, or first.
class ProgramUnderOpenboxTest : public ProgramOnScreenTest {
public:
    static constexpr auto kBound = std::chrono::seconds(15);

protected:
    void SetUp() override
    {
        ProgramOnScreenTest::SetUp();
        if (!Ready())
            return;
        m_copy = &NewCopy();
        const auto startWindowManager = [&] {
            ASSERT_TRUE(m_windowManager.Start(zv::testing::CleanEnvironment(), m_copy->Machine().Root() + "/openbox"))
                << m_windowManager.Output();
        };
        if (m_windowManagerFirst) {
            startWindowManager();
            ASSERT_TRUE(m_copy->Start({"/play"}));
            const auto managed = [&] { return (m_client = screen->ManagedNamed("Zelvante")) != 0; };
            ASSERT_TRUE(zv::user::gtk::test::Eventually(managed, {}, kBound)) << "the main window never showed";
        } else {
            ASSERT_TRUE(m_copy->Start({"/play"}));
            ASSERT_TRUE(WaitForMainWindow()) << "the main window never showed";
            m_client = MainXWindows(*screen).at(0);
            startWindowManager();
        }
        const auto framed = [&] { return ParentOf(*screen, m_client) != screen->Root() && Placed(); };
        ASSERT_TRUE(zv::user::gtk::test::Eventually(framed, {}, kBound)) << m_windowManager.Output();
    }
    void TearDown() override
    {
        ProgramOnScreenTest::TearDown();
        m_windowManager.Stop();
    }

    // Whether the main window shows, and the preview exactly over the skin's video frame in it, as
    // the screen shows them: the camera's bars along the frame's top row, nothing bright of the
    // picture in a ring just outside the frame (the skin is dark there).
    bool Placed()
    {
        main = screen->PlaceOf(m_client);
        if (main.right == 0)
            return false;
        const RECT frame = OnScreen("Frame Video");
        const auto top = screen->Capture(RECT{frame.left, frame.top, frame.right, frame.top + 3});
        if (!top || !ShowsColourBars(Pixels(*top)))
            return false;
        constexpr int kRing = 3;
        const RECT ring[] = {{frame.left - kRing, frame.top - kRing, frame.right + kRing, frame.top},
                             {frame.left - kRing, frame.bottom, frame.right + kRing, frame.bottom + kRing},
                             {frame.left - kRing, frame.top, frame.left, frame.bottom},
                             {frame.right, frame.top, frame.right + kRing, frame.bottom}};
        for (const RECT& side : ring) {
            for (const COLORREF c : Colours(*screen, side))
                if (std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) > 150)
                    return false;
        }
        return true;
    }

    // Whether the screen shows the camera's bars anywhere.
    bool PictureOnScreen() const
    {
        const auto picture = screen->Capture(RECT{0, 0, 1280, 1024});
        return picture && ShowsColourBars(Pixels(*picture));
    }

    // Options, then a hover on its Snapshot mode: the sub-menu's place, once it came up over the
    // windows `before`; empty when it did not.
    RECT OpenSnapshotModes(const std::map<Window, RECT>& before)
    {
        const RECT options = OpenMenu("Menu Options", before);
        EXPECT_TRUE(XdoTool(PointerTo(MenuItem(options, kSnapshotModeItem))));
        std::vector<RECT> shown;
        if (!zv::user::gtk::test::Eventually([&] { return (shown = NewWindows(*screen, before)).size() == 2; }, {}, kBound))
            return RECT{};
        return SamePlace(shown[0], options) ? shown[1] : shown[0];
    }

    // Of Options, and of its Snapshot mode menu.
    static constexpr int kSnapshotModeItem = 6, kOffItem = 0, kSingleItem = 1;

    // Set before SetUp: the window manager runs before the program starts, as on a desktop (else it
    // comes to the program's windows already shown).
    bool m_windowManagerFirst = false;
    OpenboxOnScreen m_windowManager;
    ProgramCopy* m_copy = nullptr;
    Window m_client = 0; // the main window
};

} // namespace zv::app::testing
