// The WebBrowser control on the gtk display, as the program hosts it: CWnd::CreateControl in a
// framework dialog, automation calls, events to the dialog's event sink map, and real pages from
// the loopback HTTP server and the program's res:// resources, shown over the dialog.
#include "platform/afx/afx_dialog.h"
#include "platform/afx/afxdisp.h"
#include "platform/afx/control_hosting.h"
#include "platform/browser/dhtml_dialog.h"
#include "platform/browser/page_text.h"
#include "platform/browser/web_browser_control.h"
#include "platform/browser/web_page.h"
#include "platform/inet/tests/scripted_http_server.h"
#include "platform/testing/process_tree.h"
#include "platform/user/gtk/tests/gtk_desktop_fixture.h"
#include "platform/user/gtk/tests/x_screen.h"
#include "platform/user/testing/screenshots.h"
#include "platform/win32/com.h"
#include "platform/win32/com_object.h"
#include "platform/win32/paths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using zv::browser::NewBstr;
using zv::browser::Utf8Of;
using zv::inet::testing::ScriptedHttpServer;
using zv::user::gtk::test::XScreen;
using zv::win32::ComRef;

// Template id the host dialog is created from, and the child id the browser control gets. The
// event sink map below matches events by this control id.
constexpr UINT kHostDialog = 300;
constexpr UINT kBrowserId = 1015;

// Asks object for iid and hands back the interface in a ComRef. It gives an empty ComRef when
// object is null or QueryInterface fails. Adopt takes over the reference QueryInterface added
// rather than adding another.
template <class Interface>
ComRef<Interface> Query(IUnknown* object, REFIID iid)
{
    void* answer = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &answer)))
        return {};
    return ComRef<Interface>::Adopt(static_cast<Interface*>(answer));
}

// Takes the BSTR and gives its text.
std::string Take(BSTR text)
{
    std::string out = Utf8Of(text);
    SysFreeString(text);
    return out;
}

