/*
 * Reads the menu a tray icon's window would show, without tracking it. ReadTrayMenu finds the
 * icon's callback message and publishes a pending read for the window and its thread. It then
 * sends that window a right-button release and waits up to a timeout. On that thread,
 * TakeMenuForTray claims the read once, sends WM_INITMENUPOPUP for every level and stores the read
 * view. g_pendingMutex guards the pointer the two threads share, and g_readMutex keeps reads one
 * at a time.
 */
#include "platform/user/tray_menu.h"

#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/popup_menu.h"
#include "platform/user/tray_area.h"
#include "platform/user/window.h"

#include <mutex>

namespace zv::user {
namespace {

// One read at a time; the pending one names the window and thread whose TrackPopupMenu it takes.
std::mutex g_readMutex;
std::mutex g_pendingMutex;
struct PendingRead {
    unsigned serial = 0;
    HWND owner = nullptr;
    DWORD thread = 0;
    bool taken = false;
    std::optional<MenuView> menu;
};
PendingRead* g_pending = nullptr;
unsigned g_serial = 0;

// The owner sees each level open as it would in the tracking loop.
void InitialiseLevels(HWND owner, HMENU menu, UINT position)
{
    // position is the level's index in its parent, with 0 for the top level; each submenu is
    // initialised after its parent.
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, FALSE));
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (HMENU sub = GetSubMenu(menu, i))
            InitialiseLevels(owner, sub, static_cast<UINT>(i));
}

} // namespace

std::optional<MenuView> ReadTrayMenu(HWND hwnd, UINT id)
{
    UINT callback = 0;
    for (const TrayIconState& icon : ShownTrayIcons())
        if (icon.hwnd == hwnd && icon.id == id)
            callback = icon.callbackMessage;
    const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    // A window on the caller's own thread is refused, so the callback is never sent to itself.
    if (callback == 0 || thread == 0 || thread == CurrentThreadId())
        return std::nullopt;

    std::lock_guard read(g_readMutex);
    PendingRead pending{0, hwnd, thread, false, std::nullopt};
    {
        std::lock_guard lock(g_pendingMutex);
        // The serial tells this read apart from later ones, so a late TakeMenuForTray cannot fill
        // a newer read.
        pending.serial = ++g_serial;
        g_pending = &pending;
    }
    DWORD_PTR answer = 0;
    // The answer is ignored; the menu arrives only through pending.menu, which stays empty on
    // timeout.
    SendMessageTimeoutA(hwnd, callback, id, static_cast<LPARAM>(WM_RBUTTONUP), SMTO_NORMAL, kTrayMenuReadTimeoutMs,
                        &answer);
    std::lock_guard lock(g_pendingMutex);
    // pending lives on this stack frame, so the pointer is cleared before returning.
    g_pending = nullptr;
    return std::move(pending.menu);
}

bool TakeMenuForTray(HMENU menu, HWND owner)
{
    unsigned serial = 0;
    {
        std::lock_guard lock(g_pendingMutex);
        if (!g_pending || g_pending->taken || g_pending->owner != owner || g_pending->thread != CurrentThreadId())
            return false;
        // taken makes only the first matching menu of each read count.
        g_pending->taken = true;
        serial = g_pending->serial;
    }
    InitialiseLevels(owner, menu, 0);
    std::optional<MenuView> view = ReadMenu(menu);
    std::lock_guard lock(g_pendingMutex);
    // The reader may have given up waiting meanwhile.
    if (g_pending && g_pending->serial == serial)
        g_pending->menu = std::move(view);
    return true;
}

} // namespace zv::user
