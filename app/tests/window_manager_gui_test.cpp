// The program's windows under a window manager (openbox), as the X server sees them: the skinned
// main window, which has no caption, moves when its background is dragged, through the window
// manager's own move, and its preview goes along, over the skin's video frame.
#include "platform/testing/test_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/tests/program_screen_fixture.h" // Xlib last: its macros would spoil our headers
#include "app/tests/window_manager_screen.h"

namespace zv::app::testing {
namespace {

using zv::user::gtk::test::Eventually;

constexpr auto kBound = std::chrono::seconds(15);

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT Moved(const RECT& place, int dx, int dy)
{
    return RECT{place.left + dx, place.top + dy, place.right + dx, place.bottom + dy};
}

class UnderWindowManagerTest : public ProgramOnScreenTest {
protected:
    void SetUp() override
    {
        ProgramOnScreenTest::SetUp();
        if (!Ready())
            return;
        ProgramCopy& copy = NewCopy();
        ASSERT_TRUE(copy.Start({"/play"}));
        ASSERT_TRUE(WaitForMainWindow()) << "the main window never showed";
        m_client = MainXWindows(*screen).at(0);
        ASSERT_TRUE(m_windowManager.Start(zv::testing::CleanEnvironment(), copy.Machine().Root() + "/openbox"))
            << m_windowManager.Output();
        ASSERT_TRUE(Eventually([&] { return ParentOf(*screen, m_client) != screen->Root() && Placed(); }, {}, kBound))
            << m_windowManager.Output();
    }
    void TearDown() override
    {
        ProgramOnScreenTest::TearDown();
        m_windowManager.Stop();
    }

    // Whether the main window shows, and the preview exactly over the skin's video frame in it.
    bool Placed()
    {
        main = screen->PlaceOf(m_client);
        if (main.right == 0)
            return false;
        const RECT frame = OnScreen("Frame Video");
        for (const auto& [window, place] : ViewableWindows(*screen))
            if (window != m_client && SameRect(place, frame))
                return true;
        return false;
    }

    OpenboxOnScreen m_windowManager;
    Window m_client = 0;
};

TEST_F(UnderWindowManagerTest, ADragOnTheSkinsBackgroundMovesTheWindowAndItsPreview)
{
    const std::optional<POINT> background = SkinBackgroundPoint();
    ASSERT_TRUE(background.has_value()) << "the skin has no bare background";
    for (const auto& [dx, dy] : {std::pair{120, 80}, {-60, 40}}) {
        const RECT before = main;
        const POINT from{main.left + background->x, main.top + background->y};
        const POINT to{from.x + dx, from.y + dy};
        ASSERT_TRUE(XdoTool(PointerTo(from) + " mousedown 1 sleep 0.3 " + PointerTo(POINT{from.x + dx / 2, from.y + dy / 2}) +
                            " sleep 0.2 " + PointerTo(to) + " sleep 0.3 mouseup 1"));
        EXPECT_TRUE(Eventually([&] { return Placed() && SameRect(main, Moved(before, dx, dy)); }, {}, kBound))
            << "dragged by (" << dx << "," << dy << "): the window is at (" << main.left << "," << main.top
            << "), was at (" << before.left << "," << before.top << "), or the preview did not follow";
    }
    // Where the preview was, the window is drawn again: the bars show only in the video frame.
    const RECT frame = OnScreen("Frame Video");
    const RECT besides{frame.right + 8, main.top, main.right, main.bottom};
    EXPECT_TRUE(Eventually([&] {
        const auto picture = screen->Capture(besides);
        return picture && !ShowsColourBars(Pixels(*picture));
    }, {}, kBound)) << "the preview's old place was not drawn again";
    KeepPicture(*screen, main, "zelvante-moved-window.png");
}

} // namespace
} // namespace zv::app::testing
