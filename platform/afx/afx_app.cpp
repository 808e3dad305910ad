/*
 * Implements the application object and the framework's global calls. Each CWinApp tries to
 * register itself in an atomic global when constructed, and the free functions (AfxGetApp,
 * AfxGetMainWnd, AfxMessageBox, AfxLoadString) read it from there. AfxWinMain fixes the order of
 * calls: SetCommandLine fills in names, loop thread and help path, then InitInstance runs, then
 * either Run's message loop or ExitInstance directly. Run and AfxPumpPendingMessages both offer
 * each message to PreTranslateMessage before translating and dispatching it, and that walk climbs
 * parents and owners to the main window. Profile calls forward to a Profile that SetRegistryKey
 * builds from the key and the profile name.
 */
#include "platform/afx/afx_app.h"

#include "platform/afx/afx_menu.h"
#include "platform/afx/afx_wnd.h"
#include "platform/user/input.h"
#include "platform/user/message_box.h"
#include "platform/user/resource_images.h"
#include "platform/user/resource_strings.h"
#include "platform/win32/paths.h"

#include <atomic>
#include <cstring>

namespace {

// Holds the first CWinApp constructed while it is null; only that object's destructor sets it back
// to null, since these two compare-exchanges are its only writers.
std::atomic<CWinApp*> g_app{nullptr};

std::string ProgramName(const char* path)
{
    std::string name = path ? path : "";
    // Both separators count, so "/opt/bin/shotbox.exe" and "C:\bin\shotbox.exe" both become
    // "shotbox"; a null path gives an empty name.
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    // The dot must be past position 0, so a name that is only a leading-dot word such as
    // ".profile" is kept whole.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

} // namespace

// The constructing thread counts as the loop's thread until SetCommandLine records the thread that
// starts the program.
CWinApp::CWinApp(LPCSTR appName) : m_threadId(zv::user::CurrentThreadId())
{
    if (appName) {
        m_appName = appName;
        // The name is copied into m_appName, so m_pszAppName points into storage the object owns,
        // not into the caller's string.
        m_pszAppName = m_appName.c_str();
    }
    CWinApp* none = nullptr;
    // The exchange succeeds only while no application is registered, so AfxGetApp never returns a
    // second CWinApp constructed while the first is alive.
    g_app.compare_exchange_strong(none, this);
}

CWinApp::~CWinApp()
{
    CWinApp* self = this;
    // Clears the global only if it still points here, so destroying an unregistered second
    // application leaves the first one reachable.
    g_app.compare_exchange_strong(self, nullptr);
}

const AFX_MSGMAP* CWinApp::GetThisMessageMap()
{
    // The table holds only the all-zero terminating entry, so this class adds no handlers of its
    // own and the map names CCmdTarget's map as its base.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

const AFX_MSGMAP* CWinApp::GetMessageMap() const
{
    return GetThisMessageMap();
}

void CWinApp::SetCommandLine(int argc, char** argv)
{
    // The loop runs on the thread that starts the application.
    m_threadId = zv::user::CurrentThreadId();
    m_exeName = ProgramName(argc > 0 ? argv[0] : nullptr);
    m_pszExeName = m_exeName.c_str();
    m_commandLine.clear();
    // Arguments after argv[0] are joined by single spaces: {"x", "/min", "/play"} gives "/min
    // /play", and an argc of 1 leaves the line empty.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            m_commandLine += ' ';
        m_commandLine += argv[i];
    }
    // m_lpCmdLine points into m_commandLine, so it holds only until a later SetCommandLine
    // rebuilds the string.
    m_lpCmdLine = m_commandLine.data();
    // Only an application constructed without a name gets one here: the AFX_IDS_APP_TITLE string
    // if the resources have it, otherwise the program's file name.
    if (!m_pszAppName) {
        if (!AfxLoadString(AFX_IDS_APP_TITLE, m_appName))
            m_appName = m_exeName;
        m_pszAppName = m_appName.c_str();
    }
    // The profile name follows the title on every call, replacing any value set before.
    m_pszProfileName = m_pszAppName;
    // A help path set before this call is kept; otherwise one is derived from the module's own
    // path.
    if (!m_pszHelpFilePath) {
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
        // A length of 0 or one filling the whole buffer gives an empty base, so the help path
        // becomes just the extension.
        std::string help(path, length > 0 && length < sizeof path ? length : 0);
        // The last dot is dropped only when no '/' follows it: "/opt/app.exe" becomes "/opt/app",
        // which then ends in ".hlp".
        if (const auto dot = help.rfind('.'); dot != std::string::npos && help.find('/', dot) == std::string::npos)
            help.erase(dot);
        // The extension follows the help type chosen so far; a later EnableHtmlHelp rewrites a
        // trailing ".hlp".
        SetHelpFilePath((help + (m_eHelpType == afxHTMLHelp ? ".chm" : ".hlp")).c_str());
    }
}

void CWinApp::EnableHtmlHelp()
{
    m_eHelpType = afxHTMLHelp;
    // Only a trailing ".hlp" is swapped, so a set ".chm" path or any other extension, and a path
    // shorter than four characters, stay as they are.
    if (m_pszHelpFilePath && m_helpFilePath.size() >= 4 &&
        m_helpFilePath.compare(m_helpFilePath.size() - 4, 4, ".hlp") == 0) {
        m_helpFilePath.replace(m_helpFilePath.size() - 4, 4, ".chm");
        // replace may reallocate the string, so the pointer is taken again.
        m_pszHelpFilePath = m_helpFilePath.c_str();
    }
}

void CWinApp::SetHelpFilePath(LPCSTR path)
{
    // A null path stores an empty string, and the pointer is still non-null, so SetCommandLine
    // will not derive a default afterwards.
    m_helpFilePath = path ? path : "";
    m_pszHelpFilePath = m_helpFilePath.c_str();
}

bool CWinApp::IsAppThread() const
{
    return m_threadId == zv::user::CurrentThreadId();
}

int CWinApp::Run()
{
    MSG msg;
    for (;;) {
        // The count restarts after every message, so OnIdle(0) comes once per idle period; idle
        // calls stop when a message is waiting or OnIdle returns FALSE.
        LONG idleCount = 0;
        while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
        }
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // GetMessage returns 0 for WM_QUIT; its wParam becomes m_nExitCode, which the base
        // ExitInstance returns.
        if (got == 0) {
            m_nExitCode = static_cast<int>(msg.wParam);
            return ExitInstance();
        }
        // A negative result reports an error, so the unfilled message is not dispatched and the
        // loop waits again.
        if (got < 0)
            continue;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

BOOL AfxPumpPendingMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessage has already removed the quit, so it is posted again with the same code for
        // the enclosing loop to find, and pumping stops with FALSE.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        // Going through AfxPreTranslateMessage means that on a thread other than the application's
        // only the parent walk applies.
        if (!AfxPreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return TRUE;
}

namespace {

// Offers the message to the framework windows from its target up through parents and owners
// (GetParent of a pop-up is its owner), up to `stop` or the end of the line; TRUE when one took it.
BOOL WalkUpTo(HWND stop, MSG* msg)
{
    for (HWND hWnd = msg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        // Only windows with a permanent CWnd are offered the message; handles without one are
        // passed over, but the walk goes on through their parents.
        if (CWnd* wnd = CWnd::FromHandlePermanent(hWnd); wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        // stop is tested after it has been offered the message, so the main window gets its turn;
        // a null stop walks to the top of the chain.
        if (hWnd == stop)
            break;
    }
    return FALSE;
}

} // namespace

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    // The keys of every window of the program reach the main window, through the windows between
    // (the focus may lie in a pop-up the main window owns)...
    const HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // For a child of a pop-up owned by the main window, the order is child, pop-up, main, and the
    // first TRUE ends it.
    if (WalkUpTo(main, msg))
        return TRUE;
    // Without a main window, or for a thread message with no window, the walk is the whole answer.
    if (!main || !msg->hwnd)
        return FALSE;
    // ...and those of a window outside its family are offered to it last.
    for (HWND hWnd = msg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        if (hWnd == main)
            return FALSE;
    }
    return m_pMainWnd->PreTranslateMessage(msg);
}

BOOL AfxWalkPreTranslateTree(MSG* msg)
{
    return WalkUpTo(nullptr, msg);
}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    CWinApp* app = AfxGetApp();
    // On the application's thread the virtual PreTranslateMessage runs, so a derived application
    // can intercept; elsewhere, or with no application, only the walk runs and there is no
    // main-window fallback.
    return app && app->IsAppThread() ? app->PreTranslateMessage(msg) : AfxWalkPreTranslateTree(msg);
}

BOOL CWinApp::OnIdle(LONG count)
{
    // Temporary window and menu objects are freed only on the first idle call after a message;
    // FALSE asks for no further idle calls until the next message.
    if (count == 0) {
        CWnd::DeleteTempMap();
        CMenu::DeleteTempMap();
    }
    return FALSE;
}

void CWinApp::SetRegistryKey(LPCSTR key)
{
    m_registryKey = key ? key : "";
    m_pszRegistryKey = m_registryKey.c_str();
    // The profile name is used if set, else the title; after SetCommandLine both hold the title.
    m_profile = zv::win32::Profile(m_registryKey, m_pszProfileName ? m_pszProfileName : (m_pszAppName ? m_pszAppName : ""));
    // The profile is also installed process-wide, where ApplicationProfile reads it back.
    zv::win32::SetApplicationProfile(m_profile);
}

void CWinApp::SetRegistryKey(UINT stringId)
{
    std::string key;
    // A missing string leaves the current key and profile unchanged.
    if (AfxLoadString(stringId, key))
        SetRegistryKey(key.c_str());
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) const
{
    return m_profile.GetProfileInt(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) const
{
    return m_profile.WriteProfileInt(section, entry, value);
}

std::string CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) const
{
    return m_profile.GetProfileString(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) const
{
    return m_profile.WriteProfileString(section, entry, value);
}

BOOL CWinApp::GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes) const
{
    *data = nullptr;
    *bytes = 0;
    std::vector<BYTE> stored;
    if (!m_profile.GetProfileBinary(section, entry, stored))
        return FALSE;
    *data = new BYTE[stored.size()];
    std::memcpy(*data, stored.data(), stored.size());
    *bytes = static_cast<UINT>(stored.size());
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes) const
{
    return m_profile.WriteProfileBinary(section, entry, data, bytes);
}

HICON CWinApp::LoadIcon(UINT id) const
{
    // MAKEINTRESOURCEA takes a WORD, so only the low 16 bits of the id are used.
    return LoadIconA(m_hInstance, MAKEINTRESOURCEA(static_cast<WORD>(id)));
}

HICON CWinApp::LoadIcon(LPCSTR name) const
{
    return LoadIconA(m_hInstance, name);
}

HCURSOR CWinApp::LoadCursor(UINT id) const
{
    return LoadCursorA(m_hInstance, MAKEINTRESOURCEA(static_cast<WORD>(id)));
}

HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const
{
    // A null instance selects the system's predefined cursors instead of the program's resources.
    return LoadCursorA(nullptr, name);
}

CWinApp* AfxGetApp()
{
    return g_app.load();
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

BOOL AfxLoadString(UINT id, std::string& text)
{
    std::optional<std::string> loaded = zv::user::LoadResourceString(AfxGetResourceHandle(), id);
    // A missing string empties text instead of leaving its old contents.
    text = loaded.value_or(std::string());
    return loaded.has_value();
}

int AfxMessageBox(LPCSTR text, UINT type, UINT /*helpId*/)
{
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    // Without an application the caption is null, and MessageBoxA then shows its default caption.
    return MessageBoxA(main ? main->GetSafeHwnd() : nullptr, text, app ? app->m_pszAppName : nullptr, type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    std::string text;
    // A missing string shows no box and returns 0.
    if (!AfxLoadString(promptId, text))
        return 0;
    // The default helpId of -1 is replaced by promptId.
    return AfxMessageBox(text.c_str(), type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    // Without a registered application there is nothing to run, so the program reports this on
    // stderr and exits with -1.
    if (!app) {
        std::fputs("The program has no application object.\n", stderr);
        return -1;
    }
    app->SetCommandLine(argc, argv);
    // When InitInstance fails the loop never runs, but ExitInstance still supplies the exit code.
    if (!app->InitInstance()) {
        // Windows InitInstance left behind go first, as they would with the process.
        if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
