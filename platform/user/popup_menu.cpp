/*
 * Implements TrackPopupMenuEx and TrackPopupMenu with a modal loop of its own that draws the menu
 * in "#32768" windows. MenuTracker keeps a stack of Level records: the root menu first, then one
 * cascaded submenu for each open level. Open reads a menu, measures and places it, and creates its
 * window. Run then pumps the thread's messages. Mouse input goes to OnMouse, and keys go to OnKey
 * and OnChar. These change the selection, open or close levels, or set m_done. The window
 * procedure finds the tracker in the window's extra slot and the Level in GWLP_USERDATA in order
 * to paint. Open must succeed before Run is called.
 */
#include "platform/user/popup_menu.h"

#include "platform/gdi/gdi_brushes.h"
#include "platform/gdi/gdi_shapes.h"
#include "platform/gdi/gdi_text.h"
#include "platform/user/control_look.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/menu_view.h"
#include "platform/user/paint.h"
#include "platform/user/system_classes.h"
#include "platform/user/system_metrics.h"
#include "platform/user/tray_menu.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace zv::user {
namespace {

// Registered by RegisterPopupMenuClass as a global class, so Open can create it with a null
// instance handle.
constexpr const char* kMenuClass = "#32768";
constexpr int kItemHeight = 24;
constexpr int kSeparatorHeight = 9;
constexpr int kEdge = 4;         // border and padding around the items
constexpr int kGutter = 28;      // the check mark's column
constexpr int kArrowColumn = 24; // the sub-menu arrow's column
constexpr int kAcceleratorGap = 24;
// Added to the WM_MENUSELECT flags of the item that has just been highlighted.
constexpr UINT MF_HILITE = 0x0080;

// One open menu window. items and itemRects match index for index, separators included. selected
// is -1 while nothing is highlighted.
struct Level {
    HMENU menu = nullptr;
    std::vector<MenuItemView> items;
    std::vector<RECT> itemRects; // client coordinates
    RECT screenRect{};
    HWND window = nullptr;
    int selected = -1;
};

// The label and the accelerator text after a tab.
std::pair<std::string, std::string> SplitText(const std::string& text)
{
    // Only the first tab splits the text. For example, "Open\tCtrl+O" gives "Open" and "Ctrl+O",
    // and "A\tB\tC" gives "A" and "B\tC".
    const auto tab = text.find('\t');
    if (tab == std::string::npos)
        return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

bool Choosable(const MenuItemView& item) { return !item.separator && !item.grayed && !item.disabled; }

// Returns the lower-cased character after the first single '&', or 0 if there is none. A "&&" pair
// is a literal ampersand and is skipped. For example, "Save && &As" gives 'a'. A '&' in the last
// position never counts, because the loop stops one character early.
char MnemonicOf(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        // Steps over the second '&' of a pair, so that it can't start a mnemonic.
        ++i;
    }
    return 0;
}

class MenuTracker {
public:
    MenuTracker(HWND owner, UINT flags) : m_owner(owner), m_flags(flags)
    {
        // Both fonts come from the system's menu font. The bold copy is only for the item marked
        // isDefault.
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        m_font = CreateFontIndirectA(&metrics.lfMenuFont);
        LOGFONTA bold = metrics.lfMenuFont;
        bold.lfWeight = FW_BOLD; // the default item
        m_boldFont = CreateFontIndirectA(&bold);
    }
    ~MenuTracker()
    {
        // The windows are destroyed before the fonts that their painting selects are deleted.
        CloseFrom(0);
        DeleteObject(m_font);
        DeleteObject(m_boldFont);
    }
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    bool Open(HMENU menu, POINT at, UINT align, const RECT* exclude);
    UINT Run();
    void Paint(HWND window, const Level& level);

private:
    bool Notifies() const { return !(m_flags & TPM_NONOTIFY); }
    SIZE Measure(Level& level);
    RECT Place(SIZE size, POINT at, UINT align, const RECT* exclude, bool submenu) const;
    void CloseFrom(std::size_t index);
    void Select(std::size_t levelIndex, int item);
    void OpenSubmenu(std::size_t levelIndex);
    void Choose(const MenuItemView& item);
    void OnMouse(const MSG& msg);
    void OnKey(WPARAM key);
    void OnChar(WPARAM ch);
    void Step(int direction);
    bool Hit(POINT screen, std::size_t& levelIndex, int& item) const;

