// Placing windows: SetWindowPos and what builds on it (MoveWindow, BringWindowToTop, ShowWindow),
// the z-order rules, and telling the display where the top-level windows are.
#include "platform/user/display.h"
#include "platform/user/remote_windows.h"
#include "platform/user/window_model.h"
#include "platform/win32/last_error.h"
#include "platform/win32/processes.h"

#include <algorithm>
#include <functional>

namespace zv::user {
namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The window and every window it owns, recursively.
void CollectOwnedGroup(WindowTable& table, HWND hwnd, std::vector<HWND>& group)
{
    group.push_back(hwnd);
    for (HWND owned : table.OwnedBy(hwnd))
        CollectOwnedGroup(table, owned, group);
}

// Takes the window out of the top-level order and puts it back according to insertAfter.
// NormaliseTopLevelOrder then applies the table's own rules, which may move it again.
void RestackTopLevelLocked(WindowTable& table, WindowRecord& record, HWND insertAfter)
{
    std::vector<HWND>& order = table.TopLevels();
    const HWND hwnd = record.handle;
    std::vector<HWND> group;
    CollectOwnedGroup(table, hwnd, group);
    // TOPMOST and NOTOPMOST set or clear WS_EX_TOPMOST on the whole owned group, but only the
    // window itself is repositioned in the order here.
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        // Owned windows share their owner's band.
        for (HWND member : group) {
            if (WindowRecord* r = table.Find(member)) {
                if (insertAfter == HWND_TOPMOST)
                    r->exStyle |= WS_EX_TOPMOST;
                else
                    r->exStyle &= ~WS_EX_TOPMOST;
            }
        }
    }
    std::erase(order, hwnd);
    // HWND_BOTTOM clears WS_EX_TOPMOST on the window itself only.
    if (insertAfter == HWND_BOTTOM) {
        record.exStyle &= ~WS_EX_TOPMOST;
        const WindowRecord* owner = table.Find(record.parent);
        // A top-level parent is the owner. The owned window goes last in the list, and the
        // normalising step decides its place relative to the owner.
        if (owner && !owner->IsChild()) {
            // Lowest among its owner's windows, still above the owner.
            order.push_back(hwnd);
        } else {
            // The whole group goes down, keeping its inner order.
            std::vector<HWND> moved;
            for (HWND w : order) {
                if (std::find(group.begin(), group.end(), w) != group.end())
                    moved.push_back(w);
            }
            std::erase_if(order, [&](HWND w) { return std::find(group.begin(), group.end(), w) != group.end(); });
            order.insert(order.end(), moved.begin(), moved.end());
            order.push_back(hwnd);
        }
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        // All three put the window first; the normalising step decides where it ends.
        order.insert(order.begin(), hwnd);
    } else {
        // A known insertAfter puts the window just after it. An unknown handle, or the window
        // itself (already erased), puts it first.
        auto it = std::find(order.begin(), order.end(), insertAfter);
        order.insert(it == order.end() ? order.begin() : it + 1, hwnd);
    }
    table.NormaliseTopLevelOrder();
}

// Like the top-level case among siblings, without owned groups or normalising: TOPMOST and
// NOTOPMOST act as HWND_TOP, and no topmost style changes.
void RestackChildLocked(WindowTable& table, WindowRecord& record, HWND insertAfter)
{
    std::vector<HWND>& order = table.StackOf(record);
    std::erase(order, record.handle);
    if (insertAfter == HWND_BOTTOM) {
        order.push_back(record.handle);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        order.insert(order.begin(), record.handle);
    } else {
        auto it = std::find(order.begin(), order.end(), insertAfter);
        order.insert(it == order.end() ? order.begin() : it + 1, record.handle);
    }
}

// Serialises UpdateDisplay and ForgetDisplayWindow so the display gets one arrangement at a time;
// UpdateDisplay takes it before the table lock.
std::mutex g_displayMutex;

} // namespace

// Sizes are clamped to at least 1, so a 0-by-0 window has a 1x1 surface. An unchanged size returns
// at once.
void ResizeSurfaceLocked(WindowRecord& record)
{
    const int width = std::max(1, Width(record.rect));
    const int height = std::max(1, Height(record.rect));
    if (record.surface && record.surface->Width() == width && record.surface->Height() == height)
        return;
    std::shared_ptr<gdi::Surface> surface =
        gdi::Surface::Create(width, height, gdi::PixelFormat::Bgrx32, gdi::RowOrder::TopDown, 4);
    if (!surface)
        return; // keeps the old one: drawing stays possible, the new part is simply not shown
    if (record.surface) {
        // Only the overlap is copied, at the same coordinates. For example, an old 200x100 surface
        // and a new 150x300 one share a 150x100 area.
        const RECT kept = gdi::IntersectRects(record.surface->Bounds(), surface->Bounds());
        for (int y = kept.top; y < kept.bottom; ++y)
            for (int x = kept.left; x < kept.right; ++x)
                surface->SetPixel(x, y, record.surface->GetPixel(x, y));
    }
    record.surface = std::move(surface);
}

