// Test support for the program under a window manager: openbox on the test's X screen, with
// folders of its own, what it does with the program's windows as the X server sees them, and the
// program started under it.
// Included after program_screen_fixture.h (Xlib), and so after platform/testing/test_process.h,
// whose names Xlib's macros would spoil.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

namespace zv::app::testing {

class OpenboxOnScreen {
public:
    // Starts it with `environment` (a test's private session bus, if it has one); its settings,
    // caches and log go under `folder`.
    bool Start(zv::testing::EnvironmentVariables environment, const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        environment["XDG_CONFIG_HOME"] = folder + "/config";
        environment["XDG_CACHE_HOME"] = folder + "/cache";
        environment["XDG_DATA_HOME"] = folder + "/data";
        return m_process.Start({"openbox"}, environment, folder + "/openbox.log");
    }
    void Stop() { m_process.Stop(); }
    std::string Output() const { return m_process.Output(); }

private:
    zv::testing::BackgroundProcess m_process;
};

// The window's parent: the root until a window manager frames it.
inline Window ParentOf(const XScreen& screen, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(screen.Get(), window, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

// The program playing the test camera, its main window shown, then openbox started on the screen,
// which frames it: the preview over the skin's video frame.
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
        ASSERT_TRUE(m_copy->Start({"/play"}));
        ASSERT_TRUE(WaitForMainWindow()) << "the main window never showed";
        m_client = MainXWindows(*screen).at(0);
        ASSERT_TRUE(m_windowManager.Start(zv::testing::CleanEnvironment(), m_copy->Machine().Root() + "/openbox"))
            << m_windowManager.Output();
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

    OpenboxOnScreen m_windowManager;
    ProgramCopy* m_copy = nullptr;
    Window m_client = 0; // the main window
};

} // namespace zv::app::testing
