/*
 * Draws and hit-tests the frame around a window (border, caption with icon, title and boxes,
 * client edges and scroll bars) and turns presses on it into system commands. FrameThickness and
 * CaptionPartsOf derive the geometry from style bits alone; FrameHitTest classifies a
 * window-relative point against it, and PaintFrame paints the same geometry, so what is drawn is
 * what clicks hit. DefaultHitTest and PaintFrame read a FrameFacts snapshot of the window record
 * through ReadFacts. NonClientPress maps hit codes to WM_SYSCOMMAND or to a press loop, and
 * SystemCommand carries the commands out. FollowPress is the shared modal loop that holds the
 * mouse capture during caption presses and drags.
 */
#include "platform/user/non_client.h"

#include "platform/gdi/gdi_brushes.h"
#include "platform/gdi/gdi_icons.h"
#include "platform/gdi/gdi_shapes.h"
#include "platform/gdi/gdi_text.h"
#include "platform/user/control_look.h"
#include "platform/user/display.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/system_metrics.h"
#include "platform/user/virtual_keys.h"
#include "platform/user/window_model.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace zv::user {
namespace {

// WS_CAPTION spans two style bits, so a window with only one of them, such as WS_BORDER alone, has
// no caption.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The frame's own thickness, without the caption and the client edges.
int FrameWidth(DWORD style, DWORD exStyle)
{
    // Order decides: a thick frame wins over a dialog frame, which wins over a plain border, and
    // the same width serves all four sides.
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    return (style & WS_BORDER) ? GetSystemMetrics(SM_CXBORDER) : 0;
}

// Half-open: the right and bottom edges are outside, so (10,5) is not inside {0,0,10,10}.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A copy of the window record, so painting and hit-testing work after the WithWindow callback
// returns.
struct FrameFacts {
    DWORD style = 0;
    DWORD exStyle = 0;
    SIZE size{};
    RECT client{}; // window coordinates
    // Used to turn the screen points of lParam into window coordinates.
    RECT onScreen{};
    bool active = false;
    HICON icon = nullptr;
    std::string title;
    bool noClose = false;
};

bool ReadFacts(HWND hwnd, FrameFacts& facts)
{
    return WithWindow<bool>(hwnd, false, [&](WindowTable& table, WindowRecord& record) {
        facts.style = record.style;
        facts.exStyle = record.exStyle;
        facts.size = SIZE{record.rect.right - record.rect.left, record.rect.bottom - record.rect.top};
        facts.client = ClientAreaInWindow(record);
        const POINT origin = WindowOriginOnScreenLocked(table, record);
        facts.onScreen = RECT{origin.x, origin.y, origin.x + facts.size.cx, origin.y + facts.size.cy};
        facts.active = record.captionActive;
        // The window's own small icon comes first, then the class icon; both may be null, and
        // PaintCaption then leaves the icon slot empty.
        facts.icon = record.smallIcon ? record.smallIcon : record.windowClass->icon;
        facts.title = record.text;
        // CS_NOCLOSE greys the close box in PaintCaption and makes SC_CLOSE do nothing in
        // SystemCommand.
        facts.noClose = (record.windowClass->style & CS_NOCLOSE) != 0;
        return true;
    });
}

// The edges and corners of a sizing frame; corners reach a caption's height along both edges.
int SizingEdgeHit(SIZE window, int frame, POINT at)
{
    // Corners reach a caption's height. With a 300x200 window, frame 4 and caption 20, (2,15) is
    // HTTOPLEFT, (2,100) is HTLEFT and (150,2) is HTTOP.
    const int corner = GetSystemMetrics(SM_CYCAPTION);
    const bool left = at.x < frame;
    const bool right = at.x >= window.cx - frame;
    const bool top = at.y < frame;
    const bool bottom = at.y >= window.cy - frame;
    const bool nearLeft = at.x < corner;
    const bool nearRight = at.x >= window.cx - corner;
    const bool nearTop = at.y < corner;
    const bool nearBottom = at.y >= window.cy - corner;
    // Corners are tested before plain edges, so where they overlap the diagonal wins.
    if ((top && nearLeft) || (left && nearTop))
        return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop))
        return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom))
        return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom))
        return HTBOTTOMRIGHT;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    if (top)
        return HTTOP;
    if (bottom)
        return HTBOTTOM;
    // FrameHitTest passes only points on the frame, and there one of the four edges always holds.
    return HTBORDER;
}