void UpdateDisplay()
{
    std::lock_guard displayLock(g_displayMutex);
    std::vector<TopLevelPlacement> placements;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        for (HWND hwnd : table.TopLevels()) {
            const WindowRecord* record = table.Find(hwnd);
            if (!record)
                continue;
            TopLevelPlacement placement;
            placement.hwnd = hwnd;
            placement.rect = record->rect;
            // A hidden window is gone from the desktop, also from its taskbar, minimised or not.
            const bool shown = (record->style & WS_VISIBLE) != 0;
            // For example, WS_VISIBLE with WS_MINIMIZE gives minimised true and visible false;
            // WS_MINIMIZE alone gives both false.
            placement.minimised = shown && (record->style & WS_MINIMIZE) != 0;
            placement.visible = shown && !placement.minimised;
            placement.topmost = (record->exStyle & WS_EX_TOPMOST) != 0;
            placement.toolWindow = (record->exStyle & WS_EX_TOOLWINDOW) != 0;
            placement.captioned = (record->style & WS_CAPTION) == WS_CAPTION;
            placement.sizable = (record->style & WS_THICKFRAME) != 0;
            placement.systemMenu = (record->style & WS_SYSMENU) != 0;
            // For a top-level record the parent field holds its owner.
            placement.owner = record->parent;
            placement.caption = record->text;
            placements.push_back(std::move(placement));
        }
    }
    Display().Arrange(placements);
    // Other processes see the same: their entries follow.
    SyncPublishedWindows();
}

// Child windows and an unchanged flag return without reordering or updating the display.
void SetModalWindow(HWND hwnd, bool modal)
{
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        WindowRecord* record = table.Find(hwnd);
        if (!record || record->IsChild() || record->modal == modal)
            return;
        record->modal = modal;
        table.NormaliseTopLevelOrder();
    }
    UpdateDisplay();
}

void ForgetDisplayWindow(HWND hwnd)
{
    std::lock_guard displayLock(g_displayMutex);
    Display().Forget(hwnd);
}