// Serves the thread's messages until `done` (at most 20 s: pages load in the web process);
// `seen` looks at each message first.
bool PumpUntil(const std::function<bool()>& done, const std::function<void(const MSG&)>& seen = {})
{
    // The deadline bounds the whole wait. Each round first drains every queued message, so
    // handlers that record events have run before done is checked, then sleeps 5 ms rather than
    // spinning. A done that is already true still gets one drain, which the tests use as a single
    // pump.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (seen)
                seen(msg);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The dialog the browser lives in, with the two events the program's browser dialogs take.
class BrowserHost : public CDialog {
public:
    BrowserHost() : CDialog(kHostDialog) {}

    CWnd browser;
    std::vector<std::string> before;    // BeforeNavigate2's URLs
    std::vector<std::string> completed; // DocumentComplete's URLs
    // Starts true and stays false for good once any DocumentComplete arrives with a dispatch
    // pointer other than the control's IWebBrowser2.
    bool completedByOwnControl = true;
    // When set, OnBeforeNavigate2 cancels every navigation it is told of.
    bool cancelNavigation = false;

    // Creates the dialog from its template, then the browser as a child control at place with id
    // kBrowserId. It returns false if either step fails, and the control is not attempted when the
    // dialog fails.
    bool Open(const RECT& place)
    {
        return Create(kHostDialog) &&
               browser.CreateControl(CLSID_WebBrowser, "HTML Data View", WS_CHILD | WS_VISIBLE, place, this, kBrowserId);
    }
    // Each call queries anew and returns its own reference. The result is empty if the control
    // gives no IUnknown or no IWebBrowser2.
    ComRef<IWebBrowser2> Web() { return Query<IWebBrowser2>(browser.GetControlUnknown(), IID_IWebBrowser2); }

    // As the program navigates: through automation, the URL only.
    HRESULT Navigate(const std::string& url)
    {
        // The single BSTR argument goes by position, with no named arguments, and VariantClear
        // afterwards frees the string NewBstr made. Invoke returns while the page may still be
        // loading (see the hung-server test), so its result says nothing about whether the page
        // loads.
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = NewBstr(url);
        DISPPARAMS params{&argument, nullptr, 1, 0};
        const HRESULT hr = Web()->Invoke(DISPID_NAVIGATE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                         nullptr);
        VariantClear(&argument);
        return hr;
    }
    bool NavigateAndWait(const std::string& url)
    {
        // Remembers how many pages had completed, then waits for one more DocumentComplete. Any
        // completion counts, not only one for url. A failed Invoke returns false without pumping.
        const std::size_t count = completed.size();
        return SUCCEEDED(Navigate(url)) && PumpUntil([&] { return completed.size() > count; });
    }

    ComRef<IHTMLDocument2> Document()
    {
        // Reads the document property through Invoke. Anything but a VT_DISPATCH result, as after
        // a cancelled first navigation, gives an empty ComRef. VariantClear drops the variant's
        // reference after Query took its own.
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (FAILED(Web()->Invoke(DISPID_DOCUMENT, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                 nullptr)) ||
            result.vt != VT_DISPATCH)
            return {};
        ComRef<IHTMLDocument2> document = Query<IHTMLDocument2>(result.pdispVal, IID_IHTMLDocument2);
        VariantClear(&result);
        return document;
    }
    ComRef<IHTMLElement> Body()
    {
        const ComRef<IHTMLDocument2> document = Document();
        IHTMLElement* body = nullptr;
        // get_body's reference is adopted as is. A missing document or a failed call gives an
        // empty ComRef.
        if (!document || FAILED(document->get_body(&body)))
            return {};
        return ComRef<IHTMLElement>::Adopt(body);
    }
    std::string BodyHtml()
    {
        const ComRef<IHTMLElement> body = Body();
        BSTR html = nullptr;
        // A missing body or a failed read yields the marker "<no body>" rather than an empty
        // string. That keeps it apart from an empty page such as about:blank.
        return body && SUCCEEDED(body->get_innerHTML(&html)) ? Take(html) : "<no body>";
    }
    std::string DocumentState()
    {
        const ComRef<IHTMLDocument2> document = Document();
        BSTR state = nullptr;
        // Gives readyState as the document reports it, such as "loading" or "complete". The marker
        // text stands for there being no document.
        return document && SUCCEEDED(document->get_readyState(&state)) ? Take(state) : "<no document>";
    }

protected:
    // Records every navigation's URL, or "<no URL>" if it does not come as a BSTR. When
    // cancelNavigation is set, it writes VARIANT_TRUE through cancel to stop the navigation.
    void OnBeforeNavigate2(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*, SHORT* cancel)
    {
        before.push_back(url && url->vt == VT_BSTR ? Utf8Of(url->bstrVal) : "<no URL>");
        if (cancelNavigation)
            *cancel = VARIANT_TRUE;
    }
    void OnDocumentComplete(IDispatch* browserObject, VARIANT* url)
    {
        // The && keeps the flag false once it has gone false. The comparison is of raw pointers,
        // so it holds only when the event's object is the very IWebBrowser2 pointer the control
        // gives.
        completedByOwnControl = completedByOwnControl && browserObject == static_cast<IDispatch*>(Web().get());
        completed.push_back(url && url->vt == VT_BSTR ? Utf8Of(url->bstrVal) : "<no URL>");
    }
    DECLARE_EVENTSINK_MAP()
};

// Routes the control's events by dispatch id: 250 to OnBeforeNavigate2 with seven arguments, 259
// to OnDocumentComplete with two. Each VTS_ list must match its handler's parameters in order.
BEGIN_EVENTSINK_MAP(BrowserHost, CDialog)
    ON_EVENT(BrowserHost, kBrowserId, 250, OnBeforeNavigate2,
             VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
    ON_EVENT(BrowserHost, kBrowserId, 259, OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

// Whether the body is the page telling that `url` could not be loaded, and `why`.
bool TellsLoadFailure(const std::string& body, const std::string& url, const std::string& why)
{
    // All three strings must be found in the body. With an empty why, find returns 0, so only the
    // heading and the address are checked.
    return body.find("This page cannot be shown") != std::string::npos && body.find(url) != std::string::npos &&
           body.find(why) != std::string::npos;
}

std::string ProgramPath()
{
    char path[4096];
    // GetModuleFileNameA returns the copied length. A result equal to the buffer size means the
    // path was cut off, and then an empty string is returned instead of a partial path.
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length < sizeof path ? length : 0);
}

class WebBrowserGuiTest : public zv::user::gtk::test::GtkDesktopTest {
protected:
    void SetUp() override
    {
        // The display comes first. If it could not be started, the rest is skipped, and TearDown
        // leaves COM alone through its own Started() check.
        StartOnGtkDisplay();
        if (!Started())
            return;
        // COM, the browser's window class and the framework's control container must all be ready
        // before Open calls CreateControl.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        zv::browser::RegisterWebBrowserClass();
        AfxEnableControlContainer();
        // The bound is set on WebPage as a whole rather than per page, and some tests shorten it.
        // So each test starts again from 30 s.
        zv::browser::WebPage::SetLoadBound(std::chrono::seconds(30));
        m_host = std::make_unique<BrowserHost>();
        ASSERT_TRUE(m_host->Open(RECT{10, 10, 150, 100}));
    }
    void TearDown() override
    {
        // The host is destroyed before COM is uninitialized, and only if its window still exists,
        // since a test may already have destroyed it.
        if (m_host && m_host->GetSafeHwnd())
            m_host->DestroyWindow();
        m_host.reset();
        if (Started())
            CoUninitialize();
    }

    // A page that is one text field, whose text shows below it in "<p id=\"echo\">".
    void OpenEchoField(ScriptedHttpServer& server)
    {
        // The oninput handler copies the field's value into the echo paragraph. That way, what
        // reached the field can be read back through BodyHtml without querying the input.
        server.Route("form", "header=Content-Type: text/html\n\n"
                             "<html><body style=\"margin:0\"><input id=\"field\" style=\"width:100%;height:40px\" "
                             "oninput=\"document.getElementById('echo').textContent = this.value\"><p id=\"echo\"></p>"
                             "</body></html>");
        ASSERT_TRUE(m_host->NavigateAndWait(server.Url("/form")));
    }

    // Where a user clicks, as xdotool takes it: into the page's top left (its field), or onto the
    // dialog outside the page.
    std::string ClickPoint(const XScreen& screen, bool inPage) const
    {
        // Both rectangles come from the program's own window positions, while shown is where the X
        // server placed the dialog. The point's offset from the dialog's corner is added to shown:
        // dialog.left 100, control.left 110 and shown.left 500 give x = 500 + 130 - 100 = 530 for
        // a click in the page. Outside the page, the point lies 20 pixels in from the dialog's
        // bottom right corner.
        RECT dialog{}, control{};
        ::GetWindowRect(m_host->GetSafeHwnd(), &dialog);
        ::GetWindowRect(m_host->browser.GetSafeHwnd(), &control);
        const POINT at =
            inPage ? POINT{control.left + 20, control.top + 20} : POINT{dialog.right - 20, dialog.bottom - 20};
        const RECT shown = screen.PlaceOf(screen.FindNamed("Browser host"));
        return std::to_string(shown.left + at.x - dialog.left) + " " + std::to_string(shown.top + at.y - dialog.top);
    }

    std::unique_ptr<BrowserHost> m_host;
};

TEST_F(WebBrowserGuiTest, AServedPageCompletesAndItsBodyIsRead)
{
    ScriptedHttpServer server;
    server.Route("page", "header=Content-Type: text/html\n\n"
                         "<html><head><title>t</title></head><body><p>served text</p></body></html>");
    const std::string url = server.Url("/page");
    ASSERT_TRUE(m_host->NavigateAndWait(url));

    // One navigation yields exactly one BeforeNavigate2 and one DocumentComplete, both carrying
    // the URL as asked. By then the control and the document both report complete.
    EXPECT_EQ(m_host->before, std::vector<std::string>{url});
    EXPECT_EQ(m_host->completed, std::vector<std::string>{url});
    EXPECT_TRUE(m_host->completedByOwnControl);
    READYSTATE state = READYSTATE_UNINITIALIZED;
    ASSERT_EQ(m_host->Web()->get_ReadyState(&state), S_OK);
    EXPECT_EQ(state, READYSTATE_COMPLETE);
    EXPECT_EQ(m_host->DocumentState(), "complete");
    // innerHTML holds only the body's children, without the body tag itself.
    EXPECT_EQ(m_host->BodyHtml(), "<p>served text</p>");
}

TEST_F(WebBrowserGuiTest, EveryPageCompletesEvenWhenItCannotLoad)
{
    ScriptedHttpServer server;
    // A 500 answer still shows its body as the page. Its case below expects that body, not the
    // failure page.
    server.Route("error", "status=500\nheader=Content-Type: text/html\nbody=the server failed");
    // A port nobody listens on: one that was free a moment ago.
    const int closedPort = [] {
        // Binding to port 0 on loopback lets the kernel pick a free port, and getsockname reads
        // which one. Closing the socket then leaves that port with no listener.
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        close(probe);
        return static_cast<int>(ntohs(address.sin_port));
    }();
    const std::string program = ProgramPath();
    struct Case {
        std::string url;
        const char* body; // what innerHTML holds
        const char* failure = nullptr; // else: the page tells it could not be loaded, and this why
    } cases[] = {
        {"res://" + program + "/page.html", "<p id=\"from\">a page of the program</p>\n"},
        {"res://" + program + "/125", "number 125\n"},
        {"about:blank", ""},
        {"res://" + program + "/missing.html", nullptr, "has no HTML resource"},
        {"http://127.0.0.1:1/a-port-the-engine-refuses", nullptr, "The address is not allowed."},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/nobody-listens", nullptr, "Connection refused"},
        {server.Url("/error"), "the server failed"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_host->NavigateAndWait(c.url)) << c.url;
        EXPECT_EQ(m_host->completed.back(), c.url);
        EXPECT_EQ(m_host->DocumentState(), "complete") << c.url;
        // Cases with a failure reason expect the generated failure page instead of a body. The
        // others compare innerHTML exactly, so about:blank must come back as "".
        if (c.failure) {
            EXPECT_TRUE(TellsLoadFailure(m_host->BodyHtml(), c.url, c.failure)) << m_host->BodyHtml();
        } else {
            EXPECT_EQ(m_host->BodyHtml(), c.body) << c.url;
        }
    }
}

TEST_F(WebBrowserGuiTest, TheChatPageTakesLinesAndStyles)
{
    ASSERT_TRUE(m_host->NavigateAndWait("res://" + ProgramPath() + "/125"));
    const ComRef<IHTMLElement> body = m_host->Body();
    ASSERT_TRUE(body);
    // "beforeEnd" appends each fragment after the body's last child, so the lines pile up in
    // order. The markup is parsed: <b> stays an element and &amp; stays an entity in innerHTML.
    BSTR before = NewBstr("beforeEnd");
    for (const char* line : {"<b>first</b>\n", "second &amp; last\n"}) {
        BSTR html = NewBstr(line);
        EXPECT_EQ(body->insertAdjacentHTML(before, html), S_OK);
        SysFreeString(html);
    }
    BSTR nowhere = NewBstr("inside");
    BSTR html = NewBstr("x");
    // An unknown position such as "inside" is rejected with E_INVALIDARG. The body check below
    // confirms it inserted nothing.
    EXPECT_EQ(body->insertAdjacentHTML(nowhere, html), E_INVALIDARG);
    SysFreeString(nowhere);
    SysFreeString(html);
    SysFreeString(before);
    EXPECT_EQ(m_host->BodyHtml(), "number 125\n<b>first</b>\nsecond &amp; last\n");

    IHTMLStyle* rawStyle = nullptr;
    ASSERT_EQ(body->get_style(&rawStyle), S_OK);
    // Adopt takes over the reference get_style returned, so the ComRef releases it.
    const ComRef<IHTMLStyle> style = ComRef<IHTMLStyle>::Adopt(rawStyle);
    struct Case {
        const char* fontSize;
        const char* margin;
        const char* readFontSize;
        const char* readMargin;
    } cases[] = {{"15pt", "3 3 3 3", "15pt", "3px"}, {"5pt", "1 2 3 4", "5pt", "1px 2px 3px 4px"}};
    for (const Case& c : cases) {
        VARIANT size;
        VariantInit(&size);
        size.vt = VT_BSTR;
        // put_fontSize takes a VARIANT, here holding a BSTR, and VariantClear then frees that
        // string.
        size.bstrVal = NewBstr(c.fontSize);
        EXPECT_EQ(style->put_fontSize(size), S_OK);
        VariantClear(&size);
        BSTR margin = NewBstr(c.margin);
        EXPECT_EQ(style->put_margin(margin), S_OK);
        SysFreeString(margin);
        VARIANT read;
        VariantInit(&read);
        ASSERT_EQ(style->get_fontSize(&read), S_OK);
        ASSERT_EQ(read.vt, VT_BSTR);
        EXPECT_EQ(Utf8Of(read.bstrVal), c.readFontSize);
        VariantClear(&read);
        BSTR readMargin = nullptr;
        ASSERT_EQ(style->get_margin(&readMargin), S_OK);
        EXPECT_EQ(Take(readMargin), c.readMargin);
    }
}

TEST_F(WebBrowserGuiTest, AHungServerDoesNotHangTheCaller)
{
    // A short bound makes the failure arrive well inside PumpUntil's 20 s, while the server holds
    // its headers for 60 s.
    zv::browser::WebPage::SetLoadBound(std::chrono::milliseconds(1500));
    ScriptedHttpServer server;
    server.Route("hang", "delay_headers=60\nbody=too late");
    const std::string url = server.Url("/hang");
    // Navigate returns S_OK at once with the control still loading, so a server that never answers
    // does not block the caller's thread.
    ASSERT_EQ(m_host->Navigate(url), S_OK);
    READYSTATE state = READYSTATE_COMPLETE;
    ASSERT_EQ(m_host->Web()->get_ReadyState(&state), S_OK);
    EXPECT_EQ(state, READYSTATE_LOADING);
    EXPECT_EQ(m_host->DocumentState(), "loading");
    // The bound ends the load. DocumentComplete fires for the same URL, and the failure page tells
    // that the server did not answer.
    ASSERT_TRUE(PumpUntil([&] { return !m_host->completed.empty(); }));
    EXPECT_EQ(m_host->completed.back(), url);
    EXPECT_EQ(m_host->DocumentState(), "complete");
    EXPECT_TRUE(TellsLoadFailure(m_host->BodyHtml(), url, "did not answer")) << m_host->BodyHtml();
}

TEST_F(WebBrowserGuiTest, AScriptThatTakesTooLongFailsAfterItsBound)
{
    // Here the page is driven without the WebBrowser control, opened on the host dialog's window
    // with a message number. It is first loaded with about:blank, and Loading() is polled until it
    // ends.
    const std::shared_ptr<zv::browser::WebPage> page =
        zv::browser::WebPage::Open(m_host->GetSafeHwnd(), WM_APP + 0x300);
    ASSERT_TRUE(page);
    page->Navigate("about:blank");
    ASSERT_TRUE(PumpUntil([&] { return !page->Loading(); }));
    struct Case {
        const char* script;
        int boundMs;
        bool ok;
        bool timedOut;
        const char* value;
    } cases[] = {
        {"6 * 7", 5000, true, false, "42"},
        {"var end = Date.now() + 2000; while (Date.now() < end) {} 'late'", 200, false, true, ""},
        {"'after the busy page: ' + document.readyState", 10000, true, false, "after the busy page: complete"},
        {"no.such.thing", 5000, false, false, ""},
    };
    // Run waits at most the given bound. The 2000 ms busy loop exceeds its 200 ms bound, so it
    // reports timedOut with no value. The next script, with a 10 s bound, shows the page answers
    // again once the loop is over. A script error fails without timedOut and leaves its message in
    // error.
    for (const Case& c : cases) {
        const zv::browser::ScriptAnswer answer = page->Run(c.script, std::chrono::milliseconds(c.boundMs));
        EXPECT_EQ(answer.ok, c.ok) << c.script << ": " << answer.error;
        EXPECT_EQ(answer.timedOut, c.timedOut) << c.script;
        EXPECT_EQ(answer.value, c.value) << c.script;
    }
    page->Close();
}

TEST_F(WebBrowserGuiTest, ACancelledNavigationLeavesThePageAlone)
{
    m_host->cancelNavigation = true;
    // Navigate still returns S_OK, and BeforeNavigate2 is raised once and cancels, so no document
    // is created and the control stays uninitialized. Nothing is pumped, so the handler ran within
    // the call.
    EXPECT_EQ(m_host->Navigate("about:blank"), S_OK);
    EXPECT_EQ(m_host->before.size(), 1u);
    EXPECT_FALSE(m_host->Document());
    READYSTATE state = READYSTATE_COMPLETE;
    ASSERT_EQ(m_host->Web()->get_ReadyState(&state), S_OK);
    EXPECT_EQ(state, READYSTATE_UNINITIALIZED);
}

TEST_F(WebBrowserGuiTest, AHostClosedWhileLoadingLeavesTheNextOneWorking)
{
    ScriptedHttpServer server;
    server.Route("hang", "delay_headers=60\nbody=too late");
    // The window is destroyed while its load still waits on a server that holds its headers for 60
    // s. A new host must then load a page as usual.
    ASSERT_EQ(m_host->Navigate(server.Url("/hang")), S_OK);
    m_host->DestroyWindow();
    m_host = std::make_unique<BrowserHost>();
    ASSERT_TRUE(m_host->Open(RECT{10, 10, 150, 100}));
    ASSERT_TRUE(m_host->NavigateAndWait("about:blank"));
    EXPECT_EQ(m_host->DocumentState(), "complete");
}

// A red page for the control, and where the control lies on the X screen: the tests that look at
// the page on the screen share them.
struct RedPageOnScreen {
    explicit RedPageOnScreen(BrowserHost& shown) : host(shown)
    {
        // The page is red all over apart from the heading's white text, with no margin and no
        // scrollbars. Any point of the control away from the heading therefore shows pure red.
        server.Route("red", "header=Content-Type: text/html\n\n"
                            "<html><body style=\"margin:0;background:#ff0000;overflow:hidden\">"
                            "<h1 style=\"color:#fff;margin:4px\">Zelvante</h1>"
                            "</body></html>");
    }
    bool IsRed(POINT at)
    {
        // Captures the one pixel at at, masking off the top byte so only the red, green and blue
        // parts are compared. A failed capture counts as not red.
        const std::unique_ptr<zv::gdi::Surface> pixel = screen.Capture(RECT{at.x, at.y, at.x + 1, at.y + 1});
        return pixel && (pixel->GetPixel(0, 0) & 0xFFFFFF) == RGB(255, 0, 0);
    }
    // The control's centre on the X screen.
    POINT Centre()
    {
        const RECT control = Control();
        // The point is horizontally in the middle but 10 pixels above the bottom edge, clear of
        // the heading at the top.
        return POINT{(control.left + control.right) / 2, control.bottom - 10};
    }
    // Where the control lies on the X screen.
    RECT Control()
    {
        const RECT shown = screen.PlaceOf(screen.FindNamed("Browser host"));
        RECT dialog{}, control{};
        ::GetWindowRect(host.GetSafeHwnd(), &dialog);
        ::GetWindowRect(host.browser.GetSafeHwnd(), &control);
        // Shifts the control's rectangle by the difference between where X placed the dialog and
        // where the program has it. For example, shown.left 500 and dialog.left 100 move a control
        // at left 110 to 510.
        const LONG dx = shown.left - dialog.left;
        const LONG dy = shown.top - dialog.top;
        return RECT{control.left + dx, control.top + dy, control.right + dx, control.bottom + dy};
    }

    BrowserHost& host;
    ScriptedHttpServer server;
    XScreen screen;
};

// The page shows over the dialog at the control's place.
TEST_F(WebBrowserGuiTest, ThePageShowsWhereItsWindowIs)
{
    RedPageOnScreen page(*m_host);
    ASSERT_TRUE(m_host->NavigateAndWait(page.server.Url("/red")));
    XScreen& screen = page.screen;
    ASSERT_TRUE(screen.IsOpen());
    const auto isRed = [&](POINT at) { return page.IsRed(at); };
    const auto centre = [&] { return page.Centre(); };
    // Drains the queue once: PumpUntil with a done that is already true returns after one pass.
    const auto pump = [] { PumpUntil([] { return true; }); };
    const POINT first = centre();
    // Eventually is given pump, so messages keep being served while it waits for the red pixel.
    ASSERT_TRUE(zv::user::gtk::test::Eventually([&] { return isRed(first); }, pump));

    RECT dialog{};
    ::GetWindowRect(m_host->GetSafeHwnd(), &dialog);
    // A picture of the dialog is written only when ZV_TEST_PICTURES names a non-empty folder. It
    // checks nothing.
    if (const char* folder = std::getenv("ZV_TEST_PICTURES"); folder && *folder) {
        const RECT shown = screen.PlaceOf(screen.FindNamed("Browser host"));
        if (const auto picture = screen.Capture(shown))
            zv::user::testing::WriteBmp(*picture, std::string(folder) + "/browser_page_in_dialog.bmp");
    }

    // The right button over the page is the program's, as over its windows.
    std::vector<MSG> rightPresses;
    // xdotool presses the right button at the page's point. The watcher passed to PumpUntil keeps
    // each WM_RBUTTONDOWN before it is dispatched.
    ASSERT_TRUE(zv::user::gtk::test::XdoTool("mousemove " + std::to_string(first.x) + " " + std::to_string(first.y) +
                                             " click 3"));
    ASSERT_TRUE(PumpUntil([&] { return !rightPresses.empty(); },
                          [&](const MSG& msg) {
                              if (msg.message == WM_RBUTTONDOWN)
                                  rightPresses.push_back(msg);
                          }));
    // The press must arrive as the control's own window message, with lParam in the control's
    // client coordinates and inside its client rectangle.
    EXPECT_EQ(rightPresses.front().hwnd, m_host->browser.GetSafeHwnd());
    RECT control{};
    m_host->browser.GetClientRect(&control);
    const LPARAM where = rightPresses.front().lParam;
    EXPECT_GE(GET_X_LPARAM(where), 0);
    EXPECT_LT(GET_X_LPARAM(where), control.right);
    EXPECT_GE(GET_Y_LPARAM(where), 0);
    EXPECT_LT(GET_Y_LPARAM(where), control.bottom);

}

// The page follows its control as the control moves, grows, hides and shows again: each time it is
// drawn at the new place (its corners and its middle are red) and nowhere else.
TEST_F(WebBrowserGuiTest, ThePageFollowsItsWindowWhenItMoves)
{
    RedPageOnScreen page(*m_host);
    ASSERT_TRUE(m_host->NavigateAndWait(page.server.Url("/red")));
    ASSERT_TRUE(page.screen.IsOpen());
    const auto pump = [] { PumpUntil([] { return true; }); };
    // Points of the page away from its heading, which is not red.
    const auto probes = [](const RECT& r) {
        // Two probes sit near the bottom corners, 5 pixels in, and one in the middle 10 pixels
        // above the bottom, all below the heading.
        return std::vector<POINT>{{r.left + 5, r.bottom - 5}, {(r.left + r.right) / 2, r.bottom - 10},
                                  {r.right - 5, r.bottom - 5}};
    };
    const auto inside = [](POINT at, const RECT& r) {
        return at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
    };
    // The dialog's client area bounds each step's place, which the ASSERT_LE checks below keep
    // every step inside.
    RECT client{};
    m_host->GetClientRect(&client);
    struct Step {
        const char* what;
        RECT place; // in the dialog
        bool visible;
    } steps[] = {
        {"shown", {10, 10, 150, 100}, true},
        {"moved", {200, 150, 340, 240}, true},
        {"moved back", {10, 10, 150, 100}, true},
        {"moved and made bigger", {30, 20, 330, 235}, true},
        {"hidden", {30, 20, 330, 235}, false},
        {"moved while hidden", {60, 40, 260, 180}, false},
        {"shown again", {60, 40, 260, 180}, true},
        {"made smaller", {60, 40, 160, 110}, true},
    };
    std::vector<POINT> before;
    for (const Step& step : steps) {
        ASSERT_LE(step.place.right, client.right) << step.what;
        ASSERT_LE(step.place.bottom, client.bottom) << step.what;
        m_host->browser.MoveWindow(step.place.left, step.place.top, step.place.right - step.place.left,
                                   step.place.bottom - step.place.top);
        // ShowWindow is called only when visibility has to change. So the hidden step hides, the
        // moved-while-hidden step moves a hidden control, and the shown-again step shows it at its
        // new place.
        if (step.visible != (m_host->browser.IsWindowVisible() != FALSE))
            m_host->browser.ShowWindow(step.visible ? SW_SHOW : SW_HIDE);
        const RECT now = page.Control();
        const std::vector<POINT> here = probes(now);
        std::vector<POINT> left; // where the page was and is no more
        // Points that were red after the previous step must now not be red, unless the new place
        // still covers them. When the step hides the page, its new points must not be red either.
        // For example, after "moved" all three probes of {10, 10, 150, 100} lie outside the new
        // place and must no longer be red.
        for (POINT at : before) {
            if (!step.visible || !inside(at, now))
                left.push_back(at);
        }
        if (!step.visible)
            left.insert(left.end(), here.begin(), here.end());
        const auto drawnAsItShould = [&] {
            for (POINT at : step.visible ? here : std::vector<POINT>{}) {
                if (!page.IsRed(at))
                    return false;
            }
            for (POINT at : left) {
                if (page.IsRed(at))
                    return false;
            }
            return true;
        };
        // The web process draws a page again at its new size; on a busy machine that takes a while.
        EXPECT_TRUE(zv::user::gtk::test::Eventually(drawnAsItShould, pump, std::chrono::seconds(30)))
            << step.what << ": red at the middle " << page.IsRed(here[1]) << ", the page should "
            << (step.visible ? "show" : "not show");
        // Only a visible step leaves red behind to check next time. After a hidden step, there is
        // nothing that must be cleared.
        before = step.visible ? here : std::vector<POINT>{};
    }
}

// Keys go to the page while one of its fields has the focus, and back to the program's windows
// once the user clicks on them.
TEST_F(WebBrowserGuiTest, TypingGoesWhereTheUserClicked)
{
    ScriptedHttpServer server;
    OpenEchoField(server);
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    std::vector<UINT> dialogKeys;
    // Records the characters that reach the dialog window itself as WM_CHAR. Keys typed into the
    // page must add none.
    const auto watchKeys = [&](const MSG& msg) {
        if (msg.message == WM_CHAR && msg.hwnd == m_host->GetSafeHwnd())
            dialogKeys.push_back(static_cast<UINT>(msg.wParam));
    };
    // Into the field.
    ASSERT_TRUE(zv::user::gtk::test::XdoTool("mousemove " + ClickPoint(screen, true) + " click 1"));
    // One pass of the queue lets the click be handled before the keys are typed.
    PumpUntil([] { return true; });
    ASSERT_TRUE(zv::user::gtk::test::XdoTool("type --delay 20 abc"));
    // The keys reached the field once the echo paragraph holds them. The watcher runs during this
    // wait, so any key leaking to the dialog is caught.
    ASSERT_TRUE(PumpUntil([&] { return m_host->BodyHtml().find("<p id=\"echo\">abc</p>") != std::string::npos; },
                          watchKeys));
    EXPECT_TRUE(dialogKeys.empty());
    // Onto the dialog, outside the page: the keys are the program's again.
    ASSERT_TRUE(zv::user::gtk::test::XdoTool("mousemove " + ClickPoint(screen, false) + " click 1"));
    ASSERT_TRUE(zv::user::gtk::test::XdoTool("type --delay 20 xyz"));
    // Clicking the dialog outside the page gives the keys back to the program. Three WM_CHAR
    // messages reach the dialog, and the page's body never shows the text.
    EXPECT_TRUE(PumpUntil([&] { return dialogKeys.size() >= 3; }, watchKeys));
    EXPECT_EQ(m_host->BodyHtml().find("xyz"), std::string::npos);
}

// Alt+F4 closes the window the page lies in, as it closes any window, also while the page has the
// keyboard.
TEST_F(WebBrowserGuiTest, AltF4ClosesTheWindowAlsoFromThePage)
{
    ScriptedHttpServer server;
    OpenEchoField(server);
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    // The first round starts from the dialog, the second from inside the page. Each round shows
    // the dialog again, because the previous Alt+F4 left it not visible, and waits until X reports
    // a place for it before clicking.
    for (const bool inPage : {false, true}) {
        m_host->ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return screen.PlaceOf(screen.FindNamed("Browser host")).right != 0; }));
        ASSERT_TRUE(zv::user::gtk::test::XdoTool("mousemove " + ClickPoint(screen, inPage) + " click 1"));
        if (inPage) {
            // The page has the keyboard once what is typed shows in it.
            ASSERT_TRUE(zv::user::gtk::test::XdoTool("type --delay 20 a"));
            ASSERT_TRUE(
                PumpUntil([&] { return m_host->BodyHtml().find("<p id=\"echo\">a</p>") != std::string::npos; }));
        }
        ASSERT_TRUE(zv::user::gtk::test::XdoTool("key alt+F4"));
        // The window counts as closed once it is no longer visible.
        EXPECT_TRUE(PumpUntil([&] { return !m_host->IsWindowVisible(); }))
            << (inPage ? "in the page" : "on the dialog");
    }
}

