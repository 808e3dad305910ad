/*
 * Implements a COM web-browser control (IWebBrowser2 plus a hosting interface) that shows pages
 * through a WebPage laid over its own child window. CreateControlWindow makes the window, stores
 * the control in its user data, opens the page and starts a follow timer. The window procedure
 * reaches the control through that user data: on moves, show changes and timer ticks it re-places
 * the page, and on kPageNewsMessage it drains the page's completed URLs or clicked element ids
 * into events for the sink. Navigate first fires BeforeNavigate2 so the host can cancel, then
 * hands the address to the page. Automation callers reach Navigate, Document, ReadyState and Busy
 * by dispatch id.
 */
#include "platform/browser/web_browser_control.h"

#include "platform/browser/html_document.h"
#include "platform/browser/page_text.h"
#include "platform/browser/web_page.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/win32/com.h"
#include "platform/win32/com_object.h"
#include "platform/win32/last_error.h"

#include <cstdio>
#include <mutex>
#include <strings.h>

namespace zv::browser {
namespace {

// Posted by the page to the control's window when pages completed or elements were clicked.
constexpr UINT kPageNewsMessage = WM_USER + 0x0B01;
// How often the control checks where its window shows: an ancestor's move or hiding tells the
// control's window nothing.
constexpr UINT_PTR kFollowTimer = 1;
// At this period an ancestor's move or hiding reaches the page within about 200 ms.
constexpr UINT kFollowPeriodMs = 200;

// Whether the window shows as far as the windows between it and its top-level window go. The
// top-level window's own showing is the desktop window's, which takes the page along at once (the
// page shown only at the next follow took a click meant for it on the window shown).
bool ShownInside(HWND window, HWND top)
{
    // The top-level window's own style is never checked. For child → hidden panel → top, the panel
    // stops the walk and the result is false; a window that is its own top shows at once.
    for (HWND at = window; at && at != top; at = GetParent(at)) {
        if (!(GetWindowLongA(at, GWL_STYLE) & WS_VISIBLE))
            return false;
    }
    return true;
}

LRESULT CALLBACK BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Unwraps one level of by-reference variant. A null pointer, empty, error (the marker automation
// passes for an omitted optional argument) or null all count as not given.
bool IsAbsent(const VARIANT* v)
{
    if (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    return !v || v->vt == VT_EMPTY || v->vt == VT_ERROR || v->vt == VT_NULL;
}

class WebBrowserControl final : public win32::ComObject<IWebBrowser2, IZvHostedControl> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown and IDispatch both resolve through IWebBrowser2, so queries for either return
        // the same pointer.
        return win32::QueryInterfaceFrom({{IID_IUnknown, static_cast<IWebBrowser2*>(this)},
                                          {IID_IDispatch, static_cast<IWebBrowser2*>(this)},
                                          {IID_IWebBrowser2, static_cast<IWebBrowser2*>(this)},
                                          {IID_IZvHostedControl, static_cast<IZvHostedControl*>(this)}},
                                         riid, ppv);
    }

    // Automation: the members the program calls by dispatch id.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids)
            return E_POINTER;
        static const struct {
            const char* name;
            DISPID id;
        } members[] = {{"Navigate", DISPID_NAVIGATE}, {"Document", DISPID_DOCUMENT},
                       {"ReadyState", DISPID_READYSTATE}, {"Busy", DISPID_BUSY}};
        HRESULT hr = S_OK;
        // Each name resolves on its own and case-insensitively, so "navigate" gets
        // DISPID_NAVIGATE. An unknown name gets DISPID_UNKNOWN while the others are still filled,
        // and the call then returns DISP_E_UNKNOWNNAME.
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            const std::string name = Utf8Of(names[i]);
            for (const auto& member : members) {
                if (strcasecmp(member.name, name.c_str()) == 0)
                    ids[i] = member.id;
            }
            if (ids[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argErr) override
    {
        // Null params counts as no arguments: Navigate then fails its count check, while Document
        // accepts it.
        const UINT count = params ? params->cArgs : 0;
        switch (id) {
        case DISPID_NAVIGATE: {
            // Five is the URL plus Navigate's four optional arguments.
            if (count < 1 || count > 5 || !params->rgvarg)
                return DISP_E_BADPARAMCOUNT;
            // The URL is the first argument, the last in rgvarg; the rest must be absent.
            for (UINT i = 0; i + 1 < count; ++i) {
                // The reported index is an rgvarg index, which runs in reverse: with three
                // arguments, index 0 is the third.
                if (!IsAbsent(&params->rgvarg[i])) {
                    if (argErr)
                        *argErr = i;
                    return E_INVALIDARG;
                }
            }
            const VARIANT* url = &params->rgvarg[count - 1];
            // A by-reference variant is unwrapped once, and a by-reference BSTR is then accepted
            // as well as a plain one.
            if (url->vt == (VT_BYREF | VT_VARIANT))
                url = url->pvarVal;
            if (url && url->vt == (VT_BYREF | VT_BSTR))
                return Navigate(*url->pbstrVal, nullptr, nullptr, nullptr, nullptr);
            if (!url || url->vt != VT_BSTR) {
                if (argErr)
                    *argErr = count - 1;
                return DISP_E_TYPEMISMATCH;
            }
            return Navigate(url->bstrVal, nullptr, nullptr, nullptr, nullptr);
        }
        case DISPID_DOCUMENT: {
            if (count != 0)
                return DISP_E_BADPARAMCOUNT;
            IDispatch* document = nullptr;
            const HRESULT hr = get_Document(&document);
            // When the caller supplies no result slot, the document reference is released rather
            // than leaked.
            if (SUCCEEDED(hr) && result) {
                VariantInit(result);
                result->vt = VT_DISPATCH;
                result->pdispVal = document;
            } else if (document) {
                document->Release();
            }
            return hr;
        }
        case DISPID_READYSTATE: {
            READYSTATE state = READYSTATE_UNINITIALIZED;
            // The pointer is never null here, so the getter cannot fail and the call always
            // reports S_OK.
            get_ReadyState(&state);
            if (result) {
                VariantInit(result);
                result->vt = VT_I4;
                result->lVal = state;
            }
            return S_OK;
        }
        case DISPID_BUSY: {
            VARIANT_BOOL busy = VARIANT_FALSE;
            get_Busy(&busy);
            if (result) {
                VariantInit(result);
                result->vt = VT_BOOL;
                result->boolVal = busy;
            }
            return S_OK;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData, VARIANT* headers) override
    {
        // Only the URL is supported: any optional argument actually supplied rejects the whole
        // call before anything is fired.
        if (!IsAbsent(flags) || !IsAbsent(targetFrameName) || !IsAbsent(postData) || !IsAbsent(headers))
            return E_INVALIDARG;
        const std::string address = Utf8Of(url);
        // A window without a page means WebPage::Open declined, which the message tells apart from
        // a control with no window yet.
        if (!m_page) {
            std::fprintf(stderr, "browser: cannot open \"%s\": %s\n", address.c_str(),
                         m_window ? "the display shows no web pages (ZV_DISPLAY=headless)" : "the control has no window");
            return E_FAIL;
        }
        if (address.empty())
            return E_INVALIDARG;
        // A cancelled navigation still returns S_OK and leaves m_navigated untouched.
        if (BeforeNavigateCancelled(url))
            return S_OK;
        // Document and ReadyState report nothing until this first navigation, even though the page
        // exists.
        m_navigated = true;
        m_page->Navigate(address);
        return S_OK;
    }
    HRESULT get_Document(IDispatch** document) override
    {
        if (!document)
            return E_POINTER;
        *document = m_page && m_navigated ? NewHtmlDocument(m_page) : nullptr;
        return S_OK;
    }
    // Only three states are ever reported: uninitialized before a page or a first navigation,
    // loading while the page loads, and complete otherwise.
    HRESULT get_ReadyState(READYSTATE* state) override
    {
        if (!state)
            return E_POINTER;
        *state = !m_page || !m_navigated ? READYSTATE_UNINITIALIZED
                 : m_page->Loading()     ? READYSTATE_LOADING
                                         : READYSTATE_COMPLETE;
        return S_OK;
    }
    HRESULT get_Busy(VARIANT_BOOL* busy) override
    {
        if (!busy)
            return E_POINTER;
        *busy = m_page && m_page->Loading() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_LocationURL(BSTR* url) override
    {
        if (!url)
            return E_POINTER;
        *url = NewBstr(m_page ? m_page->CompletedUrl() : std::string());
        // A null BSTR from NewBstr is taken as allocation failure.
        return *url ? S_OK : E_OUTOFMEMORY;
    }

    // Hosting contract.
    HRESULT CreateControlWindow(HWND parent, const RECT* rect, UINT id, DWORD style, LPCSTR text,
                                HWND* window) override
    {
        if (!rect || !window)
            return E_INVALIDARG;
        *window = nullptr;
        // A control owns at most one window, so a second call fails.
        if (m_window)
            return E_UNEXPECTED;
        RegisterWindowClass();
        // WS_CHILD is forced whatever style the host passes. The size comes from the rect:
        // {10,20,110,70} gives 100×50 at (10,20).
        HWND made = CreateWindowExA(0, kWebBrowserWindowClass, text ? text : "", style | WS_CHILD | WS_CLIPSIBLINGS,
                                    rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, parent,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
        if (!made) {
            const DWORD error = GetLastError();
            // HRESULT_FROM_WIN32(0) would be S_OK, so a failure with no recorded error becomes
            // E_FAIL instead.
            return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
        }
        // Messages sent during CreateWindowExA find no control in the user data yet, which is why
        // the procedure checks for null.
        SetWindowLongPtrA(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_window = made;
        // A null page (no web display) still leaves a usable window and S_OK; Navigate reports the
        // lack later.
        m_page = WebPage::Open(made, kPageNewsMessage);
        if (m_page) {
            // The page is placed at once rather than at the first tick 200 ms later.
            FollowWindow();
            SetTimer(made, kFollowTimer, kFollowPeriodMs, nullptr);
        }
        *window = made;
        return S_OK;
    }
    HRESULT SetEventSink(IDispatch* sink) override
    {
        // The mutex pairs with Fire, which copies the sink from possibly another thread; passing
        // null stops events.
        std::lock_guard lock(m_sinkMutex);
        m_sink = win32::ComRef<IDispatch>::Share(sink);
        return S_OK;
    }

    // Window thread: lays the page where the window shows now.
    void FollowWindow()
    {
        if (!m_page || !m_window)
            return;
        const HWND top = GetAncestor(m_window, GA_ROOT);
        RECT own{}, topRect{};
        GetWindowRect(m_window, &own);
        GetWindowRect(top, &topRect);
        // The place is relative to the top-level window: own left/top 110,220 and top-level
        // 100,200 give 10,20.
        const RECT place{own.left - topRect.left, own.top - topRect.top, own.right - topRect.left,
                         own.bottom - topRect.top};
        const bool visible = ShownInside(m_window, top) && !IsIconic(top);
        // Skipping unchanged placements keeps the 200 ms timer from re-laying a page that has not
        // moved.
        if (m_placed && top == m_top && visible == m_visible && place.left == m_place.left &&
            place.top == m_place.top && place.right == m_place.right && place.bottom == m_place.bottom)
            return;
        m_placed = true;
        m_top = top;
        m_place = place;
        m_visible = visible;
        m_page->Place(top, place, visible);
    }

    // Window thread: DocumentComplete for each page completed.
    void FireCompleted()
    {
        if (!m_page)
            return;
        // Holds a reference so a sink that releases the control during an event does not destroy
        // it mid-loop.
        const win32::ComRef<WebBrowserControl> self = win32::ComRef<WebBrowserControl>::Share(this);
        for (const std::string& url : m_page->TakeCompleted()) {
            VARIANT address;
            VariantInit(&address);
            address.vt = VT_BSTR;
            address.bstrVal = NewBstr(url);
            VARIANT args[2];
            VariantInit(&args[0]);
            VariantInit(&args[1]);
            // rgvarg runs in reverse, so args[1] (the control) is DocumentComplete's first
            // parameter and args[0] the URL, passed by reference.
            args[0].vt = VT_BYREF | VT_VARIANT;
            args[0].pvarVal = &address;
            args[1].vt = VT_DISPATCH;
            // Borrowed without AddRef; self keeps the control alive for the call.
            args[1].pdispVal = static_cast<IWebBrowser2*>(this);
            Fire(DISPID_DOCUMENTCOMPLETE, args, 2);
            // Only the owned URL string is freed; args hold borrowed pointers and are not cleared.
            VariantClear(&address);
        }
    }

    // Window thread: an event for each element clicked.
    void FireClicks()
    {
        if (!m_page)
            return;
        const win32::ComRef<WebBrowserControl> self = win32::ComRef<WebBrowserControl>::Share(this);
        for (const std::string& id : m_page->TakeClicks()) {
            VARIANT argument;
            VariantInit(&argument);
            argument.vt = VT_BSTR;
            argument.bstrVal = NewBstr(id);
            Fire(DISPID_ZV_ELEMENTCLICK, &argument, 1);
            VariantClear(&argument);
        }
    }

    // Called from WM_NCDESTROY; clearing m_window keeps the destructor away from a destroyed
    // window.
    void WindowGone()
    {
        m_window = nullptr;
        if (m_page)
            m_page->Close();
    }

private:
    // Clearing the user data first means the procedure's WM_NCDESTROY finds no control and never
    // calls into an object being destroyed. DestroyWindow works only on the window's own thread,
    // hence the thread check.
    ~WebBrowserControl() override
    {
        if (m_page)
            m_page->Close();
        if (!m_window || !IsWindow(m_window))
            return;
        SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
        if (GetWindowThreadProcessId(m_window, nullptr) == user::CurrentThreadId())
            DestroyWindow(m_window);
    }

    static void RegisterWindowClass()
    {
        static std::once_flag once;
        // call_once registers the class once even if the first controls are made on several
        // threads at the same time.
        std::call_once(once, [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = BrowserWindowProc;
            wc.lpszClassName = kWebBrowserWindowClass;
            RegisterClassA(&wc);
        });
    }

    // BeforeNavigate2 to the host; true when it cancelled.
    bool BeforeNavigateCancelled(BSTR url)
    {
        // The empty variants are slots the host may read or write through by reference during the
        // event.
        VARIANT address, empty[4];
        VariantInit(&address);
        address.vt = VT_BSTR;
        address.bstrVal = url; // borrowed: not cleared
        for (VARIANT& v : empty)
            VariantInit(&v);
        VARIANT_BOOL cancel = VARIANT_FALSE;
        // In parameter order BeforeNavigate2 takes the control, URL, flags, target frame, post
        // data, headers and cancel; rgvarg holds them reversed, so cancel is args[0] and the
        // control is args[6].
        VARIANT args[7];
        for (VARIANT& v : args)
            VariantInit(&v);
        args[0].vt = VT_BYREF | VT_BOOL;
        // Cancel goes by reference so the sink can set it; any nonzero value counts as cancelled.
        args[0].pboolVal = &cancel;
        for (int i = 0; i < 4; ++i) { // headers, post data, target frame, flags
            args[1 + i].vt = VT_BYREF | VT_VARIANT;
            args[1 + i].pvarVal = &empty[i];
        }
        args[5].vt = VT_BYREF | VT_VARIANT;
        args[5].pvarVal = &address;
        args[6].vt = VT_DISPATCH;
        args[6].pdispVal = static_cast<IWebBrowser2*>(this);
        const win32::ComRef<WebBrowserControl> self = win32::ComRef<WebBrowserControl>::Share(this);
        Fire(DISPID_BEFORENAVIGATE2, args, 7);
        return cancel != VARIANT_FALSE;
    }

    void Fire(DISPID id, VARIANT* args, UINT count)
    {
        // The sink is copied under the lock and invoked outside it, so a handler may call
        // SetEventSink without deadlocking.
        win32::ComRef<IDispatch> sink;
        {
            std::lock_guard lock(m_sinkMutex);
            sink = m_sink;
        }
        if (!sink)
            return;
        DISPPARAMS params{args, nullptr, count, 0};
        UINT argErr = 0;
        // The sink's result and errors are ignored; with no sink, events are simply dropped.
        sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argErr);
    }

    std::mutex m_sinkMutex;
    win32::ComRef<IDispatch> m_sink;
    HWND m_window = nullptr;
    std::shared_ptr<WebPage> m_page;
    bool m_navigated = false;
    // Where the page was last laid.
    bool m_placed = false;
    // m_top, m_place and m_visible are compared by FollowWindow only once m_placed is set.
    HWND m_top = nullptr;
    RECT m_place{};
    bool m_visible = false;
};

WebBrowserControl* ControlOf(HWND window)
{
    // Null before CreateControlWindow stores the control and after the destructor clears it.
    return reinterpret_cast<WebBrowserControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WebBrowserControl* control = ControlOf(window);
    switch (message) {
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW:
        // Default handling runs first, and 0 is returned so it does not run a second time.
        DefWindowProcA(window, message, wParam, lParam);
        if (control)
            control->FollowWindow();
        return 0;
    case WM_TIMER:
        // Timers other than the follow timer get default handling.
        if (wParam != kFollowTimer)
            break;
        if (control)
            control->FollowWindow();
        return 0;
    case kPageNewsMessage:
        // wParam picks which queue to drain: anything but click news is treated as completed
        // pages.
        if (control && wParam == WebPage::kClickNews)
            control->FireClicks();
        else if (control)
            control->FireCompleted();
        return 0;
    case WM_ERASEBKGND:
        // Reporting the background as erased keeps the window from painting its own background
        // where the page shows.
        return 1;
    case WM_NCDESTROY:
        // The timer dies with the window; the control is told before default destruction finishes.
        KillTimer(window, kFollowTimer);
        if (control)
            control->WindowGone();
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

HRESULT CreateWebBrowser(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Aggregation is not supported.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return win32::HandOutNewObject(new WebBrowserControl(), riid, ppv);
}

void RegisterWebBrowserClass()
{
    win32::RegisterComClass(CLSID_WebBrowser, &CreateWebBrowser);
    // The ProgID maps to the same CLSID, so creating the control by either name gives this one.
    win32::RegisterComProgId("Shell.Explorer.2", CLSID_WebBrowser);
}

} // namespace zv::browser