HFONT CaptionFont()
{
    // Built once, on the first call, from the system's caption font, and reused by every later
    // caption paint.
    static HFONT font = [] {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        return CreateFontIndirectA(&metrics.lfCaptionFont);
    }();
    return font;
}

// The glyphs of the caption boxes, drawn in the middle of their rectangles.
void PaintBoxGlyph(HDC hdc, const RECT& box, int hit, COLORREF colour)
{
    // A 10-pixel glyph centred in the box: for a box from x=100 to 120, left = (220 - 10) / 2 =
    // 105.
    const int size = 10;
    const int left = (box.left + box.right - size) / 2;
    const int top = (box.top + box.bottom - size) / 2;
    switch (hit) {
    case HTCLOSE:
        look::Line(hdc, left, top, left + size, top + size, colour);
        look::Line(hdc, left + size - 1, top, left - 1, top + size, colour);
        break;
    case HTMAXBUTTON:
        look::Outline(hdc, RECT{left, top, left + size, top + size}, colour);
        // A second line under the square's top edge draws the title bar of the maximise glyph.
        look::Line(hdc, left, top + 1, left + size, top + 1, colour);
        break;
    default: // minimise
        look::Line(hdc, left, top + size - 1, left + size, top + size - 1, colour, 2);
        break;
    }
}

void PaintCaption(HDC hdc, const FrameFacts& facts, COLORREF background, COLORREF text)
{
    // The same CaptionPartsOf geometry that FrameHitTest uses, so painted boxes sit where clicks
    // find them.
    const CaptionParts parts = CaptionPartsOf(facts.style, facts.exStyle, facts.size);
    look::Fill(hdc, parts.bar, background);
    // With no icon slot the title starts 6 pixels into the bar.
    int textLeft = parts.bar.left + 6;
    if (!gdi::IsEmptyRect(parts.icon)) {
        const int iconSize = GetSystemMetrics(SM_CXSMICON);
        if (facts.icon)
            DrawIconEx(hdc, parts.icon.left + (parts.icon.right - parts.icon.left - iconSize) / 2,
                       parts.icon.top + (parts.icon.bottom - parts.icon.top - iconSize) / 2, facts.icon, iconSize,
                       iconSize, 0, nullptr, DI_NORMAL);
        textLeft = parts.icon.right + 2;
    }
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    int textRight = parts.bar.right;
    const std::pair<const RECT*, int> boxes[] = {{&parts.close, HTCLOSE}, {&parts.maximise, HTMAXBUTTON},
                                                 {&parts.minimise, HTMINBUTTON}};
    for (const auto& [box, hit] : boxes) {
        if (gdi::IsEmptyRect(*box))
            continue;
        // A box whose style is missing is drawn grey but still hit-tested; NonClientPress ignores
        // presses on it, and SystemCommand refuses SC_CLOSE under CS_NOCLOSE.
        const bool allowed = hit == HTCLOSE        ? !facts.noClose
                             : hit == HTMAXBUTTON ? (facts.style & WS_MAXIMIZEBOX) != 0
                                                  : (facts.style & WS_MINIMIZEBOX) != 0;
        PaintBoxGlyph(hdc, *box, hit, allowed ? text : grey);
        // The title stops at the leftmost box drawn, 4 pixels short, and DT_END_ELLIPSIS shortens
        // what does not fit.
        textRight = std::min<int>(textRight, box->left);
    }
    const RECT title{textLeft, parts.bar.top, textRight - 4, parts.bar.bottom};
    look::Text(hdc, CaptionFont(), facts.title.c_str(), title,
               DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS, text);
}