    HWND m_owner;
    UINT m_flags;
    HFONT m_font = nullptr;
    HFONT m_boldFont = nullptr;
    // The front entry is the root. Each later entry is the submenu of the previous level's
    // selected item. Levels are held by pointer because each window keeps the raw Level address in
    // GWLP_USERDATA, and a vector of values would move them.
    std::vector<std::unique_ptr<Level>> m_levels;
    // The cursor position when Run starts. m_moved is set once the pointer reports any other
    // position.
    POINT m_start{};
    bool m_moved = false;
    bool m_pressed = false;
    bool m_done = false;
    // The id of the chosen item. It stays 0 if the loop ends without a choice.
    UINT m_chosen = 0;
};

// Width is edge + gutter + widest label + (gap + widest accelerator, if any accelerator exists) +
// arrow column + edge. With a widest label of 60 and no accelerators this is 4+28+60+24+4 = 120.
// Rows stack from y = 4: 24 for an item and 9 for a separator. For item, separator, item, the rows
// end at 61 and the height is 65.
SIZE MenuTracker::Measure(Level& level)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    int labelWidth = 0;
    int acceleratorWidth = 0;
    for (const MenuItemView& item : level.items) {
        if (item.separator)
            continue;
        const auto [label, accelerator] = SplitText(item.text);
        SelectObject(hdc, item.isDefault ? m_boldFont : m_font);
        RECT box{0, 0, 0, 0};
        // Labels are measured with prefix processing, as they are drawn. Accelerators use
        // DT_NOPREFIX, so any '&' in them is measured as a visible character.
        DrawTextExA(hdc, label.c_str(), -1, &box, DT_CALCRECT | DT_SINGLELINE, nullptr);
        labelWidth = std::max<int>(labelWidth, box.right);
        if (!accelerator.empty()) {
            box = RECT{0, 0, 0, 0};
            DrawTextExA(hdc, accelerator.c_str(), -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX, nullptr);
            acceleratorWidth = std::max<int>(acceleratorWidth, box.right);
        }
    }
    DeleteDC(hdc);
    const int width =
        kEdge + kGutter + labelWidth + (acceleratorWidth ? kAcceleratorGap + acceleratorWidth : 0) + kArrowColumn + kEdge;
    int y = kEdge;
    // One rect is rebuilt per item, separators included, so that Hit and Paint can index itemRects
    // by item index.
    level.itemRects.clear();
    for (const MenuItemView& item : level.items) {
        const int height = item.separator ? kSeparatorHeight : kItemHeight;
        level.itemRects.push_back(RECT{kEdge, y, width - kEdge, y + height});
        y += height;
    }
    return SIZE{width, y + kEdge};
}

