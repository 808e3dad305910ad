// The tray icon as a StatusNotifierItem, against a watcher of the test's own on a private session
// bus: the registration, the properties a host draws from (the icon's own pixels), clicks arriving
// as the window's callback message, the window's menu exported over com.canonical.dbusmenu, a
// watcher that comes back, and the item leaving the bus with NIM_DELETE.
#include "platform/gdi/gdi_icons.h"
#include "platform/gdi/icon.h"
#include "platform/testing/private_session_bus.h"
#include "platform/testing/scoped_variable.h"
#include "platform/testing/status_notifier_host.h"
#include "platform/user/display.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/popup_menu.h"
#include "platform/user/shell_tray.h"
#include "platform/user/tests/recording_window.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/user/gtk/tests/gtk_desktop_fixture.h"

#include "platform/user/gtk/tests/x_screen.h" // Xlib last: its macros would spoil our headers

namespace {

using zv::user::gtk::test::Eventually;
using zv::user::test::RecordingWindow;

// kCallback is the message the icon's window gets for each tray event, with the icon's id as
// wParam and the mouse message as lParam. kQuit ends the owner thread's loop. The command ids are
// only compared with the low word of the WM_COMMAND each item sends.
constexpr UINT kCallback = WM_USER + 100;
constexpr UINT kQuit = WM_USER + 101;
constexpr UINT kIconId = 168;
constexpr UINT kOpenCommand = 32784;
constexpr UINT kLoopCommand = 32790;
constexpr UINT kGrayCommand = 32791;
constexpr UINT kExitCommand = 32783;
constexpr int kIconSize = 20; // not a size hosts ask for, so the icon's own picture is unscaled

// The icon's colours: ARGB, some half transparent.
std::uint32_t IconPixel(int x, int y)
{
    // Rows 0 to 9 are opaque and rows 10 to 19 half transparent. For example, IconPixel(3, 12) is
    // alpha 0x80, red 36, green 144 and blue 0x40, that is 0x80249040.
    const auto alpha = static_cast<std::uint32_t>(y < kIconSize / 2 ? 0xFF : 0x80);
    return alpha << 24 | static_cast<std::uint32_t>(x * 12) << 16 | static_cast<std::uint32_t>(y * 12) << 8 | 0x40;
}

// An icon with an alpha channel, as icons from resources have.
HICON MakeIcon()
{
    // Each pixel, in row order, goes into three parallel lists: its colour without alpha, its
    // alpha byte, and a mask of 0.
    zv::gdi::IconPixels pixels;
    pixels.width = kIconSize;
    pixels.height = kIconSize;
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            const std::uint32_t argb = IconPixel(x, y);
            pixels.colour.push_back(RGB(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF));
            pixels.alpha.push_back(static_cast<BYTE>(argb >> 24));
            pixels.mask.push_back(0);
        }
    return zv::gdi::AddIcon(std::move(pixels), true, POINT{kIconSize / 2, kIconSize / 2}, false);
}

