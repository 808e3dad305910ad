/*
 * Provides the skin COM object, which is at once the engine that loads a skin document and a
 * control that a host can place as a child window. LoadSkin parses a file into m_skin. ApplyForm
 * then hands that document and the shared event target to SkinForm::Apply, which takes over a host
 * window, and GetRootElement wraps such a form in an element object. Invoke routes late-bound
 * calls to the same methods by dispatch id. LoadSkin must succeed before ApplyForm or GetMenuLook,
 * which otherwise return E_UNEXPECTED.
 */
#include "platform/skin/skin_control.h"

#include "platform/skin/skin_dispatch.h"
#include "platform/skin/skin_element_object.h"
#include "platform/skin/skin_form.h"
#include "platform/skin/skin_loader.h"
#include "platform/skin/skin_window_class.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/win32/com.h"
#include "platform/win32/com_object.h"
#include "platform/win32/last_error.h"

#include <filesystem>

namespace zv::skin {
namespace {

// Win32 error codes, wrapped by HRESULT_FROM_WIN32 in LoadSkin: the first when the path names no
// regular file, the second when the file is there but does not load.
constexpr DWORD kErrorFileNotFound = 2;
constexpr DWORD kErrorBadFormat = 11;

// The control's window: paints the parent's form under it, passes the mouse on to that form and
// tells its control when it goes.
LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class SkinControl final : public win32::ComObject<ISkinEngine, ISkinElementWindow, ISkinMenuLook, IZvHostedControl> {
public:
    // The event target learns which engine it fires for; the destructor clears this again, since
    // forms keep the target after the engine is gone.
    SkinControl() { m_events->SetOwner(static_cast<ISkinEngine*>(this)); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return win32::QueryInterfaceFrom({{IID_IUnknown, static_cast<ISkinEngine*>(this)},
                                          {IID_IDispatch, static_cast<ISkinEngine*>(this)},
                                          {IID_ISkinEngine, static_cast<ISkinEngine*>(this)},
                                          {IID_ISkinElementWindow, static_cast<ISkinElementWindow*>(this)},
                                          {IID_ISkinMenuLook, static_cast<ISkinMenuLook*>(this)},
                                          {IID_IZvHostedControl, static_cast<IZvHostedControl*>(this)}},
                                         riid, ppv);
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return NamesToDispids(names, count, ids);
    }
    // Each case checks the argument count before reading arguments by position, then calls the
    // matching interface method; a window travels as a 64-bit integer and is cast back to HWND.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        const InvokeArguments args(params);
        HRESULT hr = S_OK;
        std::u16string text;
        LONGLONG window = 0;
        switch (id) {
        case kDispLoadSkin:
            if (FAILED(hr = args.Count(1)) || FAILED(hr = args.Text(0, &text)))
                return hr;
            return LoadSkin(text.c_str());
        case kDispApplyForm:
            // Argument 0 is the host window, argument 1 the form name.
            if (FAILED(hr = args.Count(2)) || FAILED(hr = args.Integer(0, &window)) || FAILED(hr = args.Text(1, &text)))
                return hr;
            return ApplyForm(reinterpret_cast<HWND>(window), text.c_str());
        case kDispGetRootElement: {
            ISkinRootElement* root = nullptr;
            if (FAILED(hr = args.Count(1)) || FAILED(hr = args.Integer(0, &window)) ||
                FAILED(hr = GetRootElement(reinterpret_cast<HWND>(window), &root)))
                return hr;
            ReturnUnknown(result, root);
            return S_OK;
        }
        case kDispGetWindow:
            // Reads the member directly, so it is 0 before CreateControlWindow and again after the
            // window is gone.
            ReturnInteger(result, reinterpret_cast<LONGLONG>(m_window));
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    // Engine.
    HRESULT LoadSkin(LPCOLESTR path) override
    {
        const std::string file = Utf8(path);
        std::error_code error;
        // An empty path fails here too, before any load is tried; the message quotes the converted
        // UTF-8 path.
        if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
            m_lastError = "\"" + file + "\" is not a file";
            return HRESULT_FROM_WIN32(kErrorFileNotFound);
        }
        // A failed load leaves the skin loaded earlier in place; only the error text changes.
        SkinLoadResult loaded = LoadSkinFile(file);
        if (!loaded.skin) {
            m_lastError = std::move(loaded.error);
            return HRESULT_FROM_WIN32(kErrorBadFormat);
        }
        m_skin = std::move(loaded.skin);
        m_lastError.clear();
        return S_OK;
    }
    HRESULT ApplyForm(HWND window, LPCOLESTR formName) override
    {
        if (!m_skin)
            return E_UNEXPECTED;
        const ElementSpec* form = m_skin->FindForm(Utf8(formName));
        if (!form)
            return kSkinNotFound;
        // The form gets its own reference to the document, so a later LoadSkin on this engine does
        // not pull the skin from under forms already applied. E_HANDLE covers every refusal by
        // Apply, such as a window of another thread.
        return SkinForm::Apply(window, m_skin, *form, m_events) ? S_OK : E_HANDLE;
    }
    HRESULT GetRootElement(HWND window, ISkinRootElement** root) override
    {
        if (!root)
            return E_POINTER;
        *root = nullptr;
        std::shared_ptr<SkinForm> form = SkinForm::Of(window);
        if (!form)
            return kSkinNotFound;
        // Index 0 is the form's root node. The caller keeps the reference QueryInterface adds, and
        // the one from creation is dropped right after.
        IUnknown* element = NewSkinElement(std::move(form), 0);
        const HRESULT hr = element->QueryInterface(IID_ISkinRootElement, reinterpret_cast<void**>(root));
        element->Release();
        return hr;
    }

    // The control's own window.
    HRESULT GetWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = m_window;
        return S_OK;
    }
    HRESULT GetParentElement(ISkinElement** parent) override
    {
        if (!parent)
            return E_POINTER;
        *parent = nullptr;
        // The control lies inside no element, so it reports no parent with S_FALSE rather than an
        // error.
        return S_FALSE;
    }