// Applies the alignment flags, then keeps the menu on the desktop window's rectangle. For example,
// on a screen 1024 wide, a left-aligned menu 120 wide at x 950 would end at 1070. A root menu
// moves to 904. A submenu whose parent item starts at x 800 flips to its left side, at 680.
RECT MenuTracker::Place(SIZE size, POINT at, UINT align, const RECT* exclude, bool submenu) const
{
    RECT screen{};
    GetWindowRect(GetDesktopWindow(), &screen);
    int x = at.x;
    int y = at.y;
    if (align & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (align & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (align & TPM_BOTTOMALIGN)
        y -= size.cy;
    else if (align & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    if (x + size.cx > screen.right)
        x = submenu && exclude ? exclude->left - size.cx : screen.right - size.cx;
    // A root menu that overflows the bottom opens upward from the point if it fits above it.
    // Otherwise, and for every submenu, it is pinned to the bottom edge.
    if (y + size.cy > screen.bottom)
        y = !submenu && at.y - size.cy >= screen.top ? at.y - size.cy : screen.bottom - size.cy;
    // The clamps to left and top come last, so they win when the menu is larger than the screen.
    x = std::max<int>(x, screen.left);
    y = std::max<int>(y, screen.top);
    return RECT{x, y, x + size.cx, y + size.cy};
}

bool MenuTracker::Open(HMENU menu, POINT at, UINT align, const RECT* exclude)
{
    // Sent before ReadMenu, so changes the owner makes to the menu in response are what gets
    // shown. The low word is the parent's selected index, or 0 for the root.
    if (Notifies())
        SendMessageA(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(m_levels.empty() ? 0 : static_cast<unsigned>(m_levels.back()->selected), FALSE));
    auto view = ReadMenu(menu);
    // On failure nothing is pushed, so the stack and the capture stay as they were.
    if (!view)
        return false;
    auto level = std::make_unique<Level>();
    level->menu = menu;
    level->items = std::move(view->items);
    const SIZE size = Measure(*level);
    level->screenRect = Place(size, at, align, exclude, !m_levels.empty());
    const RECT& r = level->screenRect;
    // WS_EX_NOACTIVATE, together with SW_SHOWNOACTIVATE below, keeps the owner active. this
    // reaches WM_NCCREATE as the create parameter.
    level->window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuClass, "", WS_POPUP,
                                    r.left, r.top, r.right - r.left, r.bottom - r.top, m_owner, nullptr, nullptr, this);
    if (!level->window)
        return false;
    SetWindowLongPtrA(level->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(level.get()));
    // The menu holds the mouse before it can be seen, so no click on it can reach another window.
    if (m_levels.empty())
        SetCapture(level->window);
    // The level is pushed before it is shown, so a paint that arrives during UpdateWindow already
    // has a live Level.
    m_levels.push_back(std::move(level));
    ShowWindow(m_levels.back()->window, SW_SHOWNOACTIVATE);
    UpdateWindow(m_levels.back()->window);
    return true;
}

void MenuTracker::CloseFrom(std::size_t index)
{
    // Destroys from the back, so submenus go before their parents. An index of 0 closes every
    // level.
    while (m_levels.size() > index) {
        DestroyWindow(m_levels.back()->window);
        m_levels.pop_back();
    }
}

void MenuTracker::Select(std::size_t levelIndex, int item)
{
    Level& level = *m_levels[levelIndex];
    // Reselecting the same item sends no second WM_MENUSELECT.
    if (level.selected == item)
        return;
    level.selected = item;
    // The whole window is invalidated, so the old highlight is redrawn together with the new one.
    InvalidateRect(level.window, nullptr, FALSE);
    if (item < 0 || !Notifies())
        return;
    const MenuItemView& view = level.items[static_cast<std::size_t>(item)];
    UINT flags = MF_HILITE | (view.grayed ? MF_GRAYED : 0) | (view.disabled ? MF_DISABLED : 0) |
                 (view.checked ? MF_CHECKED : 0) | (view.submenu ? MF_POPUP : 0) | (view.separator ? MF_SEPARATOR : 0);
    // A submenu item is reported by its position and a command by its id, with the menu handle in
    // lParam.
    SendMessageA(m_owner, WM_MENUSELECT, MAKEWPARAM(view.submenu ? static_cast<unsigned>(item) : view.id, flags),
                 reinterpret_cast<LPARAM>(level.menu));
}

// Opens the submenu of a level's selected item. It does nothing for no selection, a plain command,
// or a grayed or disabled item. It also does nothing when that submenu is already the next level,
// so repeated mouse moves over the item don't reopen it.
void MenuTracker::OpenSubmenu(std::size_t levelIndex)
{
    Level& level = *m_levels[levelIndex];
    if (level.selected < 0)
        return;
    const MenuItemView& item = level.items[static_cast<std::size_t>(level.selected)];
    if (!item.submenu || item.grayed || item.disabled)
        return;
    if (m_levels.size() > levelIndex + 1 && m_levels[levelIndex + 1]->menu == item.submenu)
        return;
    CloseFrom(levelIndex + 1);
    RECT itemRect = level.itemRects[static_cast<std::size_t>(level.selected)];
    // The item rect is widened to the whole menu width in screen coordinates. It is the exclude
    // rect the submenu flips around.
    itemRect = RECT{level.screenRect.left, level.screenRect.top + itemRect.top, level.screenRect.right,
                    level.screenRect.top + itemRect.bottom};
    // The submenu overlaps the parent by 2 pixels, and starts kEdge higher so that its first row
    // lines up with the item. For example, with the parent at left 100, right 220, top 50 and the
    // item rows 28–52, the submenu is placed at (218, 74) and its first item starts at 78.
    Open(item.submenu, POINT{itemRect.right - 2, itemRect.top - kEdge}, TPM_LEFTALIGN | TPM_TOPALIGN, &itemRect);
}

void MenuTracker::Choose(const MenuItemView& item)
{
    // Submenu items and items that can't be chosen leave the loop running.
    if (!Choosable(item) || item.submenu)
        return;
    m_chosen = item.id;
    m_done = true;
}

// Searches from the deepest level down, because a submenu may overlap its parent. A point over
// padding or a separator still reports its level, with item -1. The window has no frame, so its
// client origin is the top-left corner of screenRect.
bool MenuTracker::Hit(POINT screen, std::size_t& levelIndex, int& item) const
{
    for (std::size_t i = m_levels.size(); i-- > 0;) {
        const Level& level = *m_levels[i];
        const RECT& r = level.screenRect;
        if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom)
            continue;
        levelIndex = i;
        item = -1;
        const int y = screen.y - r.top;
        for (std::size_t k = 0; k < level.itemRects.size(); ++k) {
            if (y >= level.itemRects[k].top && y < level.itemRects[k].bottom && !level.items[k].separator)
                item = static_cast<int>(k);
        }
        return true;
    }
    return false;
}

void MenuTracker::OnMouse(const MSG& msg)
{
    // With the root holding capture, coordinates arrive relative to msg.hwnd and are made screen
    // coordinates before Hit compares them.
    POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ClientToScreen(msg.hwnd, &screen);
    std::size_t levelIndex = 0;
    int item = -1;
    const bool inside = Hit(screen, levelIndex, item);
    switch (msg.message) {
    case WM_MOUSEMOVE:
        if (screen.x != m_start.x || screen.y != m_start.y)
            m_moved = true;
        if (inside && item >= 0) {
            // Moving onto a different item of a parent level first closes the levels below it,
            // even when the new item is a plain command.
            if (m_levels.size() > levelIndex + 1 && m_levels[levelIndex]->selected != item)
                CloseFrom(levelIndex + 1);
            Select(levelIndex, item);
            OpenSubmenu(levelIndex);
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!inside) {
            m_done = true; // a press outside dismisses the menu
            return;
        }
        m_pressed = true;
        if (item >= 0) {
            Select(levelIndex, item);
            OpenSubmenu(levelIndex);
        }
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        // The right-button release counts only with TPM_RIGHTBUTTON. A middle-button release is
        // ignored.
        const bool buttonAllowed = msg.message == WM_LBUTTONUP || (m_flags & TPM_RIGHTBUTTON);
        // The release of the press that opened the menu chooses nothing unless the pointer moved.
        if (buttonAllowed && inside && item >= 0 && (m_pressed || m_moved))
            Choose(m_levels[levelIndex]->items[static_cast<std::size_t>(item)]);
        return;
    }
    default:
        return;
    }
}