// The caption drag: the window follows the pointer; Escape puts it back.
// Moves the window with the pressed pointer from `start`; `already` is where the pointer has gone
// meanwhile, when it has.
void MoveWithPointer(HWND hwnd, POINT start, std::optional<POINT> already = std::nullopt)
{
    RECT startRect{};
    if (!GetWindowRect(hwnd, &startRect))
        return;
    // A child's position counts from its parent's client area.
    const HWND parent = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
    POINT parentOrigin{0, 0};
    if (parent)
        ClientToScreen(parent, &parentOrigin);
    const auto placeAt = [&](RECT rect) {
        SetWindowPos(hwnd, nullptr, rect.left - parentOrigin.x, rect.top - parentOrigin.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // The window keeps its size and shifts by the pointer's travel: from start (200,10) to
    // (250,40) every edge moves by (50,30). WM_MOVING lets the window procedure change the
    // rectangle before it is applied.
    const auto follow = [&](POINT at) {
        RECT rect{startRect.left + at.x - start.x, startRect.top + at.y - start.y, startRect.right + at.x - start.x,
                  startRect.bottom + at.y - start.y};
        SendMessageA(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
        placeAt(rect);
    };
    // Applies the position DraggedAway already saw, before FollowPress takes the capture again.
    if (already)
        follow(*already);
    const bool completed = FollowPress(hwnd, follow, nullptr);
    // Escape, a quit message or a lost capture puts the window back where it started.
    if (!completed)
        placeAt(startRect);
}

// Follows the press from `start` until the pointer has moved past the drag rectangle (where it
// went, the button still down) or the button came up first (nothing).
std::optional<POINT> DraggedAway(HWND hwnd, POINT start)
{
    // The move must exceed 4 pixels: from (100,100), (104,100) is still a click and (105,100) is a
    // drag.
    constexpr int kDragDistance = 4; // pixels each way that a pressed pointer may wander
    std::optional<POINT> away;
    FollowPress(
        hwnd,
        [&](POINT at) {
            if (!away && (std::abs(at.x - start.x) > kDragDistance || std::abs(at.y - start.y) > kDragDistance)) {
                away = at;
                // Releasing the capture ends FollowPress's loop at its next check while the button
                // is still down, so MoveWithPointer can follow the same press.
                ReleaseCapture();
            }
        },
        nullptr);
    return away;
}

// A press on a caption box acts when the button comes up over the same box.
void PressBox(HWND hwnd, int hit, UINT command)
{
    POINT released{};
    // The released point stays in screen coordinates, which DefaultHitTest expects in lParam.
    if (!FollowPress(hwnd, [](POINT) {}, &released))
        return;
    // Acts only if the button comes up over the pressed box; a press on close released over the
    // caption does nothing.
    if (DefaultHitTest(hwnd, MAKELPARAM(static_cast<unsigned>(released.x), static_cast<unsigned>(released.y))) == hit)
        SendMessageA(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(static_cast<unsigned>(released.x), static_cast<unsigned>(released.y)));
}

} // namespace

// Takes the capture and pumps the thread's messages until the button comes up on hwnd (true), or
// Escape, a lost capture or the end of GetMessageA (false).
bool FollowPress(HWND hwnd, const std::function<void(POINT)>& moved, POINT* released)
{
    SetCapture(hwnd);
    bool completed = false;
    MSG msg;
    // Also ends when a dispatched message or the moved callback takes or releases the capture, as
    // DraggedAway does.
    while (GetCapture() == hwnd) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // A WM_QUIT taken here is posted again with its exit code so the outer loop still
            // ends; on an error (-1) the loop just stops.
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.hwnd == hwnd && msg.message == WM_LBUTTONUP) {
            if (released)
                *released = msg.pt;
            completed = true;
            break;
        }
        if (msg.hwnd == hwnd && msg.message == WM_MOUSEMOVE) {
            moved(msg.pt);
            continue;
        }
        // Escape pressed in any window of the thread cancels, and the key is not dispatched.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        // Other mouse messages are swallowed, so a right click or a double click reaches no
        // handler during the press.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
            continue; // the press has the mouse
        // Paints, timers and other messages are still dispatched, so windows keep repainting while
        // the pointer is held.
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Releases only a capture that is still hwnd's, not one another window took meanwhile.
    if (GetCapture() == hwnd)
        ReleaseCapture();
    return completed;
}

// Non-client thickness per side, client edges included. With frame 4, caption 18 and a client edge
// of 2, the result is {6, 24, 6, 6}.
RECT FrameThickness(DWORD style, DWORD exStyle)
{
    const int frame = FrameWidth(style, exStyle);
    RECT thickness{frame, frame, frame, frame};
    if (HasCaption(style))
        thickness.top += GetSystemMetrics(SM_CYCAPTION);
    int edges = 0;
    if (exStyle & WS_EX_CLIENTEDGE)
        edges += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        edges += GetSystemMetrics(SM_CXBORDER);
    // A client edge and a static edge stack when both are set.
    thickness.left += edges;
    thickness.top += edges;
    thickness.right += edges;
    thickness.bottom += edges;
    return thickness;
}

CaptionParts CaptionPartsOf(DWORD style, DWORD exStyle, SIZE window)
{
    CaptionParts parts;
    if (!HasCaption(style))
        return parts;
    const int frame = FrameWidth(style, exStyle);
    const int height = GetSystemMetrics(SM_CYCAPTION);
    // std::max keeps the bar from having negative width when the window is narrower than two
    // frames.
    parts.bar = RECT{frame, frame, std::max(frame, static_cast<int>(window.cx) - frame), frame + height};
    // Without a system menu the caption has no boxes and no icon.
    if (!(style & WS_SYSMENU))
        return parts;
    const int boxWidth = GetSystemMetrics(SM_CXSIZE);
    int right = parts.bar.right;
    const auto nextBox = [&] {
        // Boxes are laid right to left, close first, and clamped to the bar's left edge, so in a
        // narrow window they shrink toward zero width rather than cross it.
        const RECT box{std::max<int>(parts.bar.left, right - boxWidth), parts.bar.top, right, parts.bar.bottom};
        right = box.left;
        return box;
    };
    parts.close = nextBox();
    // Tool windows have only the close box; the other two come together when either is asked for.
    if (!(exStyle & WS_EX_TOOLWINDOW) && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        parts.maximise = nextBox();
        parts.minimise = nextBox();
    }
    // Tool windows and modal-frame dialogs get no icon; elsewhere the icon is a caption-high
    // square at the left, cut short by the boxes if they reach it.
    if (!(exStyle & (WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME)))
        parts.icon = RECT{parts.bar.left, parts.bar.top, std::min<int>(right, parts.bar.left + height), parts.bar.bottom};
    return parts;
}

int FrameHitTest(DWORD style, DWORD exStyle, SIZE window, const RECT& client, POINT at)
{
    // at is relative to the window's top-left corner, like client.
    if (!Inside(RECT{0, 0, window.cx, window.cy}, at))
        return HTNOWHERE;
    if (Inside(client, at))
        return HTCLIENT;
    // Scroll bars lie just right of and below the client rectangle; the corner between both bars
    // falls through to HTBORDER.
    if ((style & WS_VSCROLL) &&
        Inside(RECT{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom}, at))
        return HTVSCROLL;
    if ((style & WS_HSCROLL) &&
        Inside(RECT{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)}, at))
        return HTHSCROLL;
    const CaptionParts parts = CaptionPartsOf(style, exStyle, window);
    const int frame = FrameWidth(style, exStyle);
    // The caption bar begins inside the frame, so onFrame only keeps frame pixels out of the
    // caption test.
    const bool onFrame = at.x < frame || at.y < frame || at.x >= window.cx - frame || at.y >= window.cy - frame;
    if (!onFrame && Inside(parts.bar, at)) {
        const std::pair<const RECT*, int> boxes[] = {{&parts.close, HTCLOSE}, {&parts.maximise, HTMAXBUTTON},
                                                     {&parts.minimise, HTMINBUTTON}, {&parts.icon, HTSYSMENU}};
        for (const auto& [box, hit] : boxes) {
            if (Inside(*box, at))
                return hit;
        }
        return HTCAPTION;
    }
    // A maximised window cannot be sized.
    if (onFrame && (style & WS_THICKFRAME) && !(style & WS_MAXIMIZE))
        return SizingEdgeHit(window, frame, at);
    // Frame pixels of a window that cannot be sized, client edges and the scroll-bar corner all
    // land here.
    return HTBORDER;
}