// The icon's window on a thread of its own with a message loop, as a program's main window: the
// test thread stays free to act as the desktop's host. Its tray menu is built for each right click
// (a check set when the menu opens), and tracked where the pointer is.
class OwnerThread {
public:
    OwnerThread()
    {
        // made is a local the thread uses by reference. This holds only because the constructor
        // waits on its future below, after which the thread no longer touches it.
        std::promise<HWND> made;
        m_thread = std::thread([this, &made] {
            // The answer is installed before Create, so it sees every message the window gets. It
            // runs on the owner thread, where the window's messages are dispatched.
            m_window.answer = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
                if (message == kQuit)
                    PostQuitMessage(0);
                // The pointer is recorded for every callback before a right-button-up opens the
                // menu, so PointerAtCallbacks shows where ContextMenu's point put it.
                if (message == kCallback)
                    RecordPointer();
                if (message == kCallback && lParam == WM_RBUTTONUP)
                    TrackTrayMenu(hwnd);
                // The check is set when the menu opens, not when it is built, so the exported
                // layout shows "(checked)" only if reading it also sends WM_INITMENUPOPUP.
                if (message == WM_INITMENUPOPUP)
                    CheckMenuItem(reinterpret_cast<HMENU>(wParam), kLoopCommand, MF_BYCOMMAND | MF_CHECKED);
                return std::nullopt;
            };
            made.set_value(m_window.Create("tray owner", WS_POPUP));
            MSG msg;
            // GetMessageA returns 0 on the WM_QUIT that PostQuitMessage queues and -1 on error;
            // both end the loop.
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            DestroyWindow(m_hwnd);
        });
        // Blocks until the window exists, so Window() is set before the constructor returns.
        m_hwnd = made.get_future().get();
    }
    ~OwnerThread()
    {
        // kQuit goes through the window's queue and the answer posts the quit. The loop then ends
        // and the window is destroyed on its own thread before join returns.
        PostMessageA(m_hwnd, kQuit, 0, 0);
        m_thread.join();
    }

    HWND Window() const { return m_hwnd; }
    const RecordingWindow& Recorder() const { return m_window; }
    // Where the pointer was when the window heard each callback message, in order.
    std::vector<POINT> PointerAtCallbacks() const
    {
        // The pointer list is written on the owner thread and read on the test thread, so both
        // take m_mutex, and readers get a copy.
        std::lock_guard lock(m_mutex);
        return m_pointer;
    }
    std::vector<WPARAM> Commands() const
    {
        // Commands come in the order the window received them, each the low word of a WM_COMMAND's
        // wParam, so tests compare whole sequences.
        std::vector<WPARAM> commands;
        for (const auto& received : m_window.Log())
            if (received.message == WM_COMMAND)
                commands.push_back(LOWORD(received.wParam));
        return commands;
    }

private:
    void RecordPointer()
    {
        POINT at{};
        GetCursorPos(&at);
        std::lock_guard lock(m_mutex);
        m_pointer.push_back(at);
    }

    void TrackTrayMenu(HWND hwnd)
    {
        // The menu is built anew for each right click. Its labels test how the export rewrites
        // them: "&Open_it\tCtrl+O" becomes "_Open__it" and "E&xit && close" becomes "E_xit &
        // close".
        HMENU menu = CreatePopupMenu();
        HMENU more = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, kOpenCommand, "&Open_it\tCtrl+O");
        AppendMenuA(more, MF_STRING, kLoopCommand, "&Loop");
        AppendMenuA(more, MF_STRING | MF_GRAYED, kGrayCommand, "Gray");
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "&More");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, kExitCommand, "E&xit && close");
        POINT at{};
        GetCursorPos(&at);
        // Without TPM_RETURNCMD, the chosen item reaches hwnd as WM_COMMAND. DestroyMenu after
        // TrackPopupMenu returns also destroys the sub-menu the menu holds.
        TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, hwnd, nullptr);
        DestroyMenu(menu);
    }

    RecordingWindow m_window;
    HWND m_hwnd = nullptr;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<POINT> m_pointer;
};

class StatusNotifierTest : public zv::user::gtk::test::GtkDesktopTest {
protected:
    void SetUp() override
    {
        // The bus is named before the display's thread starts.
        ASSERT_TRUE(m_bus.Start()) << m_bus.Error();
        m_busAddress.emplace("DBUS_SESSION_BUS_ADDRESS", m_bus.Address());
        StartOnGtkDisplay();
        if (!Started())
            return;
        // The host speaks on the same private bus. Its watcher runs before any icon is added, so
        // the registration from NIM_ADD is heard.
        m_host = std::make_unique<zv::testing::StatusNotifierHost>(m_bus);
        ASSERT_TRUE(m_host->Connected());
        ASSERT_TRUE(m_host->StartWatcher()) << m_host->WatcherOutput();
        m_owner = std::make_unique<OwnerThread>();
        m_icon = MakeIcon();
        ASSERT_NE(m_icon, nullptr);
    }
    void TearDown() override
    {
        // The icon is deleted while its window's thread still runs, then the thread, host, icon
        // and bus variable go in turn. The delete's result is ignored because a test may already
        // have deleted the icon.
        if (m_owner) {
            NOTIFYICONDATAA data = Data();
            Shell_NotifyIconA(NIM_DELETE, &data);
        }
        m_owner.reset();
        m_host.reset();
        if (m_icon)
            DestroyIcon(m_icon);
        m_busAddress.reset();
    }

