/*
 * Draws a skin form over a host window and turns mouse input into element state and events. Apply
 * builds a flat node list from the form's spec tree, with index 0 as the root and each node
 * keeping its parent and child indexes. It then subclasses the window with SkinFormProc and
 * records the form in a process-wide map keyed by window, through which Of finds it. Handle takes
 * paint, mouse, capture and timer messages; hovering, pressing, dragging and wheel turns change
 * nodes, redraw their rects and fire click or scroll events. Detach undoes the subclass when the
 * window is destroyed or a new form replaces this one.
 */
#include "platform/skin/skin_form.h"

#include "platform/skin/skin_element_object.h"
#include "platform/skin/skin_tooltip.h"
#include "platform/skin/skin_window_class.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/system_metrics.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <strings.h>
#include <utility>

namespace zv::skin {
namespace {

// Timer ids on the form's window; Handle claims WM_TIMER only for these two and passes others on.
constexpr UINT_PTR kTooltipTimer = 0x5A51;
constexpr UINT_PTR kLeaveTimer = 0x5A52;
constexpr UINT kTooltipDelay = 600; // ms of rest over an element before its tooltip shows
constexpr UINT kLeaveCheck = 100;   // ms between checks whether the pointer left the window
constexpr const char* kFrameClass = "ZvSkinFrame";

// Guards only the map below, which Of, Apply and Detach reach.
std::mutex g_formsLock;
// Window to form; a form stays alive at least while it is in here, and Of hands out shared
// references to it.
std::map<HWND, std::shared_ptr<SkinForm>>& Forms()
{
    static std::map<HWND, std::shared_ptr<SkinForm>> forms;
    return forms;
}

// Only these kinds take hover, press and wheel input; hit tests for input skip all others.
bool Interactive(const SkinNode& node)
{
    const ElementKind kind = node.spec->kind;
    return kind == ElementKind::Button || kind == ElementKind::CheckBox || kind == ElementKind::Slider;
}

// Right and bottom edges count as outside, as with RECT in Win32.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A frame's window paints the part of the form under it, so the form looks whole until the
// program puts something of its own there.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return 1;
    if (message == WM_PAINT) {
        PaintFormUnder(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// The local shared pointer keeps the form alive through this message even if Detach drops its map
// reference.
LRESULT CALLBACK SkinFormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<SkinForm> form = SkinForm::Of(window);
    if (!form)
        return DefWindowProcA(window, message, wParam, lParam);
    const WNDPROC previous = form->m_previousProc;
    // WM_NCDESTROY is the window's last message: the form lets go of the window, then the original
    // procedure still handles the message.
    if (message == WM_NCDESTROY) {
        form->Detach();
        return CallWindowProcA(previous, window, message, wParam, lParam);
    }
    LRESULT result = 0;
    // Messages Handle does not claim go to the window's own procedure unchanged.
    if (form->Handle(message, wParam, lParam, &result))
        return result;
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

std::shared_ptr<SkinForm> SkinForm::Apply(HWND window, std::shared_ptr<const SkinDocument> skin,
                                          const ElementSpec& formSpec, std::shared_ptr<SkinEventTarget> events)
{
    // The window must exist and belong to the calling thread, since the form subclasses it,
    // creates child windows on it and captures the mouse to it.
    if (!IsWindow(window) || GetWindowThreadProcessId(window, nullptr) != user::CurrentThreadId())
        return nullptr;
    std::shared_ptr<SkinForm> form(new SkinForm());
    form->m_skin = std::move(skin);
    form->m_events = std::move(events);
    form->Build(formSpec, -1);
    form->CreatePicture();
    // If the drawing surface cannot be made, nothing has touched the window yet and null is
    // returned.
    if (!form->m_pictureDC)
        return nullptr;

    if (const std::shared_ptr<SkinForm> old = Of(window)) {
        // The new form takes the window over from the old one, keeping the window's own procedure.
        form->m_previousProc = old->m_previousProc;
        // Cleared so the old form's Detach leaves the window procedure alone; Detach runs before
        // the new entry goes in, so it removes the entry while it still points to the old form.
        old->m_previousProc = nullptr;
        old->Detach();
    } else {
        form->m_previousProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    }
    form->m_window = window;
    {
        std::lock_guard lock(g_formsLock);
        // Registered before the procedure is switched, so SkinFormProc finds the form from the
        // first message on.
        Forms()[window] = form;
    }
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SkinFormProc));

    form->FitWindowToForm();
    form->CreateFrameWindows();
    // RDW_ALLCHILDREN repaints the frame and control windows too, which paint the form under them.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    return form;
}

// Used by child windows, frames and the skin control, to paint the part of their parent's form
// they cover. The dirty rect is moved into the parent's coordinates, and origin tells Paint where
// the child sits; e.g. a child at 40,30 with dirty rect {0,0,10,10} paints form area
// {40,30,50,40}. A parent with no form leaves the child unpainted, but BeginPaint and EndPaint
// still validate it.
void PaintFormUnder(HWND child)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(child, &paint);
    HWND parent = GetParent(child);
    if (const std::shared_ptr<SkinForm> form = SkinForm::Of(parent)) {
        POINT origin{0, 0};
        MapWindowPoints(child, parent, &origin, 1);
        RECT area = paint.rcPaint;
        area.left += origin.x, area.right += origin.x, area.top += origin.y, area.bottom += origin.y;
        form->Paint(dc, area, origin);
    }
    EndPaint(child, &paint);
}

// Copies the shared pointer under the lock, so the caller holds the form even if it is erased
// right after.
std::shared_ptr<SkinForm> SkinForm::Of(HWND window)
{
    std::lock_guard lock(g_formsLock);
    const auto found = Forms().find(window);
    return found == Forms().end() ? nullptr : found->second;
}

// Fonts kept in m_fonts are deleted only here, with the form.
SkinForm::~SkinForm()
{
    ReleasePicture();
    for (const auto& [key, font] : m_fonts)
        DeleteObject(font);
}

void SkinForm::Detach()
{
    // m_window is cleared first, so a second Detach, and any later Refresh or FitToText, does
    // nothing.
    HWND window = std::exchange(m_window, nullptr);
    if (!window)
        return;
    if (m_tooltip)
        DestroyWindow(std::exchange(m_tooltip, nullptr));
    // Frame windows are children of the host window and go with the form, since they only paint
    // it.
    for (SkinNode& node : m_nodes) {
        if (node.window && IsWindow(node.window))
            DestroyWindow(node.window);
        node.window = nullptr;
    }
    KillTimer(window, kTooltipTimer);
    KillTimer(window, kLeaveTimer);
    if (GetCapture() == window)
        ReleaseCapture();
    // Left in place when a newer form took the window over, since that form now owns the subclass.
    if (m_previousProc)
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    std::shared_ptr<SkinForm> keep; // released outside the lock: it may be the last reference
    {
        std::lock_guard lock(g_formsLock);
        const auto found = Forms().find(window);
        // The entry is erased only while it still belongs to this form, never a newer form's.
        if (found != Forms().end() && found->second.get() == this) {
            keep = std::move(found->second);
            Forms().erase(found);
        }
    }
}

// Builds the nodes depth first: each node is appended before its children, so index 0 is the root
// and a parent's index is below its children's. Each node copies the spec's changeable values, so
// later changes leave the skin document untouched, and keeps a pointer to its spec.
void SkinForm::Build(const ElementSpec& spec, int parent)
{
    const int index = Count();
    SkinNode node;
    node.spec = &spec;
    node.parent = parent;
    node.rect = spec.rect;
    node.visible = spec.visible;
    node.enabled = spec.enabled;
    node.text = spec.text;
    node.tooltip = spec.tooltip;
    node.styles = spec.styles;
    node.minimum = spec.minimum;
    node.maximum = spec.maximum;
    node.position = spec.position;
    node.reversed = spec.reversed;
    node.value = spec.value;
    m_nodes.push_back(std::move(node));
    // Child indexes are added in spec order, which HitFrom searches backwards.
    if (parent >= 0)
        Node(parent).children.push_back(index);
    for (const ElementSpec& child : spec.children)
        Build(child, index);
}

// Only Frame nodes get windows, placed at their absolute rect in the host's client area and
// created hidden until ShowFrameWindows decides.
void SkinForm::CreateFrameWindows()
{
    RegisterSkinWindowClass(kFrameClass, FrameProc);
    for (int i = 0; i < Count(); ++i) {
        if (Node(i).spec->kind != ElementKind::Frame)
            continue;
        const RECT r = AbsoluteRect(i);
        Node(i).window = CreateWindowExA(0, kFrameClass, Node(i).spec->name.c_str(), WS_CHILD | WS_CLIPSIBLINGS,
                                         r.left, r.top, r.right - r.left, r.bottom - r.top, m_window, nullptr,
                                         nullptr, nullptr);
    }
    ShowFrameWindows();
}

void SkinForm::ShowFrameWindows()
{
    for (int i = 0; i < Count(); ++i) {
        // SW_SHOWNA shows a frame without activating it; a frame is shown only if it and every
        // node above it are visible.
        if (Node(i).window)
            ShowWindow(Node(i).window, Shown(i) ? SW_SHOWNA : SW_HIDE);
    }
}

// Case-insensitive, first match in build order, -1 when none.
int SkinForm::Find(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (strcasecmp(Node(i).spec->name.c_str(), name.c_str()) == 0)
            return i;
    }
    return -1;
}