LRESULT DefaultHitTest(HWND hwnd, LPARAM lParam)
{
    FrameFacts facts;
    if (!ReadFacts(hwnd, facts))
        return HTNOWHERE;
    // For a window at (100,50) on screen, the screen point (105,52) becomes (5,2).
    const POINT at{GET_X_LPARAM(lParam) - facts.onScreen.left, GET_Y_LPARAM(lParam) - facts.onScreen.top};
    return FrameHitTest(facts.style, facts.exStyle, facts.size, facts.client, at);
}

LRESULT PaintFrame(HWND hwnd)
{
    FrameFacts facts;
    if (!ReadFacts(hwnd, facts))
        return 0;
    const int frame = FrameWidth(facts.style, facts.exStyle);
    const bool caption = HasCaption(facts.style);
    const RECT window{0, 0, facts.size.cx, facts.size.cy};
    // A window with no frame, caption, edges or scroll bars has nothing to paint.
    if (frame == 0 && !caption && !(facts.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) &&
        !(facts.style & (WS_VSCROLL | WS_HSCROLL)))
        return 0;
    HDC hdc = GetWindowDC(hwnd);
    if (!hdc)
        return 0;
    const COLORREF captionColour = GetSysColor(facts.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    if (frame > 0) {
        // A framed dialog or main window wears its caption's colour all round; a plain border is a line.
        const bool wide = frame > GetSystemMetrics(SM_CXBORDER);
        if (wide) {
            const RECT sides[] = {{0, 0, window.right, frame},
                                  {0, window.bottom - frame, window.right, window.bottom},
                                  {0, frame, frame, window.bottom - frame},
                                  {window.right - frame, frame, window.right, window.bottom - frame}};
            for (const RECT& side : sides)
                look::Fill(hdc, side, caption ? captionColour : GetSysColor(COLOR_BTNFACE));
        }
        // The outline is drawn around every framed window, on top of the filled sides.
        look::Outline(hdc, window, GetSysColor(COLOR_WINDOWFRAME));
    }
    if (caption)
        PaintCaption(hdc, facts, captionColour,
                     GetSysColor(facts.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // Starts inside frame and caption; BF_ADJUST shrinks ring after each edge, so with both styles
    // the static edge lies inside the client edge.
    const RECT outer = FrameThickness(facts.style, facts.exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    RECT ring{outer.left, outer.top, window.right - outer.right, window.bottom - outer.bottom};
    if (facts.exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(hdc, &ring, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (facts.exStyle & WS_EX_STATICEDGE)
        DrawEdge(hdc, &ring, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    // The corner between two bars, then the bars.
    if ((facts.style & WS_VSCROLL) && (facts.style & WS_HSCROLL)) {
        // Fills the square between the two bars, from the client's bottom-right corner to the
        // inner ring.
        const RECT corner{facts.client.right, facts.client.bottom, ring.right, ring.bottom};
        FillRect(hdc, &corner, SysColourBrushValue(COLOR_BTNFACE));
    }
    PaintScrollBars(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
    return 0;
}

// Records the caption state and repaints only when it changed on a captioned window; returning
// TRUE lets WM_NCACTIVATE proceed.
LRESULT ShowCaptionActive(HWND hwnd, bool active)
{
    const bool repaint = WithWindow<bool>(hwnd, false, [&](WindowTable&, WindowRecord& record) {
        const bool changed = record.captionActive != active;
        record.captionActive = active;
        return changed && HasCaption(record.style);
    });
    if (repaint)
        PaintFrame(hwnd);
    return TRUE;
}

LRESULT NonClientPress(HWND hwnd, UINT message, WPARAM hit, LPARAM lParam)
{
    // lParam is the screen point of the press, hit the WM_NCHITTEST code.
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    // Scroll bars take presses and double clicks alike.
    if (hit == HTVSCROLL || hit == HTHSCROLL) {
        TrackScrollBar(hwnd, static_cast<int>(hit), at);
        return 0;
    }
    if (message == WM_NCLBUTTONDBLCLK) {
        // A double click on the caption maximises or restores; on the icon it closes.
        if (hit == HTCAPTION && (style & WS_MAXIMIZEBOX))
            SendMessageA(hwnd, WM_SYSCOMMAND, (style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (hit == HTSYSMENU)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    }
    switch (hit) {
    case HTCAPTION:
        // HTCAPTION in the low bits tells SystemCommand that lParam is the press point.
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        break;
    // The close box is pressed even under CS_NOCLOSE; SystemCommand then refuses the close.
    case HTCLOSE: PressBox(hwnd, HTCLOSE, SC_CLOSE); break;
    case HTMINBUTTON:
        if (style & WS_MINIMIZEBOX)
            PressBox(hwnd, HTMINBUTTON, SC_MINIMIZE);
        break;
    case HTMAXBUTTON:
        if (style & WS_MAXIMIZEBOX)
            PressBox(hwnd, HTMAXBUTTON, (style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE);
        break;
    default: break;
    }
    return 0;
}

LRESULT SystemCommand(HWND hwnd, WPARAM command, LPARAM lParam)
{
    // The low four bits of a system command are not part of the command; SC_MOVE keeps the hit
    // code there.
    switch (command & 0xFFF0) {
    case SC_CLOSE: {
        FrameFacts facts;
        if (ReadFacts(hwnd, facts) && !facts.noClose)
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    }
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    case SC_MOVE: {
        // From the caption the press point comes along; from elsewhere the pointer is where it is.
        POINT start{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Without HTCAPTION in the low bits lParam is not a press point, so the pointer's current
        // position is used.
        if ((command & 0x000F) != HTCAPTION)
            GetCursorPos(&start);
        const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        if (style & WS_MAXIMIZE)
            return 0;
        // A child follows the pointer at once, with no drag rectangle and no desktop move.
        if (style & WS_CHILD) {
            MoveWithPointer(hwnd, start);
            return 0;
        }
        // A click is no move: a top-level window moves once the pointer, the button held, has left
        // the drag rectangle around the press, as the desktop moves its windows where it has a
        // window manager (it would take a click for a move and follow the pointer afterwards).
        const std::optional<POINT> away = DraggedAway(hwnd, start);
        // When BeginDesktopMove returns false, the window follows the pointer itself, starting
        // from where it has already gone.
        if (away && !Display().BeginDesktopMove(hwnd, start))
            MoveWithPointer(hwnd, start, away);
        return 0;
    }
    default: return 0;
    }
}

} // namespace zv::user

// Grows a client rectangle to the window rectangle: client {0,0,200,100} with thickness {4,22,4,4}
// becomes {-4,-22,204,104}.
BOOL AdjustWindowRectEx(RECT* lpRect, DWORD dwStyle, BOOL /*bMenu*/, DWORD dwExStyle)
{
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT thickness = zv::user::FrameThickness(dwStyle, dwExStyle);
    lpRect->left -= thickness.left;
    lpRect->top -= thickness.top;
    lpRect->right += thickness.right;
    lpRect->bottom += thickness.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* lpRect, DWORD dwStyle, BOOL bMenu)
{
    // The same growth with no extended style, so no client or static edge is added.
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}