    // The loaded skin's menus.
    HRESULT GetMenuLook(SkinMenuLook* look) override
    {
        if (!look)
            return E_POINTER;
        if (!m_skin)
            return E_UNEXPECTED;
        const MenuLook& menu = m_skin->menu;
        *look = SkinMenuLook{menu.font, menu.background, menu.text, menu.highlight, menu.highlightText, menu.grayed};
        return S_OK;
    }

    // Hosting contract.
    HRESULT CreateControlWindow(HWND parent, const RECT* rect, UINT id, DWORD style, LPCSTR text,
                                HWND* window) override
    {
        if (!rect || !window)
            return E_INVALIDARG;
        *window = nullptr;
        // One window per control: a second call fails until WindowGone has cleared the first.
        if (m_window)
            return E_UNEXPECTED;
        RegisterSkinWindowClass(kSkinControlClass, ControlWindowProc, CS_DBLCLKS);
        HWND made = CreateWindowExA(0, kSkinControlClass, text ? text : "", style | WS_CHILD | WS_CLIPSIBLINGS,
                                    rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, parent,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
        if (!made) {
            const DWORD error = GetLastError();
            return error ? HRESULT_FROM_WIN32(error) : E_FAIL; // never a success without a window
        }
        // The window procedure finds this object through the user data; no reference is taken, so
        // the destructor clears it before the object goes.
        SetWindowLongPtrA(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_window = made;
        *window = made;
        return S_OK;
    }
    HRESULT SetEventSink(IDispatch* sink) override
    {
        m_events->SetSink(sink);
        return S_OK;
    }
    // Called from WM_NCDESTROY so m_window never names a destroyed window.
    void WindowGone() { m_window = nullptr; }

    const std::string& LastError() const { return m_lastError; }

private:
    ~SkinControl()
    {
        // Forms applied through this engine outlive it and fire nowhere from here on.
        m_events->SetOwner(nullptr);
        m_events->SetSink(nullptr);
        // A window already destroyed, or no longer valid, needs nothing more.
        if (!m_window || !IsWindow(m_window))
            return;
        // Cleared first so the WM_NCDESTROY that DestroyWindow sends finds no control to call back
        // into.
        SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
        // DestroyWindow works only on the thread that made the window; from another thread the
        // window stays, cut off from this object.
        if (GetWindowThreadProcessId(m_window, nullptr) == user::CurrentThreadId())
            DestroyWindow(m_window);
    }

    // Shared with every form applied from it, so the document lives as long as the last of them.
    std::shared_ptr<const SkinDocument> m_skin;
    std::shared_ptr<SkinEventTarget> m_events = std::make_shared<SkinEventTarget>();
    std::string m_lastError;
    HWND m_window = nullptr;
};

LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCDESTROY is the last message the window gets, so it is where the control learns its
    // window is gone.
    if (message == WM_NCDESTROY) {
        if (auto* control = reinterpret_cast<SkinControl*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
            control->WindowGone();
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_ERASEBKGND)
        return 1;
    if (message == WM_PAINT) {
        PaintFormUnder(window);
        return 0;
    }
    HWND parent = GetParent(window);
    // Mouse messages go to the parent only while a skin form is applied to it; otherwise the
    // control handles them itself.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && SkinForm::Of(parent)) {
        if (message == WM_MOUSEWHEEL)
            return SendMessageA(parent, message, wParam, lParam); // screen coordinates already
        // The point is moved from this window's client coordinates into the parent's, so the form
        // hit-tests the same spot it shows under the control.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        MapWindowPoints(window, parent, &point, 1);
        // The form's handler may close the parent, and this window with it.
        return SendMessageA(parent, message, wParam,
                            MAKELPARAM(static_cast<unsigned>(point.x), static_cast<unsigned>(point.y)));
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

HRESULT CreateSkinControl(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The object cannot be aggregated, so any outer unknown is refused after *ppv is cleared.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return win32::HandOutNewObject(new SkinControl(), riid, ppv);
}

void RegisterSkinControlClass() { win32::RegisterComClass(CLSID_ZelvanteSkin, CreateSkinControl); }

std::string LastSkinError(IUnknown* control)
{
    ISkinEngine* engine = nullptr;
    // A null pointer or an object that does not answer ISkinEngine gives an empty string.
    if (!control || FAILED(control->QueryInterface(IID_ISkinEngine, reinterpret_cast<void**>(&engine))))
        return {};
    // The engine pointer is cast down to SkinControl to read the text, and the reference
    // QueryInterface added is released before returning.
    const std::string error = static_cast<SkinControl*>(engine)->LastError();
    engine->Release();
    return error;
}

} // namespace zv::skin