    // Every call describes the same window and kIconId, so NIM_MODIFY and NIM_DELETE reach what
    // NIM_ADD made; only the tip varies.
    NOTIFYICONDATAA Data(const char* tip = "Zelvante")
    {
        NOTIFYICONDATAA data{};
        data.cbSize = NOTIFYICONDATAA_V2_SIZE_32;
        data.hWnd = m_owner->Window();
        data.uID = kIconId;
        data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
        data.uCallbackMessage = kCallback;
        data.hIcon = m_icon;
        std::strcpy(data.szTip, tip);
        return data;
    }

    GVariant* Call(const char* path, const char* interface, const char* method, GVariant* parameters,
                   const char* replyType)
    {
        std::string error;
        // The caller owns a reply and must unref it. On failure the reply is null and the test
        // records the bus error.
        GVariant* reply = m_host->Call(m_item, path, interface, method, parameters, replyType, &error);
        EXPECT_NE(reply, nullptr) << method << ": " << error;
        return reply;
    }
    std::string StringProperty(const char* name)
    {
        // A missing property reads as "(none)" and a boolean as "true" or "false", so every
        // property compares as a string.
        GVariant* value = m_host->ItemProperty(m_item, name);
        if (!value)
            return "(none)";
        std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)
                               ? (g_variant_get_boolean(value) ? "true" : "false")
                               : g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        return text;
    }

    // Adds the icon and waits for the watcher to hear of it; the item's name in m_item.
    void AddAndRegister()
    {
        NOTIFYICONDATAA data = Data();
        // An ASSERT here ends only this helper, so each test checks HasFatalFailure after calling
        // it.
        ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
        ASSERT_TRUE(Eventually([&] { return m_host->WatcherSaid("registered") >= 1; })) << m_host->WatcherOutput();
        m_item = m_host->LastRegistered();
        // rfind from position 0 can match only at the start, so this checks that the name begins
        // with the prefix.
        ASSERT_EQ(m_item.rfind("org.kde.StatusNotifierItem-", 0), 0u) << m_item;
    }

    zv::testing::PrivateSessionBus m_bus;
    std::optional<zv::testing::ScopedVariable> m_busAddress;
    std::unique_ptr<zv::testing::StatusNotifierHost> m_host;
    std::unique_ptr<OwnerThread> m_owner;
    HICON m_icon = nullptr;
    std::string m_item;
};