// Moves the highlight in the deepest level, wrapping and skipping separators. Grayed items can
// still be highlighted. Adding count keeps the modulo non-negative. With 4 items, 3 + 1 goes to 0,
// and 0 - 1 goes to 3. With nothing selected, down starts at 0 and up at the last item. The loop
// runs at most count times, so a level with no items or only separators selects nothing.
void MenuTracker::Step(int direction)
{
    Level& level = *m_levels.back();
    const int count = static_cast<int>(level.items.size());
    int at = level.selected;
    for (int i = 0; i < count; ++i) {
        at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
        if (!level.items[static_cast<std::size_t>(at)].separator) {
            Select(m_levels.size() - 1, at);
            return;
        }
    }
}

void MenuTracker::OnKey(WPARAM key)
{
    // Keys never close the root level, so the stack is not empty here.
    const std::size_t last = m_levels.size() - 1;
    Level& level = *m_levels[last];
    switch (key) {
    case VK_DOWN:
        Step(1);
        return;
    case VK_UP:
        Step(-1);
        return;
    case VK_RIGHT:
        // When the submenu opens, its first selectable row is highlighted.
        OpenSubmenu(last);
        if (m_levels.size() > last + 1)
            Step(1);
        return;
    case VK_LEFT:
        if (last > 0)
            CloseFrom(last);
        return;
    case VK_ESCAPE:
        if (last > 0)
            CloseFrom(last);
        else
            m_done = true;
        return;
    case VK_MENU:
        m_done = true;
        return;
    case VK_RETURN:
        if (level.selected < 0)
            return;
        if (level.items[static_cast<std::size_t>(level.selected)].submenu) {
            OpenSubmenu(last);
            if (m_levels.size() > last + 1)
                Step(1);
        } else {
            Choose(level.items[static_cast<std::size_t>(level.selected)]);
        }
        return;
    default:
        return;
    }
}