// SetWindowPos with a change of state made under the same lock (minimise, maximise, restore).
BOOL PlaceWindow(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                 const std::function<void(WindowRecord&)>& change)
{
    if (hwnd == kDesktopWindow) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    // The receiver of WM_WINDOWPOSCHANGING sees the whole intended placement.
    if (!WithWindow<bool>(hwnd, false, [&](WindowTable&, WindowRecord& record) {
            if (flags & SWP_NOMOVE) {
                pos.x = record.rect.left;
                pos.y = record.rect.top;
            }
            if (flags & SWP_NOSIZE) {
                pos.cx = Width(record.rect);
                pos.cy = Height(record.rect);
            }
            return true;
        }))
        return FALSE;
    // With a state change the placement is known only once the callback runs, so
    // WM_WINDOWPOSCHANGING is skipped.
    if (!(flags & SWP_NOSENDCHANGING) && !change)
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));

    bool activate = false;
    bool hidden = false;
    bool topLevel = false;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        WindowRecord* record = table.Find(hwnd);
        if (!record) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        topLevel = !record->IsChild();
        const bool wasShown = IsShownLocked(table, *record);
        const RECT oldRect = record->rect;
        const RECT oldClient = ClientAreaInWindow(*record);
        const DWORD oldState = record->style & (WS_MINIMIZE | WS_MAXIMIZE);
        // With a change, the callback alone sets the rectangle and pos is ignored; without one,
        // negative sizes become 0.
        if (change)
            change(*record);
        else
            record->rect = RECT{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
        // pos.flags and pos.hwndInsertAfter are read here, so a WM_WINDOWPOSCHANGING handler can
        // alter showing, hiding and stacking.
        if (pos.flags & SWP_SHOWWINDOW)
            record->style |= WS_VISIBLE;
        if (pos.flags & SWP_HIDEWINDOW)
            record->style &= ~WS_VISIBLE;
        if (!(pos.flags & SWP_NOZORDER)) {
            if (topLevel)
                RestackTopLevelLocked(table, *record, pos.hwndInsertAfter);
            else
                RestackChildLocked(table, *record, pos.hwndInsertAfter);
        }
        // Runs on each top-level placement; it returns at once when the size is unchanged.
        if (topLevel)
            ResizeSurfaceLocked(*record);
        const RECT newClient = ClientAreaInWindow(*record);
        // Client origins are compared. For example, a frame thickened from 1 to 3 pixels with the
        // window unmoved shifts the client by 2, so clientMoved is set.
        const bool clientMoved = oldRect.left + oldClient.left != record->rect.left + newClient.left ||
                                 oldRect.top + oldClient.top != record->rect.top + newClient.top;
        // A change of state is a change of size even when the numbers stay (WM_SIZE tells the kind).
        const bool clientSized = Width(oldClient) != Width(newClient) || Height(oldClient) != Height(newClient) ||
                                 oldState != (record->style & (WS_MINIMIZE | WS_MAXIMIZE));
        // pos now holds the final placement, and the client flags are recomputed whatever the
        // caller passed.
        pos.x = record->rect.left;
        pos.y = record->rect.top;
        pos.cx = Width(record->rect);
        pos.cy = Height(record->rect);
        pos.flags &= ~(SWP_NOCLIENTMOVE | SWP_NOCLIENTSIZE);
        if (!clientMoved)
            pos.flags |= SWP_NOCLIENTMOVE;
        if (!clientSized)
            pos.flags |= SWP_NOCLIENTSIZE;

        const bool shown = IsShownLocked(table, *record);
        const bool moved = oldRect.left != record->rect.left || oldRect.top != record->rect.top;
        const bool sized = Width(oldRect) != Width(record->rect) || Height(oldRect) != Height(record->rect);
        if (!(flags & SWP_NOREDRAW)) {
            // A window that appears, changes size or moves within its top-level surface paints anew.
            const bool newPixels = (shown && !wasShown) || sized || (flags & SWP_FRAMECHANGED) ||
                                   (moved && !topLevel) || (!topLevel && !(pos.flags & SWP_NOZORDER));
            if (shown && newPixels)
                InvalidateLocked(table, *record, gdi::Region(newClient).Offset(-newClient.left, -newClient.top),
                                 true, true);
            // A child uncovers its parent where it was.
            if (!topLevel && wasShown && (moved || sized || !shown)) {
                if (WindowRecord* parent = table.Find(record->parent)) {
                    // The old rectangle minus the new one, or minus nothing when hidden. For
                    // example, a child moved from {10,10,60,60} to {30,10,80,60} uncovers
                    // {10,10,30,60} of its parent.
                    gdi::Region uncovered = gdi::Region::Subtract(gdi::Region(oldRect),
                                                                  shown ? gdi::Region(record->rect) : gdi::Region());
                    InvalidateLocked(table, *parent, uncovered, true, true);
                }
            }
        }
        hidden = wasShown && !shown;
        // Activation needs a shown, non-minimised top-level window and a call that shows it or
        // changes its z-order, without SWP_NOACTIVATE.
        activate = topLevel && shown && !(flags & SWP_NOACTIVATE) &&
                   ((flags & SWP_SHOWWINDOW) || !(flags & SWP_NOZORDER)) && !(record->style & WS_MINIMIZE);
    }
    if (hidden)
        ReleaseInputOf(hwnd);
    if (topLevel)
        UpdateDisplay();
    if (activate)
        ActivateTopLevel(hwnd, WA_ACTIVE);
    // Sent last, after activation; DefWindowProcA turns it into WM_MOVE and WM_SIZE.
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

// WM_MOVE carries the client origin, and WM_SIZE the client size and a kind taken from the style.
// MAKELPARAM keeps 16 bits of each value.
void ReportPlacement(HWND hwnd, const WINDOWPOS& pos)
{
    RECT client{};
    POINT origin{};
    WPARAM kind = SIZE_RESTORED;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        const WindowRecord* record = table.Find(hwnd);
        if (!record)
            return;
        client = ClientAreaInWindow(*record);
        origin = POINT{record->rect.left + client.left, record->rect.top + client.top};
        if (record->style & WS_MINIMIZE)
            kind = SIZE_MINIMIZED;
        else if (record->style & WS_MAXIMIZE)
            kind = SIZE_MAXIMIZED;
    }
    if (!(pos.flags & SWP_NOCLIENTMOVE))
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<unsigned>(origin.x), static_cast<unsigned>(origin.y)));
    if (!(pos.flags & SWP_NOCLIENTSIZE))
        SendMessageA(hwnd, WM_SIZE, kind,
                     MAKELPARAM(static_cast<unsigned>(Width(client)), static_cast<unsigned>(Height(client))));
}