class PageDialog : public CDHtmlDialog {
public:
    // The test below expects the dialog's current URL to contain "/126", matching the second
    // argument.
    PageDialog() : CDHtmlDialog(301, 126) {}
    std::vector<std::string> handled;

protected:
    // Each handler records which click reached it and whether an element was passed, and returns
    // S_OK.
    HRESULT OnButtonOK(IHTMLElement* element)
    {
        handled.push_back(element ? "ok" : "ok without element");
        return S_OK;
    }
    HRESULT OnButtonCancel(IHTMLElement* element)
    {
        handled.push_back(element ? "cancel" : "cancel without element");
        return S_OK;
    }
    DECLARE_DHTML_EVENT_MAP()
};

// Clicks on the elements with ids ButtonOK and ButtonCancel go to the two handlers, and no other
// element is bound.
BEGIN_DHTML_EVENT_MAP(PageDialog)
    DHTML_EVENT_ONCLICK("ButtonOK", OnButtonOK)
    DHTML_EVENT_ONCLICK("ButtonCancel", OnButtonCancel)
END_DHTML_EVENT_MAP()

TEST_F(WebBrowserGuiTest, AnHtmlDialogsClicksReachItsEventMap)
{
    PageDialog dialog;
    ASSERT_TRUE(dialog.Create(301));
    // 190 by 48 dialog units are converted to pixels. The client area must be that template height
    // plus the page height CDHtmlDialog adds.
    RECT templateOnly{0, 0, 190, 48};
    dialog.MapDialogRect(&templateOnly);
    RECT client{};
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.bottom, templateOnly.bottom + CDHtmlDialog::kPageHeight);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog.GetSafeHwnd(), 1007)));
    // Messages are served until the dialog reports a current URL, before any element is looked up.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.m_strCurrentUrl.empty(); }));
    EXPECT_NE(dialog.m_strCurrentUrl.find("/126"), std::string::npos);

    struct Case {
        const char* clicked;
        std::vector<std::string> handled; // all handled so far
    } cases[] = {
        {"ButtonOK", {"ok"}},
        {"Text", {"ok"}}, // bound to nothing: checked with the next click, which comes after it
        {"ButtonCancel", {"ok", "cancel"}},
    };
    for (const Case& c : cases) {
        IHTMLElement* element = nullptr;
        ASSERT_EQ(dialog.GetElement(c.clicked, &element), S_OK) << c.clicked;
        ASSERT_NE(element, nullptr) << c.clicked;
        EXPECT_EQ(element->click(), S_OK);
        element->Release();
        // The wait ends as soon as the list is at least as long as expected. The whole list is
        // then compared, so an extra or wrong entry fails.
        ASSERT_TRUE(PumpUntil([&] { return dialog.handled.size() >= c.handled.size(); })) << c.clicked;
        EXPECT_EQ(dialog.handled, c.handled) << c.clicked;
    }
    // The pointer is set to a non-null value first, so the check below shows GetElement wrote
    // nullptr for an unknown id while still returning S_OK.
    IHTMLElement* none = reinterpret_cast<IHTMLElement*>(1);
    EXPECT_EQ(dialog.GetElement("NoSuchElement", &none), S_OK);
    EXPECT_EQ(none, nullptr);
    dialog.DestroyWindow();
}

} // namespace

