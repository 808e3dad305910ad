// Creating and destroying windows, the default window procedure and window lookup.
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/non_client.h"
#include "platform/user/paint.h"
#include "platform/user/remote_windows.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/system_classes.h"
#include "platform/user/thread_queue.h"
#include "platform/user/virtual_keys.h"
#include "platform/user/window_icons.h"
#include "platform/user/window_model.h"
#include "platform/win32/last_error.h"
#include "platform/win32/processes.h"
#include "platform/win32/threads.h"
#include "platform/win32/wait_service.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace zv::user {

// One thread numbering for the whole layer: the kernel objects' own.
DWORD CurrentThreadId()
{
    // Each window record's threadId is stamped through this function at creation, and
    // DestroyWindow and DestroyWindowTree compare against it, so every thread check in this layer
    // uses the kernel's own numbering.
    return ::GetCurrentThreadId();
}

// Reads the procedure under the table lock but calls it after the lock is released, so the
// procedure may itself call functions that take the lock. An unknown handle or a null procedure
// gives 0.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        if (WindowRecord* record = table.Find(hwnd))
            procedure = record->wndProc;
    }
    // A 0 for a vanished window makes WM_NCCREATE count as refused in CreateWindowExA.
    return procedure ? procedure(hwnd, message, wParam, lParam) : 0;
}

namespace {

// The last step of every destruction: WM_NCDESTROY, then the handle is gone for good.
void FinishDestruction(HWND hwnd)
{
    // WM_NCDESTROY is sent while the record is still in the table, so the procedure can still read
    // its window data; the record is removed only afterwards.
    CallWindowProcedure(hwnd, WM_NCDESTROY, 0, 0);
    zv::user::ForgetScrollBars(hwnd);
    std::shared_ptr<ThreadQueue> queue;
    bool topLevel = false;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        WindowRecord* record = table.Find(hwnd);
        // When the handle has already left the table, the queue, system menu and display are left
        // untouched.
        if (!record)
            return;
        queue = record->queue;
        topLevel = !record->IsChild();
        // Matches the increment CreateWindowExA makes once Add has succeeded.
        --record->windowClass->windowCount;
        table.Remove(hwnd);
    }
    // The queue pointer copied under the lock keeps the queue alive after the record is removed;
    // these steps run without the table lock.
    queue->DropWindow(hwnd);
    ReleaseSystemMenu(hwnd);
    WithdrawWindow(hwnd);
    // Only top-level windows appear in the display's arrangement (UpdateDisplay walks TopLevels),
    // so only they are forgotten there.
    if (topLevel)
        ForgetDisplayWindow(hwnd);
}

// A window about to be destroyed disappears first: its parent shows where it was, and it gives
// up focus, capture and activation.
void Disappear(HWND hwnd)
{
    // Hiding through SetWindowPos lets PlaceWindow invalidate the parent where a child was and
    // update the display, while the record still exists.
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ReleaseInputOf(hwnd);
}

// WM_DESTROY goes to a window before its children, WM_NCDESTROY after theirs.
void DestroyWindowTree(HWND hwnd)
{
    WindowTable& table = WindowTable::Instance();
    {
        std::lock_guard lock(table.Mutex());
        WindowRecord* record = table.Find(hwnd);
        // The destroying flag makes a second entry return at once, for example DestroyWindow
        // called from the window's own WM_DESTROY handler.
        if (!record || record->destroying)
            return;
        record->destroying = true;
    }
    // WM_DESTROY comes before any child is touched, so the procedure still finds its children
    // intact.
    CallWindowProcedure(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard lock(table.Mutex());
        // Only this thread can run a window's procedure; windows of other threads stay.
        const DWORD thread = CurrentThreadId();
        // Children are collected under the lock and destroyed after it is released, because each
        // destruction calls procedures that take the lock.
        for (HWND child : table.ChildrenOf(hwnd)) {
            if (table.Find(child)->threadId == thread)
                children.push_back(child);
        }
    }
    for (HWND child : children)
        DestroyWindowTree(child);
    // The window's own WM_NCDESTROY comes only after every child of this thread has finished its
    // own.
    FinishDestruction(hwnd);
}

} // namespace

// Copies at most max - 1 bytes plus a terminator and returns the byte count without the
// terminator; a null buffer or a max of 0 copies nothing and returns 0.
int CopyText(const std::string& text, char* buffer, std::size_t max)
{
    if (!buffer || max == 0)
        return 0;
    std::size_t count = std::min(text.size(), max - 1);
    // A cut is moved back past UTF-8 continuation bytes so no character is split. For example,
    // "aé" (61 C3 A9) with max 3 gives count 2; text[2] is A9, a continuation byte, so count drops
    // to 1 and only "a" is copied.
    if (count < text.size()) {
        while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
            --count;
    }
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

} // namespace zv::user

using zv::user::CallWindowProcedure;
using zv::user::CurrentThreadId;
using zv::user::ThreadQueue;
using zv::user::WindowRecord;
using zv::user::WindowTable;

