#include "app/DlgHtmlCtrl.h"

#include "platform/afx/afx_app.h"
#include "platform/browser/page_text.h"
#include "platform/win32/paths.h"
#include "platform/win32/variant.h"

#include <chrono>
#include <strings.h>
#include <thread>

using zv::win32::ComRef;

namespace {

constexpr const char* kChatPageName = "chat.html";
// The one style element the page's own sheet lives in.
constexpr const char* kPageStyleId = "zv-page-style";
// The pause between readyState polls, so the wait does not spin. With kPageWaitMs at 10000 there
// are at most about 2000 sleeps before the deadline ends the wait.
constexpr auto kIdleStep = std::chrono::milliseconds(5);

// Serves every message waiting for this thread; false when WM_QUIT came (it is posted again for
// the loop that owns it).
bool ServePendingMessages()
{
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is posted again so the outer loop still sees it and ends; if it were swallowed
        // here, the application would keep running.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

// True when readyState reads "complete" in any letter case. A failed query sets *failed and
// returns false, so the caller stops at once instead of waiting out the deadline. The function
// only ever sets *failed, so the caller must start it at false.
bool ReadsComplete(IHTMLDocument2* document, bool* failed)
{
    BSTR state = nullptr;
    if (FAILED(document->get_readyState(&state))) {
        *failed = true;
        return false;
    }
    const std::string text = zv::browser::Utf8Of(state);
    SysFreeString(state);
    return strcasecmp(text.c_str(), "complete") == 0;
}

} // namespace

CDlgHtmlCtrl::CDlgHtmlCtrl() : CDialog(IDD, nullptr) {}

std::string CDlgHtmlCtrl::ChatPageUrl()
{
    // A result of 0 is a failed call. A result equal to the buffer size may be a cut-off path.
    // Either way the URL is empty.
    char path[4096];
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(AfxGetResourceHandle()), path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return {};
    return "res://" + std::string(path, length) + "/" + kChatPageName;
}

void CDlgHtmlCtrl::LoadChatPage()
{
    const std::string url = ChatPageUrl();
    if (!url.empty())
        m_htmlWnd.Navigate(url.c_str());
    const ComRef<IHTMLDocument2> document = m_htmlWnd.GetDocument();
    if (!document)
        return;
    // The page is local, yet its load runs on the display: the thread's messages are served
    // meanwhile, and a page that never reads "complete" (or cannot be asked) ends the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPageWaitMs);
    bool failed = false;
    // The loop ends on "complete", on a failed query, on WM_QUIT or at the deadline. In every case
    // the style and font size below are still applied to whatever document is there.
    while (!ReadsComplete(document.get(), &failed) && !failed) {
        if (!ServePendingMessages() || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(kIdleStep);
    }
    ApplyPageStyle();
    SetFontSize(m_nFontSize);
}

void CDlgHtmlCtrl::AppendHtml(const char* text)
{
    // Null throws away every line appended so far by loading the empty page again.
    if (text == nullptr) {
        LoadChatPage();
        return;
    }
    if (!m_htmlWnd.GetDocument())
        LoadChatPage();
    const ComRef<IHTMLElement> body = m_htmlWnd.GetBody();
    if (!body)
        return;
    // "beforeEnd" makes each line the body's last content, so lines appear in the order they were
    // appended. If either BSTR cannot be made, the line is dropped.
    BSTR where = zv::browser::NewBstr("beforeEnd");
    BSTR html = zv::browser::NewBstr(std::string(text) + "\n");
    if (where != nullptr && html != nullptr)
        body->insertAdjacentHTML(where, html);
    SysFreeString(where);
    SysFreeString(html);
}

void CDlgHtmlCtrl::SetFontSize(int n)
{
    // The size is stored before the body check. A view with no body yet keeps it, and the next
    // LoadChatPage applies it. For example, n = 0 or n = -3 is stored as 1.
    m_nFontSize = n > 0 ? n : 1;
    const ComRef<IHTMLElement> body = m_htmlWnd.GetBody();
    IHTMLStyle* rawStyle = nullptr;
    if (!body || FAILED(body->get_style(&rawStyle)) || rawStyle == nullptr)
        return;
    const ComRef<IHTMLStyle> style = ComRef<IHTMLStyle>::Adopt(rawStyle);
    VARIANT size;
    VariantInit(&size);
    size.vt = VT_BSTR;
    // For example, n = 3 gives "15pt".
    size.bstrVal = zv::browser::NewBstr(std::to_string(5LL * m_nFontSize) + "pt");
    if (size.bstrVal != nullptr)
        style->put_fontSize(size);
    // VariantClear frees the BSTR held in bstrVal.
    VariantClear(&size);
    BSTR margin = zv::browser::NewBstr("3 3 3 3");
    if (margin != nullptr)
        style->put_margin(margin);
    SysFreeString(margin);
}

void CDlgHtmlCtrl::SetPageStyle(const std::string& css)
{
    // The sheet is stored first, so a load started here applies it through LoadChatPage and
    // ApplyPageStyle.
    m_strPageStyle = css;
    if (!m_htmlWnd.GetDocument())
        LoadChatPage();
    else
        ApplyPageStyle();
}

void CDlgHtmlCtrl::ApplyPageStyle()
{
    const ComRef<IHTMLDocument2> document = m_htmlWnd.GetDocument();
    // An empty sheet leaves any style element already in the page as it is.
    if (m_strPageStyle.empty() || !document)
        return;
    // getElementById belongs to IHTMLDocument3, which is queried from the document. If the query
    // fails, the element counts as absent and a new one is inserted.
    void* raw = nullptr;
    const ComRef<IHTMLDocument3> byId = ComRef<IHTMLDocument3>::Adopt(
        SUCCEEDED(document->QueryInterface(IID_IHTMLDocument3, &raw)) ? static_cast<IHTMLDocument3*>(raw) : nullptr);
    IHTMLElement* rawStyle = nullptr;
    BSTR id = zv::browser::NewBstr(kPageStyleId);
    if (byId && id != nullptr)
        byId->getElementById(id, &rawStyle);
    SysFreeString(id);
    const ComRef<IHTMLElement> style = ComRef<IHTMLElement>::Adopt(rawStyle);
    // The element already exists, so only its content is replaced; repeated calls keep a single
    // sheet.
    if (style) {
        BSTR sheet = zv::browser::NewBstr(m_strPageStyle);
        if (sheet != nullptr)
            style->put_innerHTML(sheet);
        SysFreeString(sheet);
        return;
    }
    // The sheet goes before the body, so the lines appended to the body stay all it holds.
    const ComRef<IHTMLElement> body = m_htmlWnd.GetBody();
    if (!body)
        return;
    BSTR where = zv::browser::NewBstr("beforeBegin");
    // The element carries kPageStyleId, so the next call finds it and replaces its content instead
    // of adding a second sheet.
    BSTR html = zv::browser::NewBstr("<style id=\"" + std::string(kPageStyleId) + "\">" + m_strPageStyle + "</style>");
    if (where != nullptr && html != nullptr)
        body->insertAdjacentHTML(where, html);
    SysFreeString(where);
    SysFreeString(html);
}
