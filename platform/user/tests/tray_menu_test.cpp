// Reading the menu a tray icon's window tracks, without showing it: the window hears its
// right-button release on its own thread, each level is initialised first, nothing opens on the
// screen, and nothing is chosen. No icon, no callback message, the window's own thread, or a
// window that tracks no menu give nothing.
#include "platform/user/headless_tray.h"
#include "platform/user/menu.h"
#include "platform/user/popup_menu.h"
#include "platform/user/shell_tray.h"
#include "platform/user/tests/window_system_support.h"
#include "platform/user/tray_menu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

constexpr UINT kCallback = WM_USER + 7;
constexpr UINT kQuit = WM_USER + 8;
constexpr UINT kIconId = 5;

// The icon's window on a thread of its own with a message loop; it tracks a menu on a
// right-button release when `tracks` is set.
class OwnerThread {
public:
    explicit OwnerThread(bool tracks)
    {
        std::promise<HWND> made;
        m_thread = std::thread([this, tracks, &made] {
            m_window.answer = [this, tracks](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
                -> std::optional<LRESULT> {
                if (message == kQuit)
                    PostQuitMessage(0);
                if (message == kCallback && lParam == WM_RBUTTONUP && tracks) {
                    HMENU menu = CreatePopupMenu();
                    HMENU sub = CreatePopupMenu();
                    AppendMenuA(menu, MF_STRING, 10, "&Show");
                    AppendMenuA(sub, MF_STRING, 11, "Deep");
                    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
                    m_result = TrackPopupMenu(menu, TPM_LEFTBUTTON, 20, 20, 0, hwnd, nullptr);
                    DestroyMenu(menu);
                }
                if (message == WM_INITMENUPOPUP) {
                    ++m_initialised;
                    CheckMenuItem(reinterpret_cast<HMENU>(wParam), 11, MF_BYCOMMAND | MF_CHECKED);
                }
                return std::nullopt;
            };
            made.set_value(m_window.Create("owner", WS_POPUP));
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
            DestroyWindow(m_hwnd);
        });
        m_hwnd = made.get_future().get();
    }
    ~OwnerThread()
    {
        PostMessageA(m_hwnd, kQuit, 0, 0);
        m_thread.join();
    }

    HWND Window() const { return m_hwnd; }
    int Initialised() const { return m_initialised; }
    BOOL TrackResult() const { return m_result; }
    bool Heard(UINT message) const
    {
        for (const auto& received : m_window.Log())
            if (received.message == message)
                return true;
        return false;
    }

private:
    zv::user::test::RecordingWindow m_window;
    HWND m_hwnd = nullptr;
    std::thread m_thread;
    std::atomic<int> m_initialised{0};
    std::atomic<BOOL> m_result{-1};
};

class TrayMenuTest : public zv::user::test::WindowSystemTest {
protected:
    static bool Add(HWND hwnd, UINT callback)
    {
        NOTIFYICONDATAA data{};
        data.cbSize = NOTIFYICONDATAA_V2_SIZE_32;
        data.hWnd = hwnd;
        data.uID = kIconId;
        data.uFlags = callback ? NIF_MESSAGE : 0;
        data.uCallbackMessage = callback;
        return Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
    }
    static void Remove(HWND hwnd)
    {
        NOTIFYICONDATAA data{};
        data.cbSize = NOTIFYICONDATAA_V2_SIZE_32;
        data.hWnd = hwnd;
        data.uID = kIconId;
        Shell_NotifyIconA(NIM_DELETE, &data);
    }
};

TEST_F(TrayMenuTest, ReadsTheTrackedMenuInitialisedAndUnshown)
{
    OwnerThread owner(true);
    ASSERT_TRUE(Add(owner.Window(), kCallback));
    const std::optional<zv::user::MenuView> menu = zv::user::ReadTrayMenu(owner.Window(), kIconId);
    Remove(owner.Window());
    ASSERT_TRUE(menu.has_value());
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0].text, "&Show");
    EXPECT_EQ(menu->items[0].id, 10u);
    ASSERT_EQ(menu->items[1].children.size(), 1u);
    EXPECT_TRUE(menu->items[1].children[0].checked) << "read before its level was initialised";
    EXPECT_EQ(owner.Initialised(), 2) << "each level once";
    EXPECT_FALSE(owner.Heard(WM_ENTERMENULOOP)) << "the menu was tracked on the screen";
    EXPECT_EQ(owner.TrackResult(), TRUE);
    EXPECT_FALSE(owner.Heard(WM_COMMAND));
}

TEST_F(TrayMenuTest, NothingWithoutAMenuToRead)
{
    OwnerThread tracking(true);
    OwnerThread silent(false);
    // Not shown as an icon.
    EXPECT_FALSE(zv::user::ReadTrayMenu(tracking.Window(), kIconId).has_value());
    // Shown, but asking for no messages.
    ASSERT_TRUE(Add(tracking.Window(), 0));
    EXPECT_FALSE(zv::user::ReadTrayMenu(tracking.Window(), kIconId).has_value());
    Remove(tracking.Window());
    // A window that opens no menu for the click.
    ASSERT_TRUE(Add(silent.Window(), kCallback));
    EXPECT_FALSE(zv::user::ReadTrayMenu(silent.Window(), kIconId).has_value());
    Remove(silent.Window());
    EXPECT_EQ(tracking.Initialised(), 0);
}

TEST_F(TrayMenuTest, NotOnTheWindowsOwnThread)
{
    zv::user::test::RecordingWindow recorder;
    const HWND window = recorder.Create();
    ASSERT_TRUE(Add(window, kCallback));
    EXPECT_FALSE(zv::user::ReadTrayMenu(window, kIconId).has_value());
    Remove(window);
    DestroyWindow(window);
    for (const auto& received : recorder.Log())
        EXPECT_NE(received.message, kCallback) << "sent to itself";
}

} // namespace