// Creation runs in three phases. The record is built and added under the table lock. WM_NCCREATE
// and WM_CREATE are then sent without the lock. Finally the window is published, told its size and
// place, and shown when WS_VISIBLE was asked.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam)
{
    if (!lpClassName) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    zv::user::InstallCanvasHooks();
    zv::user::EnsureSystemClasses();
    // The desktop as parent means a top-level window, stored with a null parent.
    if (hWndParent == zv::user::kDesktopWindow)
        hWndParent = nullptr;
    // The record is filled in before Add puts it in the table, so no other thread can find it half
    // made.
    auto record = std::make_shared<WindowRecord>();
    record->queue = ThreadQueue::ForCurrentThread();
    record->threadId = CurrentThreadId();
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        record->windowClass = table.FindClass(lpClassName);
        if (!record->windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (hWndParent && !table.Find(hWndParent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if ((dwStyle & WS_CHILD) && !hWndParent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        record->wndProc = record->windowClass->wndProc;
        // Shown only once created, as the system does.
        record->style = dwStyle & ~WS_VISIBLE;
        record->exStyle = dwExStyle;
        record->parent = hWndParent;
        // CW_USEDEFAULT becomes 0 for every coordinate and size. For example, X = CW_USEDEFAULT
        // with nWidth = 300 gives left 0 and right 300, and a default width gives a width of 0.
        const auto given = [](int value) { return value == CW_USEDEFAULT ? 0 : value; };
        int left = given(X), top = given(Y);
        // A top-level window placed by default goes where the program that started us asked.
        STARTUPINFOA startup{};
        // Only X is tested. When it is CW_USEDEFAULT, the startup position replaces both left and
        // top, whatever Y was.
        if (X == CW_USEDEFAULT && !(dwStyle & WS_CHILD)) {
            GetStartupInfoA(&startup);
            if (startup.dwFlags & STARTF_USEPOSITION) {
                left = static_cast<int>(startup.dwX);
                top = static_cast<int>(startup.dwY);
            }
        }
        record->rect = {left, top, left + given(nWidth), top + given(nHeight)};
        // For a child the hMenu argument carries its id; a top-level window's id is left as it is.
        if (dwStyle & WS_CHILD)
            record->id = reinterpret_cast<LONG_PTR>(hMenu);
        record->normalRect = record->rect;
        // Only top-level windows get a surface here; a child's place on its top-level window's
        // surface is computed instead.
        if (!(dwStyle & WS_CHILD))
            zv::user::ResizeSurfaceLocked(*record);
        record->extraBytes.assign(static_cast<std::size_t>(record->windowClass->cbWndExtra), 0);
        // The class count is raised only after Add succeeds, matching the decrement in
        // FinishDestruction.
        if (!table.Add(record))
            return nullptr;
        ++record->windowClass->windowCount;
    }
    const HWND hwnd = record->handle;
    // The procedure receives the arguments as given, CW_USEDEFAULT included, not the rectangle
    // resolved above.
    CREATESTRUCTA create{lpParam, hInstance,   hMenu, hWndParent, nHeight, nWidth,
                         Y,       X,           static_cast<LONG>(dwStyle),
                         lpWindowName, lpClassName, dwExStyle};
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    // A 0 from WM_NCCREATE cancels creation with only the final step: no WM_DESTROY is sent, since
    // WM_CREATE never came.
    if (!CallWindowProcedure(hwnd, WM_NCCREATE, 0, createParam)) {
        zv::user::FinishDestruction(hwnd);
        return nullptr;
    }
    // A -1 from WM_CREATE goes the full DestroyWindow way, so the procedure hears WM_DESTROY and
    // WM_NCDESTROY.
    if (CallWindowProcedure(hwnd, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    bool child = false;
    RECT client{};
    POINT origin{};
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        WindowRecord* created = table.Find(hwnd);
        if (!created || created->destroying)
            return nullptr; // it destroyed itself while being created
        child = created->IsChild();
        client = zv::user::ClientAreaInWindow(*created);
        origin = POINT{created->rect.left + client.left, created->rect.top + client.top};
    }
    // Published only after both creation messages succeeded.
    zv::user::PublishWindow(hwnd);
    // Its first size and place, as every window hears them before it shows.
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<unsigned>(client.right - client.left), static_cast<unsigned>(client.bottom - client.top)));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<unsigned>(origin.x), static_cast<unsigned>(origin.y)));
    // The procedure may destroy the window while handling WM_SIZE or WM_MOVE; creation then
    // returns null.
    if (!IsWindow(hwnd))
        return nullptr;
    // A child is shown without activation. A hidden top-level window still makes the display take
    // its entry, marked not visible.
    if (dwStyle & WS_VISIBLE)
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    else if (!child)
        zv::user::UpdateDisplay();
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Only the creating thread may destroy a window; other threads get ERROR_ACCESS_DENIED. The lock
// is dropped before hiding and destruction, which send messages.
BOOL DestroyWindow(HWND hWnd)
{
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        WindowRecord* record = table.Find(hWnd);
        if (!record) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (record->threadId != CurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // Hidden before any WM_DESTROY, so the parent repaints and input is released while the record
    // is still whole.
    zv::user::Disappear(hWnd);
    zv::user::DestroyWindowTree(hWnd);
    return TRUE;
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_NCCREATE:
    // For WM_NCCREATE the caption comes from the CREATESTRUCTA, and the TRUE returned is what lets
    // creation go on. A null name is stored as empty text.
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        if (Msg == WM_NCCREATE)
            text = lParam ? reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpszName : nullptr;
        WindowTable& table = WindowTable::Instance();
        {
            std::lock_guard lock(table.Mutex());
            WindowRecord* record = table.Find(hWnd);
            if (!record)
                return FALSE;
            record->text = text ? text : "";
        }
        // Runs after the lock is released, so other processes' entries show the new text.
        zv::user::SyncPublishedWindows();
        // The caption shows the new title (not while the window is being made: it is not drawn yet).
        if (Msg == WM_SETTEXT && (GetWindowLongA(hWnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
            zv::user::PaintFrame(hWnd);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        WindowRecord* record = table.Find(hWnd);
        if (!record)
            return 0;
        // The length counts bytes of the stored text, not characters.
        if (Msg == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(record->text.size());
        // wParam is the buffer size, terminator included; the result is the number of bytes
        // copied.
        return zv::user::CopyText(record->text, reinterpret_cast<char*>(lParam), wParam);
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_WINDOWPOSCHANGED:
        // ReportPlacement turns this into WM_MOVE and WM_SIZE, using the SWP_NOCLIENTMOVE and
        // SWP_NOCLIENTSIZE flags that PlaceWindow computed.
        zv::user::ReportPlacement(hWnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint validate the update region, so WM_PAINT stops coming for it.
        if (BeginPaint(hWnd, &paint))
            EndPaint(hWnd, &paint);
        return 0;
    }
    case WM_NCPAINT:
        return zv::user::PaintFrame(hWnd);
    case WM_NCACTIVATE:
        return zv::user::ShowCaptionActive(hWnd, wParam != FALSE);
    case WM_SYSCOMMAND:
        return zv::user::SystemCommand(hWnd, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Alt+F4, wherever the focus lies in it, closes the top-level window.
        if (wParam == VK_F4 && (lParam & (LPARAM{1} << 29)))
            PostMessageA(GetAncestor(hWnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_ERASEBKGND:
        return zv::user::EraseBackground(hWnd, reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR:
        return zv::user::DefaultSetCursor(hWnd, wParam, lParam);
    case WM_SETICON:
        return zv::user::SetWindowIcon(hWnd, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON:
        return zv::user::GetWindowIcon(hWnd, wParam);
    case WM_QUERYDRAGICON:
        return zv::user::DefaultDragIcon(hWnd);
    case WM_ICONERASEBKGND:
        return zv::user::EraseIconBackground(hWnd, reinterpret_cast<HDC>(wParam));
    // A non-zero high word of wParam means the window is minimised, and it then takes no focus.
    case WM_ACTIVATE:
        // Not when the activation has already passed on to another window.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && zv::user::IsActiveTopLevel(hWnd))
            SetFocus(hWnd);
        return 0;
    case WM_NCHITTEST:
        return zv::user::DefaultHitTest(hWnd, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        return zv::user::NonClientPress(hWnd, Msg, wParam, lParam);
    // Every other message gets 0.
    default:
        return 0;
    }
}

// A null previous procedure gives 0 instead of a call.
LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

// The desktop always counts. Otherwise the handle must be in this process's table or among other
// processes' published windows.
BOOL IsWindow(HWND hWnd)
{
    if (hWnd == zv::user::kDesktopWindow)
        return TRUE;
    return zv::user::IsLocalWindow(hWnd) || zv::user::RemoteWindow(hWnd) ? TRUE : FALSE;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
    // Every top-level window of the machine, the top of the z-order first.
    const std::string wantedClass = lpClassName ? zv::user::FoldCase(lpClassName) : std::string();
    for (const zv::user::WindowEntry& entry : zv::user::TopLevelWindows()) {
        if (lpClassName && zv::user::FoldCase(entry.className.c_str()) != wantedClass)
            continue;
        if (lpWindowName && entry.caption != lpWindowName)
            continue;
        return zv::user::HandleFromDword(entry.handle);
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.Mutex());
        if (WindowRecord* record = table.Find(hWnd)) {
            if (lpdwProcessId)
                *lpdwProcessId = static_cast<DWORD>(getpid());
            return record->threadId;
        }
    }
    const auto remote = zv::user::RemoteWindow(hWnd);
    if (!remote) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwProcessId)
        *lpdwProcessId = remote->processId;
    return remote->threadId;
}