// The engine's web process ends under the page (a crash): the page completes as the page saying
// so, and the next navigation loads.
TEST_F(WebBrowserGuiTest, APageWhoseWebProcessEndsSaysSoAndTheNextOneLoads)
{
    ScriptedHttpServer server;
    server.Route("first", "header=Content-Type: text/html\n\n<p>first</p>");
    server.Route("second", "header=Content-Type: text/html\n\n<p>second</p>");
    const std::string first = server.Url("/first");
    ASSERT_TRUE(m_host->NavigateAndWait(first));
    // The web engine's processes are looked for among this test process's descendants. Exactly one
    // must exist, so it is the one serving this page.
    const std::vector<pid_t> engines = zv::testing::DescendantsNamed(getpid(), zv::testing::kWebEngineProcess);
    ASSERT_EQ(engines.size(), 1u);
    const std::size_t completed = m_host->completed.size();
    // SIGKILL ends the process outright. The control must then complete the same URL again, now as
    // the failure page naming the end, and still load the next page.
    ASSERT_EQ(kill(engines[0], SIGKILL), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_host->completed.size() > completed; }))
        << "the page never completed after its web process ended";
    EXPECT_EQ(m_host->completed.back(), first);
    EXPECT_TRUE(TellsLoadFailure(m_host->BodyHtml(), first, "ended")) << m_host->BodyHtml();
    ASSERT_TRUE(m_host->NavigateAndWait(server.Url("/second")));
    EXPECT_NE(m_host->BodyHtml().find("second"), std::string::npos) << m_host->BodyHtml();
}

