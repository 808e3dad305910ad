// The program's tray icon on a desktop of today: a window manager (openbox) on the X screen and a
// private session bus with a StatusNotifierWatcher of the test's own. With "Minimize to system
// tray" on, minimising hides the main window into an item the watcher hears of; the host's
// Activate brings the window back; ContextMenu opens the program's tray menu at the point (kept in
// ZV_TEST_PICTURES as zelvante-tray-menu.png), whose items a click runs; the same menu is exported
// over dbusmenu. Without a watcher and without an XEmbed tray, minimising leaves an ordinary
// minimised window that the window manager brings back.
#include "app/MenuCommands.h"
#include "platform/testing/private_session_bus.h"
#include "platform/testing/scoped_variable.h"
#include "platform/testing/status_notifier_host.h"
#include "platform/win32/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/program_screen_fixture.h" // Xlib last: its macros would spoil our headers
#include "app/tests/window_manager_screen.h"

namespace zv::app::testing {
namespace {

using zv::user::gtk::test::Eventually;

constexpr auto kTrayBound = std::chrono::seconds(15);

class TrayOnDesktopTest : public ProgramOnScreenTest {
protected:
    void SetUp() override
    {
        // The program started from here inherits it: its tray and its notifications go there. Named
        // before any thread of the test starts.
        ASSERT_TRUE(m_bus.Start()) << m_bus.Error();
        m_busAddress.emplace("DBUS_SESSION_BUS_ADDRESS", m_bus.Address());
        ProgramOnScreenTest::SetUp();
        if (!Ready())
            return;
        m_host = std::make_unique<zv::testing::StatusNotifierHost>(m_bus);
        ASSERT_TRUE(m_host->Connected());
    }

    void TearDown() override
    {
        ProgramOnScreenTest::TearDown();
        m_windowManager.Stop();
        m_host.reset();
        m_busAddress.reset();
    }

    // The program with the tray option on, its main window shown, then the window manager taking
    // it over (it finds the main window by name only while nobody has reparented it).
    void StartProgramUnderWindowManager()
    {
        m_copy = &NewCopy();
        {
            OnMachine on(m_copy->Machine());
            ASSERT_TRUE(zv::win32::Profile("Kestrova", "Zelvante").WriteProfileInt("Options", "Minimize to system tray", 1));
        }
        ASSERT_TRUE(m_copy->Start({}));
        ASSERT_TRUE(WaitForMainWindow()) << "the main window never showed";
        m_client = MainXWindows(*screen).at(0);

        ASSERT_TRUE(m_windowManager.Start(m_bus.ClientEnvironment(), m_bus.Folder())) << m_windowManager.Output();
        // Ready once it manages the main window: framed, so no longer a child of the root.
        ASSERT_TRUE(Eventually([&] { return ParentOf(*screen, m_client) != screen->Root() && Viewable(); }, {}, kTrayBound))
            << m_windowManager.Output();
    }

    bool Viewable() const { return screen->PlaceOf(m_client).right != 0; }

    // The main window as its machine lists it.
    std::optional<user::WindowEntry> Main() const
    {
        OnMachine on(m_copy->Machine());
        const std::vector<user::WindowEntry> windows = MainWindows();
        return windows.size() == 1 ? std::optional(windows[0]) : std::nullopt;
    }

    void Minimise()
    {
        m_placed = screen->PlaceOf(m_client);
        ASSERT_TRUE(XdoTool("windowminimize " + std::to_string(m_client)));
    }

