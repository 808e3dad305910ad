// The program's windows under a window manager (openbox), as the X server sees them: the skinned
// main window, which has no caption, moves when its background is dragged, through the window
// manager's own move, and its preview goes along, over the skin's video frame. The preview is part
// of the main window for the window manager: an Alt+drag on it moves the main window, it hides
// and comes back with it, it never has the focus, and after full screen it is back in its frame
// (zelvante-preview-in-frame.png). Menus open where the program puts them, as pop-ups the window
// manager leaves alone (zelvante-source-menu.png); a menu label looks as before once its menu is
// gone and the pointer rests on the preview. The snapshot manager a snapshot mode brings up comes
// to the front, also when the main window lay over it.
#include "platform/testing/test_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/tests/program_under_openbox.h" // Xlib last: its macros would spoil our headers

namespace zv::app::testing {
namespace {

using zv::user::gtk::test::Eventually;

constexpr auto kBound = ProgramUnderOpenboxTest::kBound;

RECT Moved(const RECT& place, int dx, int dy)
{
    return RECT{place.left + dx, place.top + dy, place.right + dx, place.bottom + dy};
}

using UnderWindowManagerTest = ProgramUnderOpenboxTest;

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
        EXPECT_TRUE(Eventually([&] { return Placed() && SamePlace(main, Moved(before, dx, dy)); }, {}, kBound))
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

TEST_F(UnderWindowManagerTest, ThePreviewStaysInItsFrameWhateverTheWindowManagerDoes)
{
    // The preview is never the window with the focus: it has no window of its own.
    const auto mainOrNone = [&] { return screen->ActiveWindow() == 0 || screen->ActiveWindow() == m_client; };
    EXPECT_TRUE(mainOrNone()) << "the focus is with window " << screen->ActiveWindow();

    // The window manager's own move (Alt+drag) on the picture moves the main window, the preview in it.
    const RECT before = main;
    const RECT frame = OnScreen("Frame Video");
    const POINT from{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    ASSERT_TRUE(XdoTool(PointerTo(from) + " keydown alt mousedown 1 sleep 0.3 " +
                        PointerTo(POINT{from.x + 40, from.y + 30}) + " sleep 0.2 " +
                        PointerTo(POINT{from.x + 80, from.y + 60}) + " sleep 0.3 mouseup 1 keyup alt"));
    EXPECT_TRUE(Eventually([&] { return Placed() && SamePlace(main, Moved(before, 80, 60)); }, {}, kBound))
        << "after an Alt+drag on the picture the main window is at (" << main.left << "," << main.top
        << "), was at (" << before.left << "," << before.top << "), or the preview left its frame";

    // Minimised: nothing of the program stays on the screen; restored, all of it comes back.
    const std::string client = std::to_string(m_client);
    ASSERT_TRUE(XdoTool("windowminimize " + client));
    EXPECT_TRUE(Eventually([&] { return screen->WmState(m_client) == IconicState && !PictureOnScreen(); }, {}, kBound))
        << "the preview stayed on the screen while the main window was minimised";
    EXPECT_TRUE(Eventually([&] { return screen->WmState(m_client) == NormalState && Placed(); },
                           [&] { XdoTool("windowactivate " + client); }, kBound))
        << "the main window and its preview did not come back in place";
    EXPECT_TRUE(mainOrNone()) << "after the restore the focus is with window " << screen->ActiveWindow();

    // Full screen (a window of its own then) and back by Escape: in its frame again, drawn in the main window.
    const std::map<Window, RECT> shown = ViewableWindows(*screen);
    ASSERT_TRUE(XdoTool(ClickAt(OnScreen("Button FullScreen"))));
    EXPECT_TRUE(Eventually([&] {
        const std::vector<RECT> added = NewWindows(*screen, shown);
        return added.size() == 1 && SamePlace(added[0], RECT{0, 0, 1280, 1024}) && PictureOnScreen();
    }, {}, kBound)) << "the preview never covered the screen";
    ASSERT_TRUE(XdoTool("key Escape"));
    EXPECT_TRUE(Eventually([&] { return NewWindows(*screen, shown).empty() && Placed(); }, {}, kBound))
        << "after full screen the preview is not back in its frame";

    KeepPicture(*screen, main, "zelvante-preview-in-frame.png");
}

// Menus are pop-ups the window manager does not manage: where the program puts them on any
// desktop, never framed, listed or focused.
TEST_F(UnderWindowManagerTest, TheSourceMenuOpensUnderItsButtonUnmanaged)
{
    const std::map<Window, RECT> before = ViewableWindows(*screen);
    const RECT button = OnScreen("Button Video Source");
    ASSERT_TRUE(XdoTool(ClickAt(button)));
    Window menu = 0;
    RECT place{};
    ASSERT_TRUE(Eventually([&] {
        for (const auto& [window, at] : ViewableWindows(*screen))
            if (!before.contains(window))
                std::tie(menu, place) = std::pair{window, at};
        return menu != 0;
    }, {}, kBound)) << "no menu came up";
    EXPECT_EQ(place.left, button.left);
    EXPECT_EQ(place.top, button.bottom);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(screen->Get(), menu, &attributes));
    EXPECT_TRUE(attributes.override_redirect) << "the window manager took the menu in";
    KeepPicture(*screen, Union(main, place), "zelvante-source-menu.png");
    ASSERT_TRUE(XdoTool("key Escape"));
    EXPECT_TRUE(Eventually([&] { return NewWindows(*screen, before).empty(); }, {}, kBound)) << "the menu stayed";
}

// A click on the background is no drag: the window stays where it is, also when the pointer moves
// on afterwards without a button held.
TEST_F(UnderWindowManagerTest, AClickOnTheSkinsBackgroundMovesNothing)
{
    const std::optional<POINT> background = SkinBackgroundPoint();
    ASSERT_TRUE(background.has_value()) << "the skin has no bare background";
    ASSERT_TRUE(Placed());
    const RECT before = main;
    const POINT at{main.left + background->x, main.top + background->y};
    ASSERT_TRUE(XdoTool(ClickAt(at) + " sleep 0.3 " + PointerTo(POINT{at.x + 60, at.y + 40}) + " sleep 0.3 " +
                        PointerTo(POINT{at.x + 120, at.y + 80}) + " sleep 0.5"));
    ASSERT_TRUE(Eventually([&] { return Placed(); }, {}, kBound));
    EXPECT_TRUE(SamePlace(main, before)) << "after a click the window went from (" << before.left << "," << before.top
                                         << ") to (" << main.left << "," << main.top << ")";
}

// The Options label looks as it did before its menu opened once the menu is gone, closed by a
// chosen item or by Escape, with the pointer away from it (over the preview).
TEST_F(UnderWindowManagerTest, TheMenuLabelLooksAsBeforeOnceItsMenuIsGone)
{
    const RECT label = OnScreen("Menu Options");
    const RECT video = OnScreen("Frame Video");
    const POINT rest{(video.left + video.right) / 2, (video.top + video.bottom) / 2};
    ASSERT_TRUE(XdoTool(PointerTo(rest)));
    // Once it is drawn and stays as it is.
    std::vector<COLORREF> atRest;
    ASSERT_TRUE(Eventually([&] {
        const std::vector<COLORREF> first = Colours(*screen, label);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        atRest = Colours(*screen, label);
        return !atRest.empty() && atRest == first;
    }, {}, kBound));
    for (const bool byItem : {true, false}) {
        SCOPED_TRACE(byItem ? "closed by an item" : "closed by Escape");
        const std::map<Window, RECT> before = ViewableWindows(*screen);
        const RECT modes = OpenSnapshotModes(before);
        ASSERT_GT(modes.bottom, modes.top) << "no sub-menu came up over Snapshot mode";
        if (byItem) {
            ASSERT_TRUE(XdoTool(ClickAt(MenuItem(modes, kOffItem))));
        } else {
            ASSERT_TRUE(XdoTool(PointerTo(MenuItem(modes, kOffItem)) + " key Escape key Escape"));
        }
        ASSERT_TRUE(Eventually([&] { return NewWindows(*screen, before).empty(); }, {}, kBound)) << "the menus stayed";
        ASSERT_TRUE(XdoTool(PointerTo(rest)));
        EXPECT_TRUE(Eventually([&] { return Colours(*screen, label) == atRest; }, {}, kBound))
            << "the Options label stays highlighted";
        KeepPicture(*screen, main, byItem ? "zelvante-options-label-after-item.png" : "zelvante-options-label-after-escape.png");
    }
}

// The snapshot manager a snapshot mode brings up comes to the front, over the main window, as the
// window manager stacks it (pictures kept of each step); again when the mode takes another snapshot
// while the main window lies over it.
TEST_F(UnderWindowManagerTest, TheSnapshotManagerASnapshotModeBringsUpComesToTheFront)
{
    // The main program's end asks the snapshot manager to close, which then asks about the unsaved
    // snapshots and stays: it is ended by its process id, also when a check below fails.
    struct EndSnapshotManager {
        ~EndSnapshotManager()
        {
            for (const user::WindowEntry& entry : user::TopLevelWindows()) {
                if (entry.caption == "Snapshot manager" && entry.processId > 0)
                    kill(static_cast<pid_t>(entry.processId), SIGKILL);
            }
        }
    } endSnapshotManager;
    const auto chooseSingleSnapshot = [&] {
        const RECT modes = OpenSnapshotModes(ViewableWindows(*screen));
        ASSERT_GT(modes.bottom, modes.top) << "no sub-menu came up over Snapshot mode";
        ASSERT_TRUE(XdoTool(ClickAt(MenuItem(modes, kSingleItem))));
    };
    chooseSingleSnapshot();
    Window manager = 0;
    ASSERT_TRUE(Eventually([&] { return (manager = screen->ManagedNamed("Snapshot manager")) != 0; }, {},
                           std::chrono::seconds(30)))
        << "the snapshot manager did not come up";
    EXPECT_TRUE(Eventually([&] { return screen->ManagerStacksAbove(manager, m_client); }, {}, kBound))
        << "the snapshot manager came up behind the main window";
    KeepPicture(*screen, Union(main, screen->PlaceOf(manager)), "zelvante-snapshot-manager-in-front.png");

    // A click on the main window's selected tab, beside the snapshot manager, puts the main window
    // over it.
    ASSERT_TRUE(XdoTool(ClickAt(OnScreen("Button Tab1M"))));
    ASSERT_TRUE(Eventually([&] { return screen->ManagerStacksAbove(m_client, manager); }, {}, kBound))
        << "the main window did not come over the snapshot manager";
    KeepPicture(*screen, Union(main, screen->PlaceOf(manager)), "zelvante-snapshot-manager-behind.png");

    chooseSingleSnapshot();
    EXPECT_TRUE(Eventually([&] { return screen->ManagerStacksAbove(manager, m_client); }, {}, std::chrono::seconds(30)))
        << "the next snapshot left the snapshot manager behind the main window";
    KeepPicture(*screen, Union(main, screen->PlaceOf(manager)), "zelvante-snapshot-manager-in-front-again.png");

}

} // namespace
} // namespace zv::app::testing