// Navigations asked for one after another on a fresh view, some before the one ahead completed:
// the last one asked for reaches its server and is the page that shows, the view loading until
// then; the pages before it complete in their order or not at all, replaced.
TEST_F(WebBrowserGuiTest, EveryNavigationAfterABlankPageReachesItsPage)
{
    ScriptedHttpServer server;
    for (const char* name : {"first", "second", "third", "fourth", "fifth", "sixth"})
        server.Route(name, std::string("header=Content-Type: text/html\n\n<html><body>page ") + name +
                               "</body></html>");
    server.Route("hang", "delay_headers=60\nbody=too late");
    const std::string res = "res://" + ProgramPath() + "/125";
    const std::string blank = "about:blank";
    struct Step {
        std::string url;
        bool waitForIt; // completed before the next is asked for
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* body; // what the last page's innerHTML holds; null: it tells why it failed
        bool hangs = false; // the last page never answers: the load bound, made short, ends it
    } cases[] = {
        {"blank then http at once", {{blank, false}, {server.Url("/first"), false}}, "page first"},
        {"blank completed, then http", {{blank, true}, {server.Url("/second"), false}}, "page second"},
        {"blank then res at once", {{blank, false}, {res, false}}, "number 125\n"},
        {"http, blank, http at once",
         {{server.Url("/third"), false}, {blank, false}, {server.Url("/fourth"), false}},
         "page fourth"},
        {"http completed, then blank and http at once",
         {{server.Url("/fifth"), true}, {blank, false}, {server.Url("/sixth"), false}},
         "page sixth"},
        {"blank then a port the engine refuses at once",
         {{blank, false}, {"http://127.0.0.1:1/refused", false}},
         nullptr},
        // The load bound still ends the page after the blank one (whether its request was sent by
        // then or not).
        {"blank then a hung server at once", {{blank, false}, {server.Url("/hang"), false}}, nullptr, true},
    };
    for (const Case& c : cases) {
        // The bound is shortened only for the hanging case and set back to 30 s for the others,
        // since it is set on WebPage as a whole.
        zv::browser::WebPage::SetLoadBound(c.hangs ? std::chrono::milliseconds(1500) : std::chrono::seconds(30));
        // A new host per case means each case starts on a fresh view with no page loaded.
        m_host->DestroyWindow();
        m_host = std::make_unique<BrowserHost>();
        ASSERT_TRUE(m_host->Open(RECT{10, 10, 150, 100})) << c.what;
        std::vector<std::string> asked;
        for (const Step& step : c.steps) {
            asked.push_back(step.url);
            // A step with waitForIt completes before the next is asked for. The others are asked
            // for at once, overlapping the load ahead of them.
            if (step.waitForIt)
                ASSERT_TRUE(m_host->NavigateAndWait(step.url)) << c.what << ": " << step.url;
            else
                ASSERT_EQ(m_host->Navigate(step.url), S_OK) << c.what << ": " << step.url;
        }
        const std::string& last = asked.back();
        bool completeTooSoon = false;
        // The wait ends once the last URL asked for has completed. Until then, every poll that
        // finds the control complete must also find the last URL as its location, or
        // completeTooSoon is set, and a location that cannot be read counts the same.
        ASSERT_TRUE(PumpUntil([&] {
            if (!m_host->completed.empty() && m_host->completed.back() == last)
                return true;
            // Complete may show before its DocumentComplete is handled, but only with the last page
            // in place.
            READYSTATE state = READYSTATE_UNINITIALIZED;
            if (m_host->Web()->get_ReadyState(&state) == S_OK && state == READYSTATE_COMPLETE) {
                BSTR location = nullptr;
                const bool read = m_host->Web()->get_LocationURL(&location) == S_OK && location;
                completeTooSoon = completeTooSoon || !read || Utf8Of(location) != last;
                SysFreeString(location);
            }
            return false;
        })) << c.what << ": completed " << testing::PrintToString(m_host->completed);
        EXPECT_FALSE(completeTooSoon) << c.what;
        // BeforeNavigate2 must have been raised for every URL asked for, in order, with none
        // dropped or repeated.
        EXPECT_EQ(m_host->before, asked) << c.what;
        // Each completed page was asked for, in the order asked.
        auto next = asked.begin();
        // Each search starts after the previous match, so completed must be a subsequence of
        // asked. With asked {third, blank, fourth}, completed {blank, fourth} passes but {blank,
        // third, fourth} fails, because third is looked for only after blank's place.
        for (const std::string& url : m_host->completed) {
            next = std::find(next, asked.end(), url);
            ASSERT_NE(next, asked.end()) << c.what << ": " << url << " completed out of order";
            ++next;
        }
        if (c.body) {
            EXPECT_EQ(m_host->BodyHtml(), c.body) << c.what;
        } else {
            // An empty why means only the heading and the last URL are required in the failure
            // page.
            EXPECT_TRUE(TellsLoadFailure(m_host->BodyHtml(), last, "")) << c.what << ": " << m_host->BodyHtml();
        }
        // When the last URL belongs to this server, the server must have recorded a request for
        // its route, the part after the last '/', such as "fourth". The hanging case is left out.
        if (last.rfind(server.Url("/"), 0) == 0 && !c.hangs) {
            EXPECT_TRUE(server.Recorded(last.substr(last.rfind('/') + 1)).has_value()) << c.what;
        }
    }
}
