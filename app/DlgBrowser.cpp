/*
 * Hosts an HTML view inside a skinned dialog. Initialisation loads the skin file from the program
 * folder, applies the browser form, places the view over the form's frame element and opens the
 * stored URL. A failure shows an error and posts a close. Clicks on the skin's close button, and
 * Cancel in mode 0, go through CloseByMode, which hides or ends the dialog and tells the main
 * window. Each completed top-level page records its URL and body HTML, which the registration
 * subclass reads to end itself.
 */
#include "app/DlgBrowser.h"

#include "app/DlgZelvante.h"
#include "app/ProgramMessages.h"
#include "app/SkinElementRef.h"
#include "app/ZelvanteApp.h"
#include "platform/afx/message_map.h"
#include "platform/browser/page_text.h"
#include "platform/user/message_box.h"
#include "platform/win32/modules.h"

#include <strings.h>

using zv::win32::ComRef;
using zv::win32::ProgramFolder;

namespace {

constexpr const char* kSkinLoadError =
    "Error instantiating skin.\r\nTry reinstalling application to solve the problem.";

// Whether two interface pointers are the same object (COM identity: their IUnknown).
bool SameObject(IUnknown* a, IUnknown* b)
{
    // A null pointer never matches, so an event without a browser is never taken as the dialog's
    // own.
    if (a == nullptr || b == nullptr)
        return false;
    const ComRef<IUnknown> left = QuerySkin<IUnknown>(a, IID_IUnknown);
    const ComRef<IUnknown> right = QuerySkin<IUnknown>(b, IID_IUnknown);
    // COM identity requires comparing the IUnknown pointers. If the left query yields nothing, the
    // result is false.
    return left && left.get() == right.get();
}

// The page address an event carries: a BSTR, or a reference to one.
bool ReadUrl(const VARIANT* url, std::string& text)
{
    // An event may pass a VARIANT by reference to another VARIANT; that reference is unwrapped
    // once before the type is read.
    if (url != nullptr && url->vt == (VT_BYREF | VT_VARIANT))
        url = url->pvarVal;
    if (url == nullptr)
        return false;
    if (url->vt == VT_BSTR) {
        text = zv::browser::Utf8Of(url->bstrVal);
        return true;
    }
    if (url->vt == (VT_BYREF | VT_BSTR) && url->pbstrVal != nullptr) {
        text = zv::browser::Utf8Of(*url->pbstrVal);
        return true;
    }
    // Other types leave text untouched, so the caller keeps its previous URL.
    return false;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgBrowser, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CDlgBrowser, CDialog)
    ON_EVENT(CDlgBrowser, CDlgBrowser::kSkinControlId, kSkinEventClick, OnBrowserSkinEvent, VTS_UNKNOWN)
    ON_EVENT(CDlgBrowser, kHtmlViewId, DISPID_BEFORENAVIGATE2, OnBeforeNavigate2,
             VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
    ON_EVENT(CDlgBrowser, kHtmlViewId, DISPID_DOCUMENTCOMPLETE, OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

CDlgBrowser::CDlgBrowser(LPCSTR url, CWnd* parent, int closeMode) : CDialog(IDD, parent), m_nCloseMode(closeMode)
{
    if (url != nullptr)
        m_strUrl = url;
}

CDlgBrowser::~CDlgBrowser() = default;

BOOL CDlgBrowser::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The close is posted, so it runs only after OnInitDialog has returned TRUE.
    if (!LoadBrowserSkin()) {
        MessageBoxA(m_hWnd, kSkinLoadError, nullptr, MB_OK);
        PostMessage(WM_CLOSE);
        return TRUE;
    }
    // Without the frame element the browser is still made, with no size.
    m_htmlWnd.CreateView(GetSkinElementRect(kBrowserFrameElement), this);
    if (!m_strUrl.empty())
        Navigate(m_strUrl.c_str());
    return TRUE;
}

bool CDlgBrowser::LoadBrowserSkin()
{
    // The dialog's own engine: the form's events then come to this dialog's skin control.
    CWnd* control = GetDlgItem(kSkinControlId);
    IUnknown* unknown = control != nullptr ? control->GetControlUnknown() : nullptr;
    // Without the skin control there is no engine, and the dialog takes the failure path.
    m_pSkinEngine = QuerySkin<ISkinEngine>(unknown, IID_ISkinEngine);
    if (!m_pSkinEngine)
        return false;
    const std::string path = ProgramFolder() + "/Zelvante.skn";
    if (FAILED(m_pSkinEngine->LoadSkin(SkinText(path.c_str()).c_str())) ||
        FAILED(m_pSkinEngine->ApplyForm(m_hWnd, SkinText(kBrowserFormName).c_str())))
        return false;
    ISkinRootElement* form = nullptr;
    if (FAILED(m_pSkinEngine->GetRootElement(m_hWnd, &form)) || form == nullptr)
        return false;
    m_pSkinForm = ComRef<ISkinRootElement>::Adopt(form);
    return true;
}

RECT CDlgBrowser::GetSkinElementRect(const char* elementName)
{
    // The rect stays all zeros when the form has no element of that name.
    RECT rect{0, 0, 0, 0};
    const SkinRef<ISkinElement> element =
        FindSkinElement<ISkinElement>(m_pSkinForm.get(), elementName, IID_ISkinElement);
    if (element)
        SkinElementClientRect(element.get(), &rect);
    return rect;
}

void CDlgBrowser::Navigate(const char* url)
{
    // A null or empty address is ignored, and the page already shown stays.
    if (url != nullptr && *url != 0)
        m_htmlWnd.Navigate(url);
}

bool CDlgBrowser::OnBrowserSkinEvent(IUnknown* element)
{
    // The name is compared without case. Clicks on any other element return false and are left
    // unhandled.
    if (strcasecmp(SkinElementName(element).c_str(), kBrowserCloseButton) != 0)
        return false;
    CloseByMode();
    return true;
}

// Only Cancel in mode 0 posts BrowserClosedMessage; in other modes, Cancel ends the dialog through
// the base class without it.
void CDlgBrowser::OnCancel()
{
    // A modal run the user leaves so has ended without its answer.
    if (m_nCloseMode == 0)
        CloseByMode();
    else
        CDialog::OnCancel();
}

void CDlgBrowser::CloseByMode()
{
    // Mode 0 keeps the window alive but hidden, with a blank page, so it can be shown again; other
    // modes end the modal run with 1. Both paths post BrowserClosedMessage to the main window, if
    // there is one.
    if (m_nCloseMode == 0) {
        ShowWindow(SW_HIDE);
        m_htmlWnd.Navigate("about:blank");
    } else {
        EndDialog(1);
    }
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(BrowserClosedMessage, 0, 0);
}

// The handler is empty and leaves the cancel flag untouched, so navigation goes ahead.
void CDlgBrowser::OnBeforeNavigate2(IDispatch*, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL*) {}

bool CDlgBrowser::IsOwnBrowser(IDispatch* browser) const
{
    return m_htmlWnd.m_hWnd != nullptr && SameObject(browser, m_htmlWnd.GetControlUnknown());
}

void CDlgBrowser::OnDocumentComplete(IDispatch* browser, VARIANT* url)
{
    // Frames complete too; only the top-level page is the dialog's.
    if (!IsOwnBrowser(browser))
        return;
    // The body is cleared first, so a page whose body cannot be read leaves it empty rather than
    // holding the previous page's.
    m_strBody.clear();
    ReadUrl(url, m_strUrl);
    const ComRef<IHTMLElement> body = m_htmlWnd.GetBody();
    BSTR html = nullptr;
    if (body && SUCCEEDED(body->get_innerHTML(&html))) {
        m_strBody = zv::browser::Utf8Of(html);
        // get_innerHTML hands over a BSTR that is freed here after conversion.
        SysFreeString(html);
    }
}

BOOL CDlgBrowser::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_RBUTTONDOWN && msg->message != WM_RBUTTONDBLCLK)
        return CDialog::PreTranslateMessage(msg);
    // Right clicks are always swallowed, so the page's own context menu never appears. The skin
    // menu opens only when the parent is a permanent main dialog window.
    auto* main = dynamic_cast<CDlgZelvante*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    if (main != nullptr) {
        POINT cursor{};
        GetCursorPos(&cursor);
        main->TrackSkinMenu(2, cursor.x, cursor.y);
    }
    return TRUE;
}

void CDlgBrowser::OnDestroy()
{
    // The page goes before the window it lies over.
    if (m_htmlWnd.m_hWnd != nullptr)
        m_htmlWnd.DestroyWindow();
    // The skin form is released before the base class's destroy runs.
    m_pSkinForm = {};
    CDialog::OnDestroy();
}

void CDlgHostRegister::OnDocumentComplete(IDispatch* browser, VARIANT* url)
{
    // The base handler runs first, so GetBody already holds this page's body.
    CDlgBrowser::OnDocumentComplete(browser, url);
    // The server's page says a sign-up is complete by a body that begins with '1'.
    if (IsOwnBrowser(browser) && !GetBody().empty() && GetBody()[0] == '1')
        EndDialog(1);
}
