// Test support for the program under a window manager: openbox on the test's X screen, with
// folders of its own, and what it does with the program's windows as the X server sees them.
// Included after program_screen_fixture.h (Xlib), and so after platform/testing/test_process.h,
// whose names Xlib's macros would spoil.
#pragma once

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

} // namespace zv::app::testing