    // Minimised into the tray: hidden, and the item registered (its name in m_item).
    void MinimiseIntoTheTray()
    {
        const std::size_t registered = m_host->WatcherSaid("registered");
        Minimise();
        ASSERT_TRUE(Eventually(
            [&] {
                const auto main = Main();
                return main && !main->visible && !Viewable();
            },
            {}, kTrayBound))
            << "the main window was not hidden";
        ASSERT_TRUE(Eventually([&] { return m_host->WatcherSaid("registered") > registered; }, {}, kTrayBound))
            << m_host->WatcherOutput();
        m_item = m_host->LastRegistered();
        // Gone from the desktop, not only iconified: out of the taskbar and Alt+Tab as well.
        EXPECT_TRUE(Eventually([&] { return screen->WmState(m_client) == WithdrawnState && !screen->ManagerLists(m_client); },
                               {}, kTrayBound))
            << "in the tray, the window manager still has the window (WM_STATE " << screen->WmState(m_client) << ")";
    }

    GVariant* Call(const char* path, const char* interface, const char* method, GVariant* parameters,
                   const char* replyType)
    {
        std::string error;
        GVariant* reply = m_host->Call(m_item, path, interface, method, parameters, replyType, &error);
        EXPECT_NE(reply, nullptr) << method << ": " << error << "\n" << m_host->WatcherOutput();
        return reply;
    }