TEST_F(StatusNotifierTest, RegistersAndDescribesTheIconUntilDeleted)
{
    AddAndRegister();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(StringProperty("Id"), std::string(g_get_prgname()));
    EXPECT_EQ(StringProperty("Title"), "Zelvante");
    EXPECT_EQ(StringProperty("Status"), "Active");
    EXPECT_EQ(StringProperty("Category"), "ApplicationStatus");
    EXPECT_EQ(StringProperty("ItemIsMenu"), "false");
    EXPECT_EQ(StringProperty("Menu"), "/MenuBar");
    if (GVariant* tip = m_host->ItemProperty(m_item, "ToolTip")) {
        const gchar* title = nullptr;
        // The tool tip is a struct of icon name, pixmaps, title and text. Only the title, its
        // third field, is read, borrowed from tip before tip is unreffed.
        g_variant_get(tip, "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, nullptr);
        EXPECT_STREQ(title, "Zelvante");
        g_variant_unref(tip);
    }

    // The icon's own picture byte for byte, and the sizes hosts draw.
    GVariant* pixmaps = m_host->ItemProperty(m_item, "IconPixmap");
    ASSERT_NE(pixmaps, nullptr);
    std::vector<int> sizes;
    bool ownPictureSeen = false;
    GVariantIter iter;
    g_variant_iter_init(&iter, pixmaps);
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    // Each entry is a width, a height and width * height * 4 bytes, with each pixel's bytes in
    // alpha, red, green, blue order, as the reassembly below reads them.
    while (g_variant_iter_next(&iter, "(ii@ay)", &width, &height, &bytes)) {
        gsize length = 0;
        const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &length, 1));
        EXPECT_EQ(length, static_cast<gsize>(width) * height * 4) << width << "x" << height;
        sizes.push_back(width);
        // The length check keeps the pixel loop inside the array even when the EXPECT above has
        // failed.
        if (width == kIconSize && height == kIconSize && length == static_cast<gsize>(width) * height * 4) {
            ownPictureSeen = true;
            int differing = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* p = data + (static_cast<std::size_t>(y) * width + x) * 4;
                    const std::uint32_t argb = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                                               std::uint32_t{p[2]} << 8 | p[3];
                    // Every pixel must equal IconPixel exactly, half-transparent rows included, so
                    // colour and alpha reach the host unchanged.
                    differing += argb != IconPixel(x, y);
                }
            EXPECT_EQ(differing, 0) << "pixels of the icon's own picture differ";
        }
        g_variant_unref(bytes);
    }
    g_variant_unref(pixmaps);
    EXPECT_TRUE(ownPictureSeen);
    // Besides its own picture, the item must offer versions at 16, 22, 24, 32 and 48 pixels.
    for (const int size : {16, 22, 24, 32, 48})
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;

    // A change of tip is announced, and read back.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    std::vector<std::string> signals;
    const guint subscription = g_dbus_connection_signal_subscribe(
        m_host->Connection(), m_item.c_str(), "org.kde.StatusNotifierItem", nullptr, "/StatusNotifierItem", nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GVariant*, gpointer seen) {
            static_cast<std::vector<std::string>*>(seen)->push_back(name);
        },
        &signals, nullptr);
    // A round trip: the bus has taken the subscription before anything is emitted.
    ASSERT_TRUE(m_host->NameOwned(m_item));
    NOTIFYICONDATAA data = Data("Zelvante: 2 new messages");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));
    // The second lambda pumps the context between polls, which is what delivers NewToolTip.
    EXPECT_TRUE(Eventually([&] { return std::find(signals.begin(), signals.end(), "NewToolTip") != signals.end(); },
                           [&] { g_main_context_iteration(context, FALSE); }));
    EXPECT_EQ(StringProperty("Title"), "Zelvante: 2 new messages");
    g_dbus_connection_signal_unsubscribe(m_host->Connection(), subscription);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);

    // Deleted: the name leaves the bus and the watcher drops the item.
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    // The name must leave the bus, and the watcher must report exactly one unregistration.
    EXPECT_TRUE(Eventually([&] { return !m_host->NameOwned(m_item); }));
    EXPECT_TRUE(Eventually([&] { return m_host->WatcherSaid("unregistered") == 1; })) << m_host->WatcherOutput();
}

struct ClickCase {
    const char* method;
    LPARAM mouse;
};

// GoogleTest prints a parameter through PrintTo, so a failing case shows its method name.
void PrintTo(const ClickCase& c, std::ostream* out)
{
    *out << c.method;
}