namespace {

// Unchanged keeps whatever minimised or maximised state the window has.
enum class ShowState { Normal, Minimised, Maximised, Unchanged };

struct ShowCommand {
    bool show;
    ShowState state;
    bool activate;
};

// Returns false for an unknown command. SW_SHOWDEFAULT follows the startup show command once; a
// startup value of SW_SHOWDEFAULT itself is not followed, so the recursion cannot loop.
bool DescribeShowCommand(int command, ShowCommand& out)
{
    switch (command) {
    case SW_HIDE: out = {false, ShowState::Unchanged, false}; return true;
    case SW_SHOWDEFAULT: {
        // The show command the program that started us asked for, when it asked.
        STARTUPINFOA startup{};
        GetStartupInfoA(&startup);
        if ((startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow != SW_SHOWDEFAULT)
            return DescribeShowCommand(startup.wShowWindow, out);
        out = {true, ShowState::Normal, true};
        return true;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE: out = {true, ShowState::Normal, true}; return true;
    case SW_SHOWNOACTIVATE: out = {true, ShowState::Normal, false}; return true;
    // Every minimising command here is described as not activating.
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: out = {true, ShowState::Minimised, false}; return true;
    case SW_SHOWMAXIMIZED: out = {true, ShowState::Maximised, true}; return true;
    case SW_SHOW: out = {true, ShowState::Unchanged, true}; return true;
    case SW_SHOWNA: out = {true, ShowState::Unchanged, false}; return true;
    default: return false;
    }
}

// Moves the window into the new state: the rectangle it has there and the style bits.
void EnterState(WindowTable& table, WindowRecord& record, ShowState state)
{
    // normalRect is saved only when leaving the normal state, so minimising a maximised window
    // keeps the rectangle from before it was maximised.
    const DWORD kind = record.style & (WS_MINIMIZE | WS_MAXIMIZE);
    if (kind == 0)
        record.normalRect = record.rect;
    switch (state) {
    case ShowState::Minimised:
        record.style |= WS_MINIMIZE; // keeps its rectangle; a maximised one stays maximised below
        break;
    case ShowState::Maximised: {
        record.style = (record.style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        if (record.IsChild()) {
            const WindowRecord* parent = table.Find(record.parent);
            // A child maximises to its parent's client size at 0,0; with no parent found it
            // becomes empty.
            const RECT area = parent ? ClientAreaInWindow(*parent) : RECT{};
            record.rect = RECT{0, 0, area.right - area.left, area.bottom - area.top};
        } else {
            record.rect = Display().WorkArea();
        }
        break;
    }
    case ShowState::Normal:
        // For example, maximising saves normalRect, and minimising then keeps WS_MAXIMIZE. A first
        // SW_RESTORE clears only WS_MINIMIZE; a second clears WS_MAXIMIZE and puts normalRect
        // back.
        if (kind & WS_MINIMIZE) {
            record.style &= ~WS_MINIMIZE; // back to what it was before: maximised or normal
        } else if (kind != 0) {
            record.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            record.rect = record.normalRect;
        }
        break;
    case ShowState::Unchanged:
        break;
    }
}

// Hides the owner's visible pop-ups when it is minimised, shows them again when it comes back.
void FollowOwner(HWND owner, bool ownerShowing)
{
    // Only pop-ups hidden here are marked hiddenWithOwner, so only they come back; one the program
    // hid stays hidden. The state is gathered under the lock and the messages are sent after.
    std::vector<HWND> affected;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        for (HWND hwnd : table.OwnedBy(owner)) {
            WindowRecord* r = table.Find(hwnd);
            if (!ownerShowing && (r->style & WS_VISIBLE))
                affected.push_back(hwnd);
            if (ownerShowing && r->hiddenWithOwner)
                affected.push_back(hwnd);
            // On showing, every mark is cleared; on hiding, it is set exactly for the windows
            // being hidden.
            r->hiddenWithOwner = !ownerShowing && (r->style & WS_VISIBLE);
        }
    }
    for (HWND hwnd : affected) {
        // lParam tells the pop-up why. The placement passes no change callback, so
        // WM_WINDOWPOSCHANGING is sent.
        SendMessageA(hwnd, WM_SHOWWINDOW, ownerShowing ? TRUE : FALSE,
                     ownerShowing ? SW_PARENTOPENING : SW_PARENTCLOSING);
        PlaceWindow(hwnd, nullptr, 0, 0, 0, 0,
                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                        (ownerShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW),
                    nullptr);
    }
}

} // namespace
} // namespace zv::user

using zv::user::WindowRecord;
using zv::user::WindowTable;

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    return zv::user::PlaceWindow(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags, nullptr);
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    // bRepaint FALSE becomes SWP_NOREDRAW, which skips all invalidation in PlaceWindow.
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0u : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd)
{
    // Another process's window is handled by the process that owns it. The desktop handle falls
    // through and gets ERROR_ACCESS_DENIED from PlaceWindow.
    if (!zv::user::IsLocalWindow(hWnd) && hWnd != zv::user::kDesktopWindow)
        return zv::user::ForwardToOwner(hWnd, zv::user::remote::RequestKind::BringToTop);
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The result is the window's previous visibility, not success; an unknown command or handle also
// gives FALSE, with a last error set.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    if (!zv::user::IsLocalWindow(hWnd) && hWnd != zv::user::kDesktopWindow)
        return zv::user::ForwardToOwner(hWnd, zv::user::remote::RequestKind::Show, nCmdShow);
    zv::user::ShowCommand command{};
    if (!zv::user::DescribeShowCommand(nCmdShow, command)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool wasVisible = false;
    bool wasMinimised = false;
    bool child = false;
    DWORD kind = 0;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        WindowRecord* record = table.Find(hWnd);
        if (!record) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = (record->style & WS_VISIBLE) != 0;
        wasMinimised = (record->style & WS_MINIMIZE) != 0;
        // Shown or hidden on purpose: its owner's coming back no longer decides.
        record->hiddenWithOwner = false;
        kind = record->style & (WS_MINIMIZE | WS_MAXIMIZE);
        child = record->IsChild();
    }
    using zv::user::ShowState;
    // A change is needed only when the current kind differs. For example, SW_SHOWMAXIMIZED on a
    // window minimised from maximised (kind WS_MINIMIZE | WS_MAXIMIZE) counts, since the kind is
    // not WS_MAXIMIZE alone.
    const bool stateChanges = (command.state == ShowState::Minimised && !(kind & WS_MINIMIZE)) ||
                              (command.state == ShowState::Maximised && kind != WS_MAXIMIZE) ||
                              (command.state == ShowState::Normal && kind != 0);
    if (!command.show && !wasVisible)
        return FALSE; // hiding a hidden window changes nothing
    // SW_SHOW activates only what it shows: a window already shown keeps its place in the activation
    // (a restore handler showing the owner of an active pop-up took the activation from it).
    if (command.show && wasVisible && !stateChanges && (!command.activate || nCmdShow == SW_SHOW))
        return TRUE;
    if (command.show != wasVisible)
        SendMessageA(hWnd, WM_SHOWWINDOW, command.show ? TRUE : FALSE, 0);

    // PlaceWindow is never asked to activate here; activation is decided afterwards, once the
    // minimised state is known.
    UINT flags = SWP_NOACTIVATE | (command.show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    if (!stateChanges)
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    // Showing brings a top-level window up; hiding leaves the order alone.
    if (!command.show || child || !command.activate)
        flags |= SWP_NOZORDER;
    std::function<void(WindowRecord&)> change;
    if (stateChanges) {
        const ShowState state = command.state;
        change = [state](WindowRecord& record) {
            zv::user::EnterState(WindowTable::Instance(), record, state);
        };
    }
    // HWND_TOP takes effect only when SWP_NOZORDER was left out.
    zv::user::PlaceWindow(hWnd, HWND_TOP, 0, 0, 0, 0, flags, change);

    const bool nowMinimised = IsIconic(hWnd) != FALSE;
    // Owned pop-ups follow only when the minimised state actually changed.
    if (!child && nowMinimised != wasMinimised)
        zv::user::FollowOwner(hWnd, !nowMinimised);
    if (!child) {
        // A minimised window that had the foreground hands activation to none of ours.
        if (nowMinimised && GetForegroundWindow() == hWnd)
            zv::user::ActivateTopLevel(nullptr, WA_INACTIVE);
        else if (command.show && command.activate && !nowMinimised)
            zv::user::ActivateTopLevel(hWnd, WA_ACTIVE);
    }
    return wasVisible ? TRUE : FALSE;
}

// An unknown handle gives FALSE. A window minimised from maximised still reports TRUE, since
// WS_MAXIMIZE stays set.
BOOL IsZoomed(HWND hWnd)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.Mutex());
    WindowRecord* record = table.Find(hWnd);
    return record && (record->style & WS_MAXIMIZE) ? TRUE : FALSE;
}