    // Shown, managed again, and where it was when it went.
    bool BackOnScreen()
    {
        return Eventually(
            [&] {
                const auto main = Main();
                return main && main->visible && !main->iconic && Viewable() && screen->WmState(m_client) == NormalState &&
                       screen->ManagerLists(m_client) && (m_placed.right == 0 || SameRect(screen->PlaceOf(m_client), m_placed));
            },
            {}, kTrayBound);
    }
    static bool SameRect(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    zv::testing::PrivateSessionBus m_bus;
    std::optional<zv::testing::ScopedVariable> m_busAddress;
    std::unique_ptr<zv::testing::StatusNotifierHost> m_host;
    OpenboxOnScreen m_windowManager;
    ProgramCopy* m_copy = nullptr;
    Window m_client = 0;
    RECT m_placed{};  // where the window was before the last minimise
    std::string m_item;
};

TEST_F(TrayOnDesktopTest, MinimisedIntoTheTrayAndBackWithActivate)
{
    ASSERT_TRUE(m_host->StartWatcher()) << m_host->WatcherOutput();
    StartProgramUnderWindowManager();
    if (!Ready())
        return;
    MinimiseIntoTheTray();
    if (!Ready())
        return;
    if (GVariant* reply = Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                               g_variant_new("(ii)", 10, 10), "()"))
        g_variant_unref(reply);
    EXPECT_TRUE(BackOnScreen()) << "Activate did not bring the window back";
    // Back on the screen, the window takes its icon away.
    EXPECT_TRUE(Eventually([&] { return !m_host->NameOwned(m_item); }, {}, kTrayBound));
}

// The labels of the layout's items below the root, depth first, and their ids.
void Items(GVariant* layout, std::vector<std::string>& labels, std::vector<int>& ids)
{
    GVariant* children = g_variant_get_child_value(layout, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        gint32 id = 0;
        GVariant* properties = nullptr;
        g_variant_get(child, "(i@a{sv}av)", &id, &properties, nullptr);
        const gchar* label = "";
        const gchar* type = "";
        g_variant_lookup(properties, "label", "&s", &label);
        g_variant_lookup(properties, "type", "&s", &type);
        labels.push_back(std::string(type) == "separator" ? "-" : label);
        ids.push_back(id);
        g_variant_unref(properties);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
}

TEST_F(TrayOnDesktopTest, TheTrayMenuOpensAtThePointAndIsExportedForHosts)
{
    ASSERT_TRUE(m_host->StartWatcher()) << m_host->WatcherOutput();
    StartProgramUnderWindowManager();
    if (!Ready())
        return;
    MinimiseIntoTheTray();
    if (!Ready())
        return;

    // The host that draws menus itself reads the program's tray menu; nothing opens meanwhile.
    const std::map<Window, RECT> before = ViewableWindows(*screen);
    GVariant* reply = Call("/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                           g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), "(u(ia{sv}av))");
    ASSERT_NE(reply, nullptr);
    GVariant* layout = g_variant_get_child_value(reply, 1);
    std::vector<std::string> labels;
    std::vector<int> ids;
    Items(layout, labels, ids);
    g_variant_unref(layout);
    g_variant_unref(reply);
    EXPECT_EQ(labels, (std::vector<std::string>{"_Hide/Show Zelvante window", "_Start/Stop playback", "-", "E_xit"}));
    EXPECT_TRUE(NewWindows(*screen, before).empty()) << "reading the menu showed something";
    EXPECT_FALSE(Viewable()) << "reading the menu brought the window back";

    // The host that leaves the menu to the program: it opens at the point, where the person's
    // pointer is (the desktop's own pointer moves over our windows would place it there too).
    const POINT point{500, 400};
    ASSERT_TRUE(XdoTool(PointerTo(point)));
    if (GVariant* done = Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu",
                              g_variant_new("(ii)", point.x, point.y), "()"))
        g_variant_unref(done);
    RECT menu{};
    std::string seen;
    ASSERT_TRUE(Eventually([&] {
        seen.clear();
        for (const RECT& place : NewWindows(*screen, before)) {
            seen += " (" + std::to_string(place.left) + "," + std::to_string(place.top) + ")";
            if (place.left == point.x && place.top == point.y)
                menu = place;
        }
        return menu.right > menu.left;
    }, {}, kTrayBound)) << "no menu at the point; new windows at:" << seen;
    // Drawn before the picture is taken.
    const RECT around{point.x - 40, point.y - 40, menu.right + 40, menu.bottom + 40};
    ASSERT_TRUE(Eventually([&] {
        const std::vector<COLORREF> colours = Colours(*screen, menu);
        return std::count(colours.begin(), colours.end(), colours.front()) < static_cast<long>(colours.size());
    })) << "the menu was never drawn";
    KeepPicture(*screen, around, "zelvante-tray-menu.png");
    // Its first item, clicked, brings the window back.
    ASSERT_TRUE(XdoTool(ClickAt(POINT{point.x + 30, point.y + (menu.bottom - menu.top) / 8})));
    EXPECT_TRUE(BackOnScreen()) << "the menu's Hide/Show did not bring the window back";

    // Minimised again, the host's click on the exported item does the same.
    MinimiseIntoTheTray();
    if (!Ready())
        return;
    ASSERT_EQ(ids.size(), 4u);
    if (GVariant* done = Call("/MenuBar", "com.canonical.dbusmenu", "Event",
                              g_variant_new("(isvu)", ids[0], "clicked", g_variant_new_int32(0), 0u), "()"))
        g_variant_unref(done);
    EXPECT_TRUE(BackOnScreen()) << "the exported Hide/Show did not bring the window back";
}

TEST_F(TrayOnDesktopTest, WithoutAnyTrayMinimisingLeavesTheWindowReachable)
{
    // No watcher, and Xvfb has no XEmbed tray: the icon cannot be shown anywhere.
    StartProgramUnderWindowManager();
    if (!Ready())
        return;
    Minimise();
    ASSERT_TRUE(Eventually(
        [&] {
            const auto main = Main();
            return main && main->iconic;
        },
        {}, kTrayBound));
    // The program is done with the minimise once it answers: it tried the tray meanwhile.
    {
        OnMachine on(m_copy->Machine());
        const auto main = Main();
        ASSERT_TRUE(main.has_value());
        DWORD_PTR answer = 0;
        ASSERT_NE(SendMessageTimeoutA(HandleOf(*main), WM_NULL, 0, 0, SMTO_NORMAL, 15000, &answer), 0);
    }
    EXPECT_EQ(m_host->WatcherSaid("registered"), 0u);
    const auto main = Main();
    ASSERT_TRUE(main.has_value());
    EXPECT_TRUE(main->visible) << "hidden without an icon to bring it back";
    // The window manager brings it back, as its task list would.
    ASSERT_TRUE(XdoTool("windowactivate " + std::to_string(m_client)));
    EXPECT_TRUE(BackOnScreen());
}

} // namespace
} // namespace zv::app::testing
