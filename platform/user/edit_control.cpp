// The edit control. Positions are byte offsets into the text, as the "A" messages count them; the
// caret never stops inside a UTF-8 sequence or between the "\r\n" that ends a line.
#include "platform/user/edit_control.h"

#include "platform/gdi/gdi.h"
#include "platform/user/control_look.h"
#include "platform/user/control_support.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/text_out.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zv::user {
namespace {

// Used on the left and right only; the top offset is set separately in TextArea.
constexpr int kMargin = 3;               // between the client edge and the text
// Also the limit a new control starts with.
constexpr size_t kDefaultLimit = 0x7FFFFFFE; // what EM_LIMITTEXT(0) restores

// One per window: created in WM_NCCREATE, stored in window slot 0 and deleted in WM_NCDESTROY.
// Select keeps anchor and caret on stops within the text. Either of the two may be the smaller, so
// callers take min/max to get the selected range.
struct EditState {
    std::string text;
    size_t anchor = 0; // the end of the selection that stays put
    size_t caret = 0;  // the end that moves; the caret is drawn here
    // Byte cap checked only by ReplaceSelection; WM_SETTEXT and the creation text are not cut to
    // it.
    size_t limit = kDefaultLimit;
    // Not owned: it is never deleted here. When null, TextContext falls back to DEFAULT_GUI_FONT.
    HFONT font = nullptr;
    // 0 shows the text as it is. ES_PASSWORD at creation sets '*'; EM_SETPASSWORDCHAR changes it.
    char passwordChar = 0;
    bool focused = false;
    bool selecting = false; // the left button drags the selection
    // Set by every real change in ReplaceSelection; cleared by WM_SETTEXT; EM_SETMODIFY sets it
    // either way.
    bool modified = false;
    int scrollX = 0;       // pixels of text scrolled out at the left
    size_t firstLine = 0;  // the top line shown (several lines)
};

// Null before WM_NCCREATE and after WM_NCDESTROY; EditProc checks for that before anything else.
EditState* StateOf(HWND hwnd) { return ControlState<EditState>(hwnd); }

// UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9), for example, A9 is one and C3
// is not.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One stop forward: past a whole "\r\n", or past a lead byte and its continuation bytes. For
// "a\r\nb", position 1 gives 3 and 0 gives 1. At or past the end it stays at the size.
size_t NextStop(const std::string& text, size_t at)
{
    if (at >= text.size())
        return text.size();
    if (text.compare(at, 2, "\r\n") == 0)
        return at + 2;
    ++at;
    while (at < text.size() && IsContinuation(text[at]))
        ++at;
    return at;
}

// The mirror of NextStop. For "a\r\nb", 3 gives 1; for "é" (two bytes), 2 gives 0. A lone '\r' or
// '\n' is stepped over as a single byte.
size_t PreviousStop(const std::string& text, size_t at)
{
    if (at == 0)
        return 0;
    if (at >= 2 && text.compare(at - 2, 2, "\r\n") == 0)
        return at - 2;
    --at;
    while (at > 0 && IsContinuation(text[at]))
        --at;
    return at;
}

// A position never inside a character or a line break.
size_t ClampToStop(const std::string& text, size_t at)
{
    at = std::min(at, text.size());
    // Steps back off continuation bytes and off the '\n' of a "\r\n". For "a\r\nb", 2 becomes 1
    // and 9 becomes 4. The end of the text is always a stop.
    while (at > 0 && at < text.size() && (IsContinuation(text[at]) || (text[at] == '\n' && text[at - 1] == '\r')))
        --at;
    return at;
}

// Where each line starts; the line runs to the next "\r\n" (or the end).
std::vector<size_t> LineStarts(const std::string& text)
{
    // Always at least one entry, so empty text counts as one line. For "ab\r\ncd" the result is
    // {0, 4}. A trailing "\r\n" adds an empty last line.
    std::vector<size_t> starts{0};
    for (size_t found = text.find("\r\n"); found != std::string::npos; found = text.find("\r\n", found + 2))
        starts.push_back(found + 2);
    return starts;
}

size_t LineOf(const std::vector<size_t>& starts, size_t at)
{
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
}

size_t LineEnd(const std::string& text, const std::vector<size_t>& starts, size_t line)
{
    return line + 1 < starts.size() ? starts[line + 1] - 2 : text.size();
}

void Notify(HWND hwnd, WORD code)
{
    // Sent, not posted, so the parent's handler runs before this returns. The low word carries the
    // control id and the high word the code.
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

// Measures and draws in the control's font.
class TextContext {
public:
    explicit TextContext(HWND hwnd, HDC hdc = nullptr)
        : m_hwnd(hwnd), m_hdc(hdc ? hdc : GetDC(hwnd)), m_owned(!hdc)
    {
        const EditState* state = StateOf(hwnd);
        m_oldFont = SelectObject(m_hdc, state->font ? state->font : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICA metrics{};
        GetTextMetricsA(m_hdc, &metrics);
        // At least 1, because PositionAt and ScrollToCaret divide by it.
        m_lineHeight = std::max<int>(1, metrics.tmHeight);
    }
    ~TextContext()
    {
        SelectObject(m_hdc, m_oldFont);
        if (m_owned)
            ReleaseDC(m_hwnd, m_hdc);
    }
    // A copy would restore the font and release the DC a second time.
    TextContext(const TextContext&) = delete;
    TextContext& operator=(const TextContext&) = delete;

    HDC Dc() const { return m_hdc; }
    int LineHeight() const { return m_lineHeight; }
    int Width(const std::string& text) const
    {
        SIZE size{};
        // The bytes go to the ANSI call unchanged, so the width is measured on exactly what Shown
        // produces.
        GetTextExtentPoint32A(m_hdc, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    HWND m_hwnd;
    HDC m_hdc;
    bool m_owned;
    HGDIOBJ m_oldFont;
    int m_lineHeight = 1;
};

// What the user sees of text[from, to): itself, or the password character once per character.
std::string Shown(HWND hwnd, const std::string& text, size_t from, size_t to)
{
    const EditState* state = StateOf(hwnd);
    // With masking, one password character stands for each stop, so "é1" becomes "**" and a "\r\n"
    // counts as one. PositionAt, CaretPoint and Paint all measure through this, so their widths
    // agree.
    if (!state->passwordChar)
        return text.substr(from, to - from);
    std::string masked;
    for (size_t at = from; at < to; at = NextStop(text, at))
        masked += state->passwordChar;
    return masked;
}

// Where text goes: inside the margins; one line sits in the middle of the height.
RECT TextArea(HWND hwnd, const TextContext& context)
{
    RECT area;
    GetClientRect(hwnd, &area);
    area.left += kMargin;
    area.right = std::max(area.left, area.right - kMargin);
    // Multiline text starts one pixel down. A single line is centred vertically: a client height
    // of 23 and a line height of 13 move the top down by 5. The bottom is left unchanged.
    if (StyleOf(hwnd) & ES_MULTILINE)
        area.top += 1;
    else
        area.top += std::max<LONG>(0, (area.bottom - area.top - context.LineHeight()) / 2);
    return area;
}

// Where line `line` starts horizontally on the client area (alignment and scrolling).
int LineOrigin(HWND hwnd, const TextContext& context, const std::vector<size_t>& starts, size_t line)
{
    const EditState* state = StateOf(hwnd);
    const RECT area = TextArea(hwnd, context);
    const DWORD style = StyleOf(hwnd);
    // The width of the whole line, needed only to align it.
    const int width = context.Width(Shown(hwnd, state->text, starts[line], LineEnd(state->text, starts, line)));
    int x = area.left;
    if (style & ES_CENTER)
        x += std::max(0, (static_cast<int>(area.right - area.left) - width) / 2);
    else if (style & ES_RIGHT)
        x += std::max(0, static_cast<int>(area.right - area.left) - width);
    return x - state->scrollX;
}

// The top-left of the caret's cell in client coordinates: the line origin plus the width of the
// shown text before `at`. Lines above firstLine give a y above the text area.
POINT CaretPoint(HWND hwnd, const TextContext& context, size_t at)
{
    const EditState* state = StateOf(hwnd);
    const std::vector<size_t> starts = LineStarts(state->text);
    const size_t line = LineOf(starts, at);
    const RECT area = TextArea(hwnd, context);
    const int y = area.top + (static_cast<int>(line) - static_cast<int>(state->firstLine)) * context.LineHeight();
    return {LineOrigin(hwnd, context, starts, line) + context.Width(Shown(hwnd, state->text, starts[line], at)), y};
}

// Scrolls so that the caret shows.
void ScrollToCaret(HWND hwnd)
{
    EditState* state = StateOf(hwnd);
    TextContext context(hwnd);
    const RECT area = TextArea(hwnd, context);
    const std::vector<size_t> starts = LineStarts(state->text);
    const size_t line = LineOf(starts, state->caret);
    // Whole lines that fit, never fewer than 1: a height of 40 with a line height of 13 gives 3.
    const size_t visibleLines =
        std::max<size_t>(1, static_cast<size_t>(std::max<LONG>(0, area.bottom - area.top)) / static_cast<size_t>(context.LineHeight()));
    if (line < state->firstLine)
        state->firstLine = line;
    else if (line >= state->firstLine + visibleLines)
        state->firstLine = line - visibleLines + 1;
    // caretX is in unscrolled coordinates, so the tests below subtract the current scrollX.
    const int caretX = CaretPoint(hwnd, context, state->caret).x + state->scrollX;
    const int width = static_cast<int>(area.right - area.left);
    // Overshoots by a third of the width so that typing does not scroll on every character. With
    // area 3..93 (width 90), scrollX 0 and caretX 100, scrollX becomes 100-93+1+30 = 38. From
    // there a caretX of 20 falls left of the area and gives max(0, 20-3-30) = 0.
    if (caretX - state->scrollX < area.left)
        state->scrollX = std::max(0, static_cast<int>(caretX - area.left - width / 3));
    else if (caretX - state->scrollX >= area.right)
        state->scrollX = caretX - area.right + 1 + width / 3;
    // Repaints even when nothing scrolled. Every selection and text change goes through here, and
    // this is where their redraw comes from.
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The text position nearest to a client point.
size_t PositionAt(HWND hwnd, POINT point)
{
    const EditState* state = StateOf(hwnd);
    TextContext context(hwnd);
    const RECT area = TextArea(hwnd, context);
    const std::vector<size_t> starts = LineStarts(state->text);
    // Points above the area map to row 0. Rows past the last line are clamped to it by the next
    // line.
    const int row = point.y < area.top ? 0 : static_cast<int>((point.y - area.top) / context.LineHeight());
    const size_t line = std::min(starts.size() - 1, state->firstLine + static_cast<size_t>(row));
    const size_t end = LineEnd(state->text, starts, line);
    const int origin = LineOrigin(hwnd, context, starts, line);
    // Starts at the line start and tries every stop up to the line end, keeping the nearest. Ties
    // keep the earlier stop. Example: origin 10, "a" 7 wide, "ab" 14 wide, click at x 20: the
    // distances are 10, 3 and 4, so position 1 is chosen.
    size_t best = starts[line];
    int bestDistance = std::abs(static_cast<int>(point.x) - origin);
    for (size_t at = NextStop(state->text, starts[line]); at <= end; at = NextStop(state->text, at)) {
        const int distance = std::abs(static_cast<int>(point.x) - origin -
                                      context.Width(Shown(hwnd, state->text, starts[line], at)));
        if (distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
        // Needed on the last line: its end is the text's size, where NextStop returns the same
        // value forever. On other lines, NextStop from the end jumps past the "\r\n" and the loop
        // condition stops.
        if (at == end)
            break;
    }
    return best;
}

// Offsets past the end clamp to the size, and offsets inside a character or a "\r\n" clamp back to
// a stop. No notification is sent; the repaint comes from ScrollToCaret.
void Select(HWND hwnd, size_t anchor, size_t caret)
{
    EditState* state = StateOf(hwnd);
    state->anchor = ClampToStop(state->text, anchor);
    state->caret = ClampToStop(state->text, caret);
    ScrollToCaret(hwnd);
}

// Moves the caret, dragging the selection along while Shift is down.
void MoveCaret(HWND hwnd, size_t to)
{
    EditState* state = StateOf(hwnd);
    // Without Shift the selection collapses at `to`; with Shift the anchor is kept. Shift is read
    // with GetKeyState, as of the message being handled.
    Select(hwnd, GetKeyState(VK_SHIFT) < 0 ? state->anchor : to, to);
}

// Replaces the selection by what fits of `insert` under the limit; whether all of it fitted.
bool ReplaceSelection(HWND hwnd, std::string insert, bool notify)
{
    EditState* state = StateOf(hwnd);
    const size_t from = std::min(state->anchor, state->caret);
    const size_t to = std::max(state->anchor, state->caret);
    // Room is the limit minus what stays after the selection is removed. The min keeps the
    // subtraction from wrapping when the text is already over the limit, which gives room 0.
    // Example: limit 10, text 8, selection 3 gives 10 - 5 = 5.
    const size_t room = state->limit - std::min(state->limit, state->text.size() - (to - from));
    const bool fits = insert.size() <= room;
    // Cut at a stop, so no partial UTF-8 sequence and no half of a "\r\n" is inserted. With room
    // 1, "\r\n" is cut to nothing.
    if (!fits)
        insert.resize(ClampToStop(insert, room));
    // An empty insert into an empty selection changes nothing: no modified flag, no scrolling, no
    // notifications. Deleting a non-empty selection still goes on.
    if (from == to && insert.empty())
        return fits;
    state->text.replace(from, to - from, insert);
    // The selection collapses after the inserted text.
    state->anchor = state->caret = from + insert.size();
    state->modified = true;
    ScrollToCaret(hwnd);
    // EN_UPDATE, then EN_CHANGE, both after the state is final. The drawing itself happens later,
    // on WM_PAINT.
    if (notify) {
        Notify(hwnd, EN_UPDATE);
        Notify(hwnd, EN_CHANGE);
    }
    return fits;
}

void TypeCharacter(HWND hwnd, char c)
{
    const DWORD style = StyleOf(hwnd);
    if (style & ES_READONLY)
        return;
    // A non-digit is dropped silently, with no EN_MAXTEXT or other notification.
    if ((style & ES_NUMBER) && (c < '0' || c > '9'))
        return;
    // The case mapping uses the C library's current locale, one byte at a time.
    if (style & ES_UPPERCASE)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (style & ES_LOWERCASE)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only one byte is inserted, so not fitting means nothing was inserted at all.
    if (!ReplaceSelection(hwnd, std::string(1, c), true))
        Notify(hwnd, EN_MAXTEXT);
}

// Handles WM_CHAR codes. Other keys (arrows, Delete) arrive through OnKeyDown instead.
void OnChar(HWND hwnd, WPARAM code)
{
    EditState* state = StateOf(hwnd);
    const DWORD style = StyleOf(hwnd);
    switch (code) {
    case 0x01: // Ctrl+A
        Select(hwnd, 0, state->text.size());
        return;
    case VK_BACK:
        if (style & ES_READONLY)
            return;
        // An empty selection is first widened one stop back, so one character or a whole "\r\n"
        // goes. At position 0 the selection stays empty and ReplaceSelection does nothing.
        if (state->anchor == state->caret)
            state->anchor = PreviousStop(state->text, state->caret);
        ReplaceSelection(hwnd, {}, true);
        return;
    case VK_RETURN:
        // Enter inserts a line break only for multiline ES_WANTRETURN boxes that can be edited.
        // Otherwise it is ignored here.
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && !(style & ES_READONLY)) {
            if (!ReplaceSelection(hwnd, "\r\n", true))
                Notify(hwnd, EN_MAXTEXT);
        }
        return;
    default:
        // Printable bytes 0x20 to 0xFF except DEL; other control codes are dropped.
        if (code >= 0x20 && code <= 0xFF && code != 0x7F)
            TypeCharacter(hwnd, static_cast<char>(code));
    }
}

// `text` and `starts` reflect the text before the key. Every branch moves through MoveCaret or
// ReplaceSelection, so ScrollToCaret runs afterwards.
void OnKeyDown(HWND hwnd, WPARAM key)
{
    EditState* state = StateOf(hwnd);
    const std::string& text = state->text;
    const std::vector<size_t> starts = LineStarts(text);
    const size_t line = LineOf(starts, state->caret);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const size_t from = std::min(state->anchor, state->caret);
    const size_t to = std::max(state->anchor, state->caret);
    switch (key) {
    case VK_LEFT:
        // Without Shift, a selection collapses to its start (to its end for Right) instead of
        // stepping.
        MoveCaret(hwnd, !shift && from != to ? from : PreviousStop(text, state->caret));
        break;
    case VK_RIGHT:
        MoveCaret(hwnd, !shift && from != to ? to : NextStop(text, state->caret));
        break;
    case VK_HOME:
        // Ctrl jumps to the very start (or end) of the text instead of the line.
        MoveCaret(hwnd, control ? 0 : starts[line]);
        break;
    case VK_END:
        MoveCaret(hwnd, control ? text.size() : LineEnd(text, starts, line));
        break;
    case VK_UP:
    case VK_DOWN: {
        // A single-line box treats Up and Down like Left and Right.
        if (!(StyleOf(hwnd) & ES_MULTILINE)) {
            MoveCaret(hwnd, key == VK_UP ? PreviousStop(text, state->caret) : NextStop(text, state->caret));
            break;
        }
        if ((key == VK_UP && line == 0) || (key == VK_DOWN && line + 1 >= starts.size()))
            break;
        // The caret point is shifted by one line height and turned back into a position, so the
        // caret lands on the nearest stop to its old pixel column.
        POINT point;
        {
            // The scope releases this DC before PositionAt gets its own.
            TextContext context(hwnd);
            point = CaretPoint(hwnd, context, state->caret);
            point.y += (key == VK_UP ? -1 : 1) * context.LineHeight();
            const LONG top = TextArea(hwnd, context).top;
            // This can only happen when firstLine ≥ line ≥ 1, so the decrement cannot underflow.
            // Going below the view needs no such step: PositionAt counts rows past the view, and
            // ScrollToCaret then scrolls.
            if (point.y < top) {
                state->firstLine -= 1; // the line above is out of view: bring it in first
                point.y = top;
            }
        }
        MoveCaret(hwnd, PositionAt(hwnd, point));
        break;
    }
    case VK_DELETE:
        if (StyleOf(hwnd) & ES_READONLY)
            break;
        // An empty selection is widened one stop forward by moving the caret. ReplaceSelection
        // takes min/max, so the order does not matter. At the end of the text nothing is removed.
        if (from == to)
            state->caret = NextStop(text, state->caret);
        ReplaceSelection(hwnd, {}, true);
        break;
    default:
        break;
    }
}

// The parent may choose the colours (WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC for a box that takes no
// typing): it sets the text colour on the context and answers a brush. The text colour to use.
COLORREF PaintBackground(HWND hwnd, HDC hdc, const RECT& client, bool inactive)
{
    // Grey text when disabled; a parent's colour can only replace it when the control is enabled.
    const COLORREF standard = GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    SetTextColor(hdc, standard);
    HWND parent = GetParent(hwnd);
    auto brush = reinterpret_cast<HBRUSH>(
        parent ? SendMessageA(parent, inactive ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(hdc),
                              reinterpret_cast<LPARAM>(hwnd))
               : 0);
    // Without a brush from the parent, it falls back to the button face (inactive) or the window
    // colour.
    FillRect(hdc, &client, brush ? brush : GetSysColorBrush(inactive ? COLOR_BTNFACE : COLOR_WINDOW));
    // Read back through SetTextColor, which answers the colour set before.
    const COLORREF chosen = SetTextColor(hdc, standard);
    // The parent's text colour counts only when it also answered a brush and the control is
    // enabled.
    return brush && IsWindowEnabled(hwnd) ? chosen : standard;
}

// Draws the background, then each visible line in the normal colour, then the selected part of
// that line again in highlight colours, then the caret bar.
void Paint(HWND hwnd)
{
    EditState* state = StateOf(hwnd);
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // Read-only and disabled boxes both ask the parent with WM_CTLCOLORSTATIC.
    const COLORREF text = PaintBackground(hwnd, hdc, client, (style & ES_READONLY) || !enabled);
    {
        // Borrows the paint DC. The context is destroyed, restoring the old font, before EndPaint.
        TextContext context(hwnd, hdc);
        const RECT area = TextArea(hwnd, context);
        SetBkMode(hdc, TRANSPARENT);
        const std::vector<size_t> starts = LineStarts(state->text);
        const size_t from = std::min(state->anchor, state->caret);
        const size_t to = std::max(state->anchor, state->caret);
        // The selection is hidden while unfocused unless ES_NOHIDESEL is set.
        const bool showSelection = from != to && (state->focused || (style & ES_NOHIDESEL));
        for (size_t line = state->firstLine; line < starts.size(); ++line) {
            const int y = area.top + static_cast<int>(line - state->firstLine) * context.LineHeight();
            // The first line starting at or below the bottom stops the loop; a partly visible last
            // line is drawn clipped.
            if (y >= area.bottom)
                break;
            const size_t begin = starts[line];
            const size_t end = LineEnd(state->text, starts, line);
            const int x = LineOrigin(hwnd, context, starts, line);
            const std::string shown = Shown(hwnd, state->text, begin, end);
            SetTextColor(hdc, text);
            ExtTextOutA(hdc, x, y, ETO_CLIPPED, &area, shown.data(), static_cast<UINT>(shown.size()), nullptr);
            const size_t selBegin = std::clamp(from, begin, end);
            const size_t selEnd = std::clamp(to, begin, end);
            if (showSelection && selBegin < selEnd) {
                const int left = x + context.Width(Shown(hwnd, state->text, begin, selBegin));
                const std::string selected = Shown(hwnd, state->text, selBegin, selEnd);
                const RECT box{left, y, left + context.Width(selected), y + context.LineHeight()};
                RECT visibleBox = box;
                visibleBox.left = std::max(box.left, area.left);
                visibleBox.right = std::min(box.right, area.right);
                // Clipped to the text area, so a selection scrolled partly out of view is not
                // drawn into the margins.
                FillRect(hdc, &visibleBox, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                ExtTextOutA(hdc, left, y, ETO_CLIPPED, &visibleBox, selected.data(), static_cast<UINT>(selected.size()),
                            nullptr);
            }
        }
        if (state->focused) {
            const POINT caret = CaretPoint(hwnd, context, state->caret);
            // A 1-pixel bar in the text colour, drawn whenever the control is focused, even with a
            // selection.
            const RECT bar{caret.x, caret.y, caret.x + 1, caret.y + context.LineHeight()};
            look::Fill(hdc, bar, text);
        }
    }
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditState* state = StateOf(hwnd);
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and go to the
    // default procedure.
    if (!state && message != WM_NCCREATE)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE: {
        auto* created = new EditState;
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The creation text is taken as it is: neither the limit nor stops are applied to it.
        if (create->lpszName)
            created->text = create->lpszName;
        if (create->style & ES_PASSWORD)
            created->passwordChar = '*';
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(created));
        return TRUE;
    }
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so any later message finds null.
        SetWindowLongPtrA(hwnd, 0, 0);
        delete state;
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multiline ES_WANTRETURN box asks for all keys, so that a dialog lets Enter through to
        // WM_CHAR.
        if ((StyleOf(hwnd) & ES_MULTILINE) && (StyleOf(hwnd) & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT:
        // Replaces the text whatever the limit or ES_READONLY. It resets the selection, the
        // scrolling and the modified flag, and sends both change notifications.
        state->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        state->anchor = state->caret = 0;
        state->scrollX = 0;
        state->firstLine = 0;
        state->modified = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_UPDATE);
        Notify(hwnd, EN_CHANGE);
        return TRUE;
    case WM_GETTEXT:
        if (wParam == 0 || !lParam)
            return 0;
        // A zero-sized buffer or a null pointer copies nothing and answers 0.
        return CopyTextOut(state->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state->text.size());
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the redraw flag.
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
        OnChar(hwnd, wParam);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, wParam);
        return 0;
    case WM_LBUTTONDOWN: {
        // Focus is taken first, so WM_SETFOCUS is handled before the caret moves.
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        const size_t at = PositionAt(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // MoveCaret lets Shift+click extend the selection from the old anchor.
        MoveCaret(hwnd, at);
        state->selecting = true;
        // The capture keeps mouse moves coming while the drag leaves the control; the anchor set
        // here stays fixed for the drag.
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // Selects the whole text. This arrives only because the class is registered with
        // CS_DBLCLKS.
        Select(hwnd, 0, state->text.size());
        return 0;
    case WM_MOUSEMOVE:
        if (state->selecting && GetCapture() == hwnd)
            Select(hwnd, state->anchor, PositionAt(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (state->selecting) {
            state->selecting = false;
            // ReleaseCapture here sends WM_CAPTURECHANGED. `selecting` is already false by then,
            // so that message does nothing more.
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the whole client area
    case WM_ENABLE:
        // The colours depend on the enabled state, so the whole control is redrawn.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETSEL: {
        const size_t from = std::min(state->anchor, state->caret);
        const size_t to = std::max(state->anchor, state->caret);
        // The pointers receive the full offsets. The return value packs both, each clamped to
        // 0xFFFF: a start of 70000 comes back as 0xFFFF in the low word.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
        return static_cast<LRESULT>(MAKELONG(static_cast<unsigned>(std::min<size_t>(from, 0xFFFF)),
                                             static_cast<unsigned>(std::min<size_t>(to, 0xFFFF))));
    }
    case EM_SETSEL: {
        const auto start = static_cast<LONG>(wParam);
        const auto end = static_cast<LONG>(lParam);
        const size_t size = state->text.size();
        if (start < 0) { // removes the selection, the caret stays
            Select(hwnd, state->caret, state->caret);
            return 0;
        }
        // A negative end means the end of the text, and offsets past the end clamp to it. The
        // start becomes the anchor and the end the caret, so EM_SETSEL(5, 2) puts the caret at 2.
        const size_t to = end < 0 ? size : std::min<size_t>(static_cast<size_t>(end), size);
        Select(hwnd, std::min<size_t>(static_cast<size_t>(start), size), to);
        return 0;
    }
    case EM_REPLACESEL:
        // wParam is not used, and truncation by the limit sends no EN_MAXTEXT here.
        ReplaceSelection(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
        return 0;
    case EM_SCROLLCARET:
        ScrollToCaret(hwnd);
        return TRUE;
    case EM_GETMODIFY:
        return state->modified;
    case EM_SETMODIFY:
        state->modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        // Never less than 1, since LineStarts always returns at least one start.
        return static_cast<LRESULT>(LineStarts(state->text).size());
    case EM_LIMITTEXT:
        // 0 restores the default. A limit below the current size does not cut the text; it only
        // leaves no room for inserts.
        state->limit = wParam == 0 ? kDefaultLimit : static_cast<size_t>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(state->limit);
    case EM_SETREADONLY: {
        const DWORD style = StyleOf(hwnd);
        // The style bit is changed in place. TypeCharacter, OnChar, OnKeyDown and Paint read it on
        // every use.
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        // 0 turns masking off again.
        state->passwordChar = static_cast<char>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR:
        // Through unsigned char, so bytes of 0x80 and above come back as positive values.
        return static_cast<unsigned char>(state->passwordChar);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

bool RegisterEditClass()
{
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive; the cursor is the I-beam.
    return RegisterControlClass(kEditClassName, EditProc, IDC_IBEAM, CS_DBLCLKS);
}

} // namespace zv::user