void MenuTracker::OnChar(WPARAM ch)
{
    // Only the low byte is lower-cased and compared with each item's mnemonic.
    const char wanted = static_cast<char>(std::tolower(static_cast<int>(ch & 0xFF)));
    const std::size_t last = m_levels.size() - 1;
    Level& level = *m_levels[last];
    for (std::size_t i = 0; i < level.items.size(); ++i) {
        if (level.items[i].separator || MnemonicOf(level.items[i].text) != wanted)
            continue;
        Select(last, static_cast<int>(i));
        // The matched item acts as if Return were pressed: a submenu opens, and a choosable
        // command ends the loop.
        OnKey(VK_RETURN);
        return;
    }
}

UINT MenuTracker::Run()
{
    // Recorded so that releasing the button that opened the menu, without moving, chooses nothing.
    GetCursorPos(&m_start);
    HWND root = m_levels.front()->window;
    while (!m_done) {
        // The owner went away or something took the mouse: dismissed. The window procedure
        // wakes the loop when the capture goes, so this is seen even with an empty queue.
        if (!IsWindow(m_owner) || GetCapture() != root)
            break;
        MSG msg{};
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT is re-posted with its exit code, so the caller's own loop still ends.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            // Mouse messages are never dispatched, so no application window sees clicks while the
            // menu is open.
            OnMouse(msg);
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            OnKey(msg.wParam);
            // TranslateMessage runs after OnKey, and the WM_CHAR it produces reaches OnChar on a
            // later turn.
            TranslateMessage(&msg);
        } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            OnChar(msg.wParam);
        } else if (msg.message != WM_KEYUP && msg.message != WM_SYSKEYUP) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // The windows themselves are destroyed later, by the destructor.
    if (GetCapture() == root)
        ReleaseCapture();
    return m_chosen;
}