class StatusNotifierClickTest : public StatusNotifierTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(StatusNotifierClickTest, ReachesTheWindowAsItsCallbackMessageWithThePointerThere)
{
    AddAndRegister();
    if (HasFatalFailure())
        return;
    const ClickCase& c = GetParam();
    // The pointer elsewhere first, so that only ContextMenu's point can put it there.
    zv::user::gtk::test::XdoTool("mousemove 5 5");
    const POINT point{321, 234};
    if (GVariant* reply = Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", c.method,
                               g_variant_new("(ii)", point.x, point.y), "()"))
        g_variant_unref(reply);
    // The list is rebuilt on each poll, and exactly one callback must have arrived for the single
    // call.
    std::vector<zv::user::test::Received> callbacks;
    ASSERT_TRUE(Eventually([&] {
        callbacks.clear();
        for (const auto& received : m_owner->Recorder().Log())
            if (received.message == kCallback)
                callbacks.push_back(received);
        return !callbacks.empty();
    }));
    ASSERT_EQ(callbacks.size(), 1u);
    // Activate arrives as WM_LBUTTONUP, SecondaryActivate as WM_MBUTTONUP and ContextMenu as
    // WM_RBUTTONUP, each with the icon's id as wParam.
    EXPECT_EQ(callbacks[0].wParam, kIconId);
    EXPECT_EQ(callbacks[0].lParam, c.mouse);
    if (c.mouse == WM_RBUTTONUP) {
        ASSERT_EQ(m_owner->PointerAtCallbacks().size(), 1u);
        EXPECT_EQ(m_owner->PointerAtCallbacks()[0].x, point.x);
        EXPECT_EQ(m_owner->PointerAtCallbacks()[0].y, point.y);
        // The window's menu opened at the point: a pop-up window there on the screen.
        zv::user::gtk::test::XScreen x;
        RECT menu{};
        EXPECT_TRUE(Eventually([&] {
            // A window whose top-left corner is exactly the point counts as the menu; a right edge
            // past the left edge means one was found.
            for (const Window window : x.Stacking()) {
                const RECT place = x.PlaceOf(window);
                if (place.left == point.x && place.top == point.y)
                    menu = place;
            }
            return menu.right > menu.left;
        })) << "no menu at the point";
        // Chosen with the mouse as a person would: its first item.
        zv::user::gtk::test::XdoTool("mousemove " + std::to_string(point.x + 20) + " " + std::to_string(point.y + 8) +
                                     " click 1");
        // The click lands at (341, 242), 20 and 8 pixels into the menu, on its first item, so only
        // kOpenCommand may follow.
        EXPECT_TRUE(Eventually([&] { return !m_owner->Commands().empty(); }));
        EXPECT_EQ(m_owner->Commands(), std::vector<WPARAM>{kOpenCommand});
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, StatusNotifierClickTest,
                         ::testing::Values(ClickCase{"Activate", WM_LBUTTONUP},
                                           ClickCase{"SecondaryActivate", WM_MBUTTONUP},
                                           ClickCase{"ContextMenu", WM_RBUTTONUP}),
                         [](const auto& info) { return std::string(info.param.method); });

// The labels of the layout's items, depth first, with their properties of note.
void Describe(GVariant* layout, std::vector<std::string>& out, std::vector<int>& ids)
{
    // An item is listed before its children. The root, whose id is 0, is not listed, but its
    // children are walked.
    gint32 id = 0;
    GVariant* properties = nullptr;
    GVariant* children = nullptr;
    g_variant_get(layout, "(i@a{sv}@av)", &id, &properties, &children);
    if (id != 0) {
        const gchar* label = "";
        const gchar* type = "";
        gboolean enabled = TRUE;
        gint32 toggled = 0;
        // Missing properties keep the defaults above: no label, no type, enabled and not toggled.
        // The &s strings are borrowed from properties, which is unreffed only after they are used.
        g_variant_lookup(properties, "label", "&s", &label);
        g_variant_lookup(properties, "type", "&s", &type);
        g_variant_lookup(properties, "enabled", "b", &enabled);
        g_variant_lookup(properties, "toggle-state", "i", &toggled);
        std::string line = std::string(type) == "separator" ? "-" : label;
        if (!enabled)
            line += " (off)";
        if (toggled)
            line += " (checked)";
        if (g_variant_n_children(children) > 0)
            line += " >";
        out.push_back(line);
        ids.push_back(id);
    }
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        // Each child is a variant boxing a layout, unwrapped before recursing; both references are
        // released afterwards.
        GVariant* child = g_variant_get_variant(boxed);
        Describe(child, out, ids);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(properties);
    g_variant_unref(children);
}