// Adds each ancestor's offset except the root's, so rects are in the host's client coordinates;
// e.g. a node at {5,5,25,15} inside a child at {100,40,...} yields {105,45,125,55}.
RECT SkinForm::AbsoluteRect(int index) const
{
    RECT r = Node(index).rect;
    for (int p = Node(index).parent; p > 0; p = Node(p).parent) {
        r.left += Node(p).rect.left, r.right += Node(p).rect.left;
        r.top += Node(p).rect.top, r.bottom += Node(p).rect.top;
    }
    return r;
}

// Visible only if this node and all its ancestors are; e.g. a shown button inside a hidden group
// is not shown.
bool SkinForm::Shown(int index) const
{
    for (int i = index; i >= 0; i = Node(i).parent) {
        if (!Node(i).visible)
            return false;
    }
    return true;
}

void SkinForm::SetVisible(int index, bool visible)
{
    if (Node(index).visible == visible)
        return;
    Node(index).visible = visible;
    if (!visible) {
        // What is under a hidden element takes no input any more.
        const auto under = [&](int node) {
            for (int i = node; i >= 0; i = Node(i).parent) {
                if (i == index)
                    return true;
            }
            return false;
        };
        if (m_hot >= 0 && under(m_hot))
            m_hot = -1;
        if (m_tipNode >= 0 && under(m_tipNode)) {
            m_tipNode = -1;
            HideTooltip();
        }
        // Releasing capture sends WM_CAPTURECHANGED, which clears the press without a click.
        if (m_pressed >= 0 && under(m_pressed) && m_window && GetCapture() == m_window)
            ReleaseCapture();
    }
    ShowFrameWindows();
    Refresh(index);
}