void PaintCheck(HDC hdc, const RECT& item, COLORREF colour)
{
    // The mark is centred in the gutter. Points are offsets from that centre, drawn with a 2-pixel
    // pen that is deleted once the old pen is restored.
    const int cx = item.left + kGutter / 2;
    const int cy = (item.top + item.bottom) / 2;
    const POINT mark[3] = {{cx - 5, cy}, {cx - 2, cy + 3}, {cx + 4, cy - 4}};
    HPEN pen = CreatePen(PS_SOLID, 2, colour);
    HGDIOBJ old = SelectObject(hdc, pen);
    Polyline(hdc, mark, 3);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void PaintArrow(HDC hdc, const RECT& item, COLORREF colour)
{
    const int cx = item.right - kArrowColumn / 2;
    const int cy = (item.top + item.bottom) / 2;
    // A small right-pointing triangle, centred in the arrow column.
    const POINT arrow[3] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    Polygon(hdc, arrow, 3);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// The colour an item's text, check mark and arrow are drawn in.
COLORREF ItemColour(const MenuItemView& item, bool selected)
{
    // Gray wins over the highlight. An item that is only disabled uses the normal colours.
    if (item.grayed)
        return GetSysColor(COLOR_GRAYTEXT);
    return GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
}

void MenuTracker::Paint(HWND window, const Level& level)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    look::Fill(hdc, client, GetSysColor(COLOR_MENU));
    look::Outline(hdc, client, GetSysColor(COLOR_BTNSHADOW));
    for (std::size_t i = 0; i < level.items.size(); ++i) {
        const MenuItemView& item = level.items[i];
        const RECT& r = level.itemRects[i];
        if (item.separator) {
            const int y = (r.top + r.bottom) / 2;
            // Separator lines start past the gutter, level with the item text.
            look::Line(hdc, r.left + kGutter, y, r.right - 4, y, GetSysColor(COLOR_BTNSHADOW));
            continue;
        }
        const bool selected = static_cast<int>(i) == level.selected;
        if (selected)
            look::Fill(hdc, r, GetSysColor(COLOR_MENUHILIGHT));
        const COLORREF colour = ItemColour(item, selected);
        if (item.checked)
            PaintCheck(hdc, r, colour);
        const auto [label, accelerator] = SplitText(item.text);
        // Label and accelerator share this rect, left- and right-aligned, between the gutter and
        // the arrow column.
        RECT text{r.left + kGutter, r.top, r.right - kArrowColumn, r.bottom};
        look::Text(hdc, item.isDefault ? m_boldFont : m_font, label.c_str(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
                   colour);
        if (!accelerator.empty())
            look::Text(hdc, m_font, accelerator.c_str(), text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                       colour);
        if (item.submenu)
            PaintArrow(hdc, r, colour);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK PopupMenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Stores the tracker in extra slot 0, the one pointer-sized slot that the class reserves.
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_PAINT: {
        auto* tracker = reinterpret_cast<MenuTracker*>(GetWindowLongPtrA(window, 0));
        auto* level = reinterpret_cast<const Level*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // Until both pointers are set, painting falls through to DefWindowProcA.
        if (tracker && level) {
            tracker->Paint(window, *level);
            return 0;
        }
        break;
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so the background erase is skipped.
        return 1;
    case WM_CAPTURECHANGED:
        // To the thread, not the window, which may be on its way out: the loop sees the loss
        // on its next turn.
        PostMessageA(nullptr, WM_NULL, 0, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

bool RegisterPopupMenuClass()
{
    WNDCLASSA menuClass{};
    // CS_GLOBALCLASS lets Open create the class by name with a null instance handle. The class has
    // no background brush.
    menuClass.style = CS_GLOBALCLASS;
    menuClass.lpfnWndProc = PopupMenuProcedure;
    menuClass.cbWndExtra = sizeof(void*);
    menuClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    menuClass.lpszClassName = kMenuClass;
    return RegisterClassA(&menuClass) != 0;
}

} // namespace zv::user

// Validates both handles, then lets the tray code take the menu. Otherwise it brackets the loop
// with WM_ENTERMENULOOP and WM_EXITMENULOOP unless TPM_NONOTIFY is set. With TPM_RETURNCMD the
// chosen id is returned, and 0 means no choice. Otherwise the id is posted as WM_COMMAND and TRUE
// is returned.
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, LPTPMPARAMS lptpm)
{
    if (!IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A desktop drawing the tray icon's menu itself reads it here instead.
    if (zv::user::TakeMenuForTray(hMenu, hWnd))
        return (uFlags & TPM_RETURNCMD) ? FALSE : TRUE;
    zv::user::EnsureSystemClasses();
    const bool notify = !(uFlags & TPM_NONOTIFY);
    if (notify)
        SendMessageA(hWnd, WM_ENTERMENULOOP, TRUE, 0);
    UINT chosen = 0;
    {
        // The inner scope destroys every menu window and font before the closing notifications are
        // sent.
        zv::user::MenuTracker tracker(hWnd, uFlags);
        // rcExclude is read only when cbSize covers a whole TPMPARAMS.
        const RECT* exclude = lptpm && lptpm->cbSize >= sizeof(TPMPARAMS) ? &lptpm->rcExclude : nullptr;
        if (!tracker.Open(hMenu, POINT{x, y}, uFlags, exclude)) {
            if (notify)
                SendMessageA(hWnd, WM_EXITMENULOOP, TRUE, 0);
            return FALSE;
        }
        chosen = tracker.Run();
    }
    if (notify) {
        // A flags word of 0xFFFF with a null menu tells the owner that the menu has closed.
        SendMessageA(hWnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageA(hWnd, WM_EXITMENULOOP, TRUE, 0);
    }
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen)
        PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int /*nReserved*/, HWND hWnd, const RECT* /*prcRect*/)
{
    // nReserved and prcRect are not used.
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}