TEST_F(StatusNotifierTest, ExportsTheWindowsTrayMenuAndRunsItsCommands)
{
    AddAndRegister();
    if (HasFatalFailure())
        return;
    zv::user::gtk::test::XScreen x;
    // Counts windows with a nonzero right edge; the count must be the same before and after
    // GetLayout.
    const auto viewable = [&x] {
        std::size_t count = 0;
        for (const Window window : x.Stacking())
            count += x.PlaceOf(window).right != 0;
        return count;
    };
    const std::size_t windowsBefore = viewable();
    // GetLayout asks from the root (0), to any depth (-1), with every property (an empty name
    // list).
    GVariant* reply = Call("/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                           g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), "(u(ia{sv}av))");
    ASSERT_NE(reply, nullptr);
    guint32 revision = 0;
    GVariant* layout = nullptr;
    g_variant_get(reply, "(u@(ia{sv}av))", &revision, &layout);
    std::vector<std::string> items;
    std::vector<int> ids;
    Describe(layout, items, ids);
    g_variant_unref(layout);
    g_variant_unref(reply);
    // The ids follow this order: index 1 is More, 2 Loop, 3 Gray and 5 Exit.
    EXPECT_EQ(items, (std::vector<std::string>{"_Open__it", "_More >", "_Loop (checked)", "Gray (off)", "-",
                                              "E_xit & close"}));
    // Read, not shown: no menu window came up.
    EXPECT_EQ(viewable(), windowsBefore);

    // Clicked items send their commands; a gray one and the sub-menu do nothing.
    for (const std::size_t at : {std::size_t{5}, std::size_t{3}, std::size_t{1}, std::size_t{2}}) {
        ASSERT_LT(at, ids.size());
        if (GVariant* done = Call("/MenuBar", "com.canonical.dbusmenu", "Event",
                                  g_variant_new("(isvu)", ids[at], "clicked", g_variant_new_int32(0), 0u), "()"))
            g_variant_unref(done);
    }
    // Waiting for two commands and then comparing exactly catches a third that has arrived by
    // then.
    EXPECT_TRUE(Eventually([&] { return m_owner->Commands().size() >= 2; }));
    EXPECT_EQ(m_owner->Commands(), (std::vector<WPARAM>{kExitCommand, kLoopCommand}));

    // AboutToShow reads the menu again; unchanged, it asks for no update.
    if (GVariant* shown = Call("/MenuBar", "com.canonical.dbusmenu", "AboutToShow", g_variant_new("(i)", 0), "(b)")) {
        gboolean update = TRUE;
        g_variant_get(shown, "(b)", &update);
        EXPECT_FALSE(update);
        g_variant_unref(shown);
    }
}

TEST_F(StatusNotifierTest, AWatcherThatComesBackRegistersTheItemAgain)
{
    AddAndRegister();
    if (HasFatalFailure())
        return;
    // The watcher stops and starts again while the item stays on the bus. The restarted watcher
    // must report one registration, under the same name as before.
    m_host->StopWatcher();
    ASSERT_TRUE(m_host->StartWatcher()) << m_host->WatcherOutput();
    EXPECT_TRUE(Eventually([&] { return m_host->WatcherSaid("registered") == 1; })) << m_host->WatcherOutput();
    EXPECT_EQ(m_host->LastRegistered(), m_item);
}

} // namespace