void SkinForm::FitWindowToForm()
{
    // The frame around the client area stays as it is.
    RECT windowRect, client;
    GetWindowRect(m_window, &windowRect);
    GetClientRect(m_window, &client);
    // The client area becomes the root's right and bottom while the non-client border is kept;
    // e.g. a 316x239 window with a 300x200 client and a root of {0,0,400,300} becomes 416x339.
    const int width = Node(0).rect.right + (windowRect.right - windowRect.left) - client.right;
    const int height = Node(0).rect.bottom + (windowRect.bottom - windowRect.top) - client.bottom;
    SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SkinForm::MoveFrameWindows()
{
    for (int i = 0; i < Count(); ++i) {
        if (!Node(i).window)
            continue;
        const RECT r = AbsoluteRect(i);
        SetWindowPos(Node(i).window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void SkinForm::SetText(int index, std::string text)
{
    Node(index).text = std::move(text);
    // Only elements the skin marks as growing change height with their text.
    if (Node(index).spec->grows)
        FitToText(index);
    Refresh(index);
}

int SkinForm::TextHeight(int index)
{
    const SkinNode& node = Node(index);
    // No text, or no drawing surface, measures 0, so FitToText falls back to the skin's height.
    if (node.text.empty() || !m_pictureDC)
        return 0;
    const SkinCaptionStyle& style = node.styles[0];
    // As the caption is drawn: inside the margins, wrapped at the element's width.
    const LONG marginX = std::clamp<LONG>(style.marginX, 0, 1000), marginY = std::clamp<LONG>(style.marginY, 0, 1000);
    // The wrapping width is the element's width less both margins, at least 1; DT_CALCRECT only
    // measures, and only the horizontal alignment bits of the style are kept.
    RECT measured{0, 0, std::max<LONG>(1, node.rect.right - node.rect.left - 2 * marginX), 0};
    HGDIOBJ previous = SelectObject(m_pictureDC, FontFor(style));
    DrawTextExA(m_pictureDC, node.text.c_str(), static_cast<int>(node.text.size()), &measured,
                (style.format & (DT_CENTER | DT_RIGHT)) | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT, nullptr);
    // The previous font goes back so the picture DC is left as found.
    SelectObject(m_pictureDC, previous);
    return static_cast<int>(measured.bottom - measured.top + 2 * marginY);
}

void SkinForm::FitToText(int index)
{
    // Needs the window to size it, so it does nothing after Detach.
    if (!m_window)
        return;
    const RECT& skinRect = Node(index).spec->rect;
    const LONG skinHeight = skinRect.bottom - skinRect.top;
    const LONG height = Node(index).rect.bottom - Node(index).rect.top;
    // Never shorter than the skin made it.
    LONG wanted = std::max<LONG>(skinHeight, TextHeight(index));
    // The window never grows past the work area: a longer text is cut there.
    RECT area{}, windowRect{}, client{};
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0) && GetWindowRect(m_window, &windowRect) &&
        GetClientRect(m_window, &client)) {
        const LONG frame = (windowRect.bottom - windowRect.top) - client.bottom;
        // The room left is the work-area height less the window frame and the rest of the form;
        // e.g. a 1000-high work area, a 39 frame, root bottom 200 and element height 20 give 1000
        // - 39 - 180 = 781.
        const LONG room = (area.bottom - area.top) - frame - (Node(0).rect.bottom - height);
        wanted = std::max(skinHeight, std::min(wanted, room));
    }
    // delta may be negative, so an element that had grown shrinks back when its text gets shorter.
    const LONG delta = wanted - height;
    if (delta == 0)
        return;
    // The element, and each element holding it, grows; what lies below each of them moves.
    for (int at = index;;) {
        SkinNode& node = Node(at);
        const LONG oldBottom = node.rect.bottom;
        node.rect.bottom += delta;
        if (node.parent < 0)
            break;
        // Siblings starting at or below the old bottom move by delta; e.g. with delta 30, a
        // sibling at top 40 under an element whose bottom was 40 moves to top 70.
        for (const int sibling : Node(node.parent).children) {
            RECT& r = Node(sibling).rect;
            if (sibling != at && r.top >= oldBottom)
                r.top += delta, r.bottom += delta;
        }
        at = node.parent;
    }
    // The picture is released and made again, then the window and frames follow the new rects.
    ReleasePicture();
    CreatePicture();
    FitWindowToForm();
    MoveFrameWindows();
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void SkinForm::SetTooltip(int index, std::string text)
{
    Node(index).tooltip = std::move(text);
    // Emptying the text of the tooltip now on show hides it at once.
    if (index == m_tipNode && Node(index).tooltip.empty()) {
        m_tipNode = -1;
        HideTooltip();
    }
}

void SkinForm::Refresh(int index)
{
    if (!m_window)
        return;
    const RECT r = AbsoluteRect(index);
    // RDW_UPDATENOW paints before returning, so a change shows even inside a long handler.
    RedrawWindow(m_window, &r, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void SkinForm::SetPosition(int index, LONG position)
{
    SkinNode& node = Node(index);
    // e.g. a range of 0..100 turns 150 into 100.
    const LONG kept = std::clamp(position, node.minimum, node.maximum);
    if (kept == node.position)
        return;
    const RECT absolute = AbsoluteRect(index);
    const RECT before = ThumbRect(index, absolute);
    node.position = kept;
    const RECT after = ThumbRect(index, absolute);
    // A change too small to move the thumb is stored but not redrawn.
    if (before.left != after.left || before.top != after.top)
        Refresh(index);
}

// Searches depth first, later children first, so the deepest, last-listed visible element at the
// point wins. Non-root rects are moved by origin, the parent's absolute top-left; the root's rect
// is tested as is and adds nothing for its children, as in AbsoluteRect. With interactiveOnly a
// node that is not a button, check box or slider is passed over, and its parent may answer
// instead.
int SkinForm::HitFrom(int index, POINT point, POINT origin, bool interactiveOnly) const
{
    const SkinNode& node = Node(index);
    RECT r = node.rect;
    if (index != 0) {
        r.left += origin.x, r.right += origin.x, r.top += origin.y, r.bottom += origin.y;
    }
    // A hidden node hides its whole subtree from hit tests.
    if (!node.visible || !Inside(r, point))
        return -1;
    const POINT inner = index == 0 ? origin : POINT{r.left, r.top};
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
        const int hit = HitFrom(*child, point, inner, interactiveOnly);
        if (hit >= 0)
            return hit;
    }
    return !interactiveOnly || Interactive(node) ? index : -1;
}

int SkinForm::HitTest(POINT point, bool interactiveOnly) const { return HitFrom(0, point, POINT{0, 0}, interactiveOnly); }

void SkinForm::HideTooltip()
{
    if (m_tooltip && IsWindowVisible(m_tooltip))
        ShowWindow(m_tooltip, SW_HIDE);
}

void SkinForm::SetHot(int index)
{
    if (index == m_hot)
        return;
    // Both the old and the new hot element are redrawn, since each looks different when hovered.
    const int old = std::exchange(m_hot, index);
    if (old >= 0)
        Refresh(old);
    if (index >= 0)
        Refresh(index);
}

void SkinForm::OnMouseMove(POINT point)
{
    // While a press is held, a drag moves the slider and anything else only changes whether the
    // pressed element looks hot; no tooltip work happens.
    if (m_pressed >= 0) {
        if (m_dragging) {
            DragSlider(m_pressed, point);
            return;
        }
        // A pressed element looks pressed only while the pointer is over it.
        SetHot(HitTest(point, true) == m_pressed ? m_pressed : -1);
        return;
    }
    SetHot(HitTest(point, true));
    // The tooltip belongs to the deepest element under the pointer that has one.
    int tip = HitTest(point, false);
    // Walks up from the deepest node to the first with tooltip text, stopping at the root, which
    // counts only if it has text too.
    while (tip > 0 && Node(tip).tooltip.empty())
        tip = Node(tip).parent;
    if (tip >= 0 && Node(tip).tooltip.empty())
        tip = -1;
    if (tip != m_tipNode) {
        m_tipNode = tip;
        HideTooltip();
        // A new tooltip element restarts the delay; the old tooltip is hidden at once.
        if (tip >= 0)
            SetTimer(m_window, kTooltipTimer, kTooltipDelay, nullptr);
        else
            KillTimer(m_window, kTooltipTimer);
    }
    // Restarting it on each move keeps the leave check running while the pointer is inside.
    SetTimer(m_window, kLeaveTimer, kLeaveCheck, nullptr);
}

void SkinForm::OnButtonDown(POINT point)
{
    HideTooltip();
    KillTimer(m_window, kTooltipTimer);
    const int index = HitTest(point, true);
    // A press on no interactive element drags the whole window.
    if (index < 0) {
        MoveWindowFrom(point);
        return;
    }
    // A disabled element takes no press, and the window does not move either.
    if (!Node(index).enabled)
        return;
    m_pressed = index;
    m_hot = index;
    SetCapture(m_window);
    if (Node(index).spec->kind == ElementKind::Slider) {
        const RECT absolute = AbsoluteRect(index);
        const RECT thumb = ThumbRect(index, absolute);
        // A slider is horizontal when at least as wide as tall; the grab is where in the thumb the
        // press landed, kept so the thumb does not jump under the pointer.
        const bool horizontal = absolute.right - absolute.left >= absolute.bottom - absolute.top;
        m_dragging = true;
        if (Inside(thumb, point)) {
            m_dragGrab = horizontal ? point.x - thumb.left : point.y - thumb.top;
        } else {
            // A click on the track brings the thumb's middle there.
            m_dragGrab = horizontal ? (thumb.right - thumb.left) / 2 : (thumb.bottom - thumb.top) / 2;
            DragSlider(index, point);
        }
    }
    Refresh(index);
}

void SkinForm::MoveWindowFrom(POINT point)
{
    // A skinned window has no caption: its background is where it is taken to move it, as a
    // caption would be.
    const HWND top = GetAncestor(m_window, GA_ROOT);
    POINT screen = point;
    ClientToScreen(m_window, &screen);
    // Capture is released so the system's move loop, started by the caption-hit message to the
    // top-level window, can take the mouse.
    ReleaseCapture();
    SendMessageA(top, WM_NCLBUTTONDOWN, HTCAPTION,
                 MAKELPARAM(static_cast<unsigned>(screen.x), static_cast<unsigned>(screen.y)));
}

void SkinForm::OnButtonUp(POINT point)
{
    // Press and drag state are cleared first, so the capture change below finds no press to
    // cancel.
    const int index = std::exchange(m_pressed, -1);
    const bool wasDragging = std::exchange(m_dragging, false);
    if (GetCapture() == m_window)
        ReleaseCapture();
    if (index < 0)
        return;
    const bool over = HitTest(point, true) == index;
    m_hot = over ? index : -1;
    Refresh(index);
    // A release off the element cancels the click, and ending a slider drag fires no click, since
    // the drag already fired scroll events.
    if (!over || wasDragging)
        return;
    if (Node(index).spec->kind == ElementKind::CheckBox) {
        // 1 becomes 0 and any other value becomes 1.
        Node(index).value = Node(index).value == 1 ? 0 : 1;
        Refresh(index);
    }
    FireClick(index);
}

void SkinForm::DragSlider(int index, POINT point)
{
    SkinNode& node = Node(index);
    const RECT absolute = AbsoluteRect(index);
    const RECT thumb = ThumbRect(index, absolute);
    const bool horizontal = absolute.right - absolute.left >= absolute.bottom - absolute.top;
    // travel is how far the thumb's edge can move, and offset is the thumb edge the pointer
    // implies. E.g. a 200-wide track, a 20-wide thumb, grab 10 and a pointer 55 past the left edge
    // give offset 45 of 180, share 0.25 and position 25 on 0..100, or 75 if reversed.
    const int travel = horizontal ? (absolute.right - absolute.left) - (thumb.right - thumb.left)
                                  : (absolute.bottom - absolute.top) - (thumb.bottom - thumb.top);
    const int offset = horizontal ? point.x - absolute.left - m_dragGrab : point.y - absolute.top - m_dragGrab;
    // A thumb as long as the track has no travel and maps to the start.
    double share = travel > 0 ? std::clamp(static_cast<double>(offset) / travel, 0.0, 1.0) : 0.0;
    if (node.reversed)
        share = 1.0 - share;
    const LONG position = node.minimum + static_cast<LONG>(std::lround(share * (node.maximum - node.minimum)));
    // Only a real change redraws and fires a scroll event.
    if (position == node.position)
        return;
    node.position = position;
    Refresh(index);
    FireScroll(index);
}

void SkinForm::OnWheel(POINT screenPoint, int delta)
{
    POINT point = screenPoint;
    // Wheel coordinates are screen-based, unlike those of other mouse messages.
    ScreenToClient(m_window, &point);
    const int index = HitTest(point, true);
    if (index < 0 || Node(index).spec->kind != ElementKind::Slider || !Node(index).enabled)
        return;
    SkinNode& node = Node(index);
    const RECT r = AbsoluteRect(index);
    const bool horizontal = r.right - r.left >= r.bottom - r.top;
    // Turning the wheel away moves the thumb right or up, whichever end that is.
    const bool awayRaises = horizontal != node.reversed;
    // One notch moves a twentieth of the range, at least 1; e.g. 0..100 with delta 240 moves 2
    // notches of 5, 10 in all. A delta smaller than WHEEL_DELTA gives 0 notches and no change.
    const LONG step = std::max<LONG>(1, (node.maximum - node.minimum) / 20);
    const LONG notches = delta / WHEEL_DELTA;
    const LONG position =
        std::clamp<LONG>(node.position + (awayRaises ? 1 : -1) * notches * step, node.minimum, node.maximum);
    if (position == node.position)
        return;
    node.position = position;
    Refresh(index);
    FireScroll(index);
}

void SkinForm::OnTimer(UINT_PTR id)
{
    if (id == kTooltipTimer) {
        KillTimer(m_window, kTooltipTimer);
        // The delay has ended; no tooltip shows if its element went away, lost its text or a press
        // started meanwhile.
        if (m_tipNode < 0 || !Shown(m_tipNode) || Node(m_tipNode).tooltip.empty() || m_pressed >= 0)
            return;
        POINT cursor;
        GetCursorPos(&cursor);
        // The tooltip window that ShowSkinTooltip returns is kept for HideTooltip and Detach.
        m_tooltip = ShowSkinTooltip(m_tooltip, m_window, m_skin->menu, Node(m_tipNode).tooltip, cursor);
        return;
    }
    // kLeaveTimer: nothing says when the pointer leaves, so look.
    POINT cursor;
    GetCursorPos(&cursor);
    // A window minimised or hidden from under the pointer (its own minimise button) is left too,
    // though the pointer was last seen inside it; so is the form where another window of ours (the
    // preview over it, a menu that was open) lies under the pointer.
    const HWND top = GetAncestor(m_window, GA_ROOT);
    const bool onScreen = IsWindowVisible(top) && !IsIconic(top);
    const HWND under = WindowFromPoint(cursor);
    // A held press keeps the form as it is even with the pointer outside, since capture still
    // delivers its moves.
    if (m_pressed >= 0 || (onScreen && (under == m_window || IsChild(m_window, under))))
        return;
    // Once the pointer is gone, hover, tooltip and both timers are dropped until the next move
    // starts them again.
    KillTimer(m_window, kLeaveTimer);
    KillTimer(m_window, kTooltipTimer);
    m_tipNode = -1;
    HideTooltip();
    SetHot(-1);
}

void SkinForm::FireClick(int index)
{
    if (!m_events)
        return;
    // The event carries a new element object for the clicked node; this form's reference to it is
    // dropped once the target returns.
    IUnknown* element = NewSkinElement(shared_from_this(), index);
    m_events->FireClick(element);
    element->Release();
}

void SkinForm::FireScroll(int index)
{
    if (!m_events)
        return;
    IUnknown* element = NewSkinElement(shared_from_this(), index);
    m_events->FireScroll(element, Node(index).position);
    element->Release();
}

bool SkinForm::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    // The coordinates mean something only for mouse messages; WM_MOUSEWHEEL carries screen ones,
    // which OnWheel converts.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_ERASEBKGND:
        *result = 1;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_window, &paint);
        Paint(dc, paint.rcPaint, POINT{0, 0});
        EndPaint(m_window, &paint);
        return true;
    }
    case WM_MOUSEMOVE:
        OnMouseMove(point);
        return true;
    case WM_LBUTTONDOWN:
    // A double click counts as another press.
    case WM_LBUTTONDBLCLK:
        OnButtonDown(point);
        return true;
    case WM_LBUTTONUP:
        OnButtonUp(point);
        return true;
    case WM_MOUSEWHEEL:
        OnWheel(point, GET_WHEEL_DELTA_WPARAM(wParam));
        return true;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the press is dropped without a click. Returning
        // false lets the window's own procedure see the message too.
        if (reinterpret_cast<HWND>(lParam) != m_window && m_pressed >= 0) {
            const int index = std::exchange(m_pressed, -1);
            m_dragging = false;
            Refresh(index);
        }
        return false;
    case WM_TIMER:
        // Other timers belong to the window's own code and pass through.
        if (wParam != kTooltipTimer && wParam != kLeaveTimer)
            return false;
        OnTimer(wParam);
        return true;
    default:
        return false;
    }
}

} // namespace zv::skin
