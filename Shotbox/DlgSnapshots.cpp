/*
 * Runs the snapshot dialog: it starts a live preview from a capture device whose name matches,
 * turns button clicks and timer ticks into frame requests on shotbox::g_Snapshot, and writes each
 * frame that arrives as a JPEG in the snapshot folder, then lists it in the thumbnail browser. The
 * browser's selection and focus notices drive which buttons are enabled and which picture's title
 * the title edit shows. The dialog window is registered with g_Snapshot and the app while it
 * lives, and is withdrawn in OnDestroy and the destructor. Closing goes through OnCancel, so the
 * prompt to save unsaved snapshots runs on every close path.
 */
#include "Shotbox/DlgSnapshots.h"

#include "Shotbox/ShotboxApp.h"
#include "Shotbox/UserMessages.h"
#include "capture/SnapshotFiles.h"
#include "app/ProgramMessages.h"
#include "platform/gdi/gdi_icons.h"
#include "platform/user/system_metrics.h"
#include "platform/user/up_down.h"
#include "platform/win32/resources.h"
#include "platform/winmm/sound.h"

#include <algorithm>

namespace {

// OnSysCommand masks off the low four bits of the command id, so this id must keep them zero; 16
// does.
constexpr UINT kAboutCommand = 16;
constexpr const char* kOptions = "Options";
constexpr const char* kNonstopDelay = "Nonstop Delay";
constexpr const char* kLastDir = "LastDir";
// Substring looked for in capture devices' friendly names; the first device whose name contains it
// is the only one tried.
constexpr const char* kVirtualCameraName = "Zelvante";
// Size of the title edit buffer, terminator included, so at most 1023 characters are stored.
constexpr int kTitleLength = 1024;

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(100) {}
};

} // namespace

// The close request, graph events, frame notices, activation and browser notices arrive as
// messages; the buttons and the title edit's focus loss come as control notifications.
BEGIN_MESSAGE_MAP(CDlgSnapshots, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_MESSAGE(CloseRequestMessage, OnCloseRequest)
    ON_MESSAGE(GraphEventMessage, OnGraphEvent)
    ON_MESSAGE(SnapshotMessage, OnFrameGrabbed)
    ON_MESSAGE(WM_ACTIVATE, OnActivate)
    ON_MESSAGE(ImgBrowserNotifyMessage, OnBrowserNotify)
    ON_BN_CLICKED(IDC_TAKE_SNAPSHOT, OnGrabSnapshot)
    ON_BN_CLICKED(IDC_DELAYED_SNAPSHOT, OnDelayedSnapshot)
    ON_BN_CLICKED(IDC_NONSTOP, OnNonStop)
    ON_BN_CLICKED(IDC_SAVE_TO_DISK, OnSaveToDisk)
    ON_BN_CLICKED(IDC_OPEN_FOLDER, OnOpenFolder)
    ON_BN_CLICKED(IDC_SEND_TO_SERVER, OnSendToServer)
    ON_BN_CLICKED(IDCANCEL, OnCloseButton)
    ON_EN_KILLFOCUS(IDC_TITLE, OnTitleKillFocus)
END_MESSAGE_MAP()

CDlgSnapshots::CDlgSnapshots() : CDialog(102), m_browser(ImgBrowserNotifyMessage)
{
    // Without an app object there is no shared data and no icon, and later steps fall back to
    // defaults.
    if (CShotboxApp* app = ShotboxApp()) {
        app->AttachSharedData();
        m_hIcon = app->LoadIcon(128);
    }
    // New frames are written here, and a picture counts as unsaved (temporary) when
    // IsTemporaryImage matches it against this folder.
    m_strSnapshotFolder = ProgramSnapshotFolder();
}

CDlgSnapshots::~CDlgSnapshots()
{
    // Clears the frame target so no notice is posted to a window that no longer exists.
    shotbox::g_Snapshot.SetTarget(nullptr);
}

BOOL CDlgSnapshots::OnInitDialog()
{
    // The base class runs first so the controls exist before they are set up below.
    CDialog::OnInitDialog();
    CShotboxApp* app = ShotboxApp();

    // The upload row lies below the window's bottom edge.
    RECT window{};
    GetWindowRect(&window);
    // Example: a window 400 pixels high becomes 300, keeping its position and Z order.
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top - 100,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // OnDestroy withdraws this same handle.
    if (app)
        app->PublishSnapshotWindow(m_hWnd);

    std::string about;
    // The About item is added only when string 101 loads and is not empty.
    if (AfxLoadString(101, about) && !about.empty()) {
        if (CMenu* menu = GetSystemMenu(FALSE)) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, kAboutCommand, about.c_str());
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The stored interval is clamped to 3..360: a stored 1000 becomes 360, a stored 0 becomes 3;
    // with no app it is 3.
    const int interval = app ? std::clamp(static_cast<int>(app->GetProfileInt(kOptions, kNonstopDelay, kMinInterval)),
                                          kMinInterval, kMaxInterval)
                             : kMinInterval;
    // The spin is tied to the edit first, then given its range and position, and the edit's text
    // is set explicitly as well.
    SendDlgItemMessageA(m_hWnd, IDC_INTERVAL_SPIN, UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, IDC_INTERVAL)), 0);
    SendDlgItemMessageA(m_hWnd, IDC_INTERVAL_SPIN, UDM_SETRANGE32, kMinInterval, kMaxInterval);
    SendDlgItemMessageA(m_hWnd, IDC_INTERVAL_SPIN, UDM_SETPOS32, 0, interval);
    SetDlgItemInt(IDC_INTERVAL, static_cast<UINT>(interval));

    // Standard resolution is the default; the group follows the app's shared data.
    CheckRadioButton(IDC_STANDARD_RESOLUTION, IDC_HIGH_RESOLUTION, IDC_STANDARD_RESOLUTION);
    CheckRadioButton(IDC_GENERAL_GROUP, IDC_ADULT_GROUP,
                     app && app->SharedAdultGroup() ? IDC_ADULT_GROUP : IDC_GENERAL_GROUP);

    RECT place{};
    // The browser takes the placeholder's rectangle in client coordinates; without a placeholder
    // the rectangle stays empty.
    if (CWnd* placeholder = GetDlgItem(IDC_BROWSER_PLACE)) {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    m_browser.Create(place, this, IDC_BROWSER);
    // Lists unsaved snapshots already in the folder; the browser gets focus only when it has at
    // least one item.
    ListUnlistedSnapshots();
    if (m_browser.GetItemCount() > 0)
        m_browser.SetFocus();

    if (app)
        m_strFolder = app->GetProfileString(kOptions, kLastDir, "");
    StartCapture();
    // FALSE because focus may have been set explicitly above.
    return FALSE;
}

bool CDlgSnapshots::StartCapture()
{
    // Wires the frame callback, the frame target and the graph's notification message before the
    // device is chosen and the preview starts; false when no matching device exists or the preview
    // does not return 0.
    m_capture.m_VideoGrabber.m_pCallback = &SampleCallback;
    shotbox::g_Snapshot.SetTarget(m_hWnd);
    m_capture.m_hWndNotify = m_hWnd;
    m_capture.m_nNotifyMsg = GraphEventMessage;
    m_capture.m_bShowVideoWindow = 1;
    m_capture.SetOwnerWindow(::GetDlgItem(m_hWnd, IDC_VIDEO));
    // 640x480 is also the size below which OnSelectionChanged disables high resolution.
    m_capture.m_nReqWidth = 640;
    m_capture.m_nReqHeight = 480;
    return SelectVirtualCamera() && m_capture.StartPreview() == 0;
}

bool CDlgSnapshots::SelectVirtualCamera()
{
    int count = 0;
    // The first call with no buffer only asks for the count; the second fills the vector.
    CCaptureGraph::EnumVideoDevices(nullptr, &count);
    if (count <= 0)
        return false;
    std::vector<DeviceInfo> devices(static_cast<std::size_t>(count));
    if (CCaptureGraph::EnumVideoDevices(devices.data(), &count) != 0)
        return false;
    // The second call may report fewer devices than the first, so the vector is cut to the smaller
    // count.
    devices.resize(static_cast<std::size_t>(std::min<int>(count, static_cast<int>(devices.size()))));
    for (const DeviceInfo& device : devices)
        if (device.m_strFriendlyName.find(kVirtualCameraName) != std::string::npos)
            return m_capture.SelectDevice(&device) == 0;
    return false;
}

void CDlgSnapshots::OnSysCommand(UINT id, LPARAM lParam)
{
    // Only the About item is handled here; every other command goes to the base class.
    if ((id & 0xFFF0) == kAboutCommand) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CDlgSnapshots::OnPaint()
{
    // Only when minimized is the icon drawn, centered: a client width of 36 and an icon width of
    // 32 give x = (36 - 32 + 1) / 2 = 2.
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}

HCURSOR CDlgSnapshots::OnQueryDragIcon()
{
    // The same icon is used as the drag image while minimized.
    return reinterpret_cast<HCURSOR>(m_hIcon);
}

void CDlgSnapshots::OnDestroy()
{
    // Both timers stop and the graph is stopped before the frame target is cleared, and the
    // interval is saved from the edit as it reads now.
    KillTimer(kDelayTimer);
    KillTimer(kNonStopTimer);
    m_capture.StopGraph();
    shotbox::g_Snapshot.SetTarget(nullptr);
    if (CShotboxApp* app = ShotboxApp()) {
        app->WithdrawSnapshotWindow(m_hWnd);
        app->WriteProfileInt(kOptions, kNonstopDelay, NonStopInterval());
    }
    CDialog::OnDestroy();
}

// Read as signed; text that is empty or not a number gives 3, "500" gives 360 and "-5" gives 3.
int CDlgSnapshots::NonStopInterval() const
{
    BOOL translated = FALSE;
    const int value = static_cast<int>(GetDlgItemInt(IDC_INTERVAL, &translated, TRUE));
    return translated ? std::clamp(value, kMinInterval, kMaxInterval) : kMinInterval;
}

void CDlgSnapshots::OnTimer(UINT_PTR id)
{
    if (id == kDelayTimer) {
        // Starting at 5, ticks one to four bring the countdown to 4, 3, 2, 1 with a tick sound;
        // the fifth reaches 0, stops the timer and takes the snapshot, five seconds after the
        // click.
        if (--m_nDelayCountdown <= 0) {
            KillTimer(kDelayTimer);
            OnGrabSnapshot();
        } else {
            PlayWaveResource("Tic");
        }
    } else if (id == kNonStopTimer) {
        // With an interval of 10, ticks sound at 4, 3, 2 and 1 seconds left; at 0 the interval is
        // read again from the edit, so a changed value applies from the next cycle.
        const int left = --m_nCountdown;
        if (left <= 0) {
            m_nCountdown = NonStopInterval();
            OnGrabSnapshot();
        } else if (left <= 4) {
            PlayWaveResource("Tic");
        }
    }
    CDialog::OnTimer(id);
}

// The request goes through OnCancel, so unsaved snapshots are offered for saving first.
LRESULT CDlgSnapshots::OnCloseRequest(WPARAM, LPARAM)
{
    OnCancel();
    return 0;
}

LRESULT CDlgSnapshots::OnGraphEvent(WPARAM, LPARAM)
{
    // Drains every queued graph event with a zero timeout and frees its parameters; no event is
    // acted on.
    if (!m_capture.m_pMediaEventEx)
        return 0;
    LONG code = 0;
    LONG_PTR first = 0, second = 0;
    while (SUCCEEDED(m_capture.m_pMediaEventEx->GetEvent(&code, &first, &second, 0)))
        m_capture.m_pMediaEventEx->FreeEventParams(code, first, second);
    return 0;
}

void CDlgSnapshots::OnGrabSnapshot()
{
    // Only asks for a frame; it arrives later as SnapshotMessage and is written by OnFrameGrabbed.
    // The sound plays synchronously.
    shotbox::g_Snapshot.Request();
    PlayWaveResource("Snapshot");
}

void CDlgSnapshots::OnDelayedSnapshot()
{
    // Clicking again restarts the five-second countdown, since SetTimer with the same id replaces
    // the running timer.
    m_nDelayCountdown = kSnapshotDelaySeconds;
    SetTimer(kDelayTimer, 1000);
}

void CDlgSnapshots::OnNonStop()
{
    // The same button starts and stops non-stop mode, and its text shows the action the next click
    // will take.
    if (m_bNonStop) {
        m_bNonStop = 0;
        KillTimer(kNonStopTimer);
        SetDlgItemText(IDC_NONSTOP, "Non-stop");
    } else {
        m_bNonStop = 1;
        m_nCountdown = NonStopInterval();
        SetTimer(kNonStopTimer, 1000);
        SetDlgItemText(IDC_NONSTOP, "Stop");
    }
}

LRESULT CDlgSnapshots::OnFrameGrabbed(WPARAM, LPARAM)
{
    // Every waiting frame: one message may stand for several.
    while (std::optional<SnapshotFrame> frame = shotbox::g_Snapshot.Take())
        WriteSnapshot(*frame);
    // Also picks up snapshot files that were written by others.
    ListUnlistedSnapshots();
    return 0;
}

LRESULT CDlgSnapshots::OnActivate(WPARAM wParam, LPARAM)
{
    // Default activation handling runs first; the list is refreshed only on activation and only
    // once the browser window exists.
    const LRESULT result = Default();
    if (LOWORD(wParam) != WA_INACTIVE && m_browser.GetSafeHwnd())
        ListUnlistedSnapshots();
    return result;
}

bool CDlgSnapshots::WriteSnapshot(const SnapshotFrame& frame)
{
    SYSTEMTIME now{};
    // UTC time, used to build the file name; the prefix comes from the shared user id, and is
    // empty without an app.
    GetSystemTime(&now);
    const CShotboxApp* app = ShotboxApp();
    const std::string prefix = FileNameSafeUserId(app ? app->SharedUserId() : std::string());
    const std::string name = SnapshotFileName(prefix, now);
    // When the folder cannot be made, the message shows the path that would have been written.
    if (!EnsureSnapshotFolder(m_strSnapshotFolder)) {
        ShowUserMessage(117, MB_OK | MB_ICONERROR, JoinPath(m_strSnapshotFolder, name).c_str());
        return false;
    }
    // Two frames within one millisecond still get files of their own.
    const std::string path = FreePath(m_strSnapshotFolder, name, {}, true);
    // The frame's bytes and size go to the JPEG writer; any failure is shown with the target path
    // and the frame is dropped.
    if (!WriteSnapshotJpeg(frame.bits.data(), frame.bits.size(), frame.size, path)) {
        ShowUserMessage(117, MB_OK | MB_ICONERROR, path.c_str());
        return false;
    }
    // The result of listing does not change the return value: the file was written either way.
    ListSnapshot(path);
    return true;
}

bool CDlgSnapshots::ListSnapshot(const std::string& path)
{
    // An item whose path comes back empty did not load as a picture and is removed again.
    const int index = m_browser.AddItem(path.c_str());
    CImgBrowserItem* item = m_browser.GetItem(index);
    if (!item)
        return false;
    if (item->GetPath().empty()) {
        m_browser.RemoveItem(index);
        return false;
    }
    // A new snapshot starts with an empty title and is selected and scrolled into view; the first
    // item in the list also becomes the focus item.
    item->SetTitle("");
    m_browser.SelectItem(index, TRUE);
    m_browser.EnsureVisible(index);
    if (m_browser.GetItemCount() == 1)
        m_browser.SetFocusItem(index);
    return true;
}

LRESULT CDlgSnapshots::OnBrowserNotify(WPARAM wParam, LPARAM lParam)
{
    // Notice 0 is a selection change; notice 1 is a focus change, with the old index in the low
    // word and the new one in the high word, and 0xFFFF meaning none (-1).
    if (wParam == 0) {
        OnSelectionChanged();
    } else if (wParam == 1) {
        const auto index = [](unsigned word) { return word == 0xFFFF ? -1 : static_cast<int>(word); };
        OnFocusChanged(index(LOWORD(lParam)), index(HIWORD(lParam)));
    }
    return 0;
}

bool CDlgSnapshots::IsTemporary(int index) const
{
    const CImgBrowserItem* item = m_browser.GetItem(index);
    // False when the index has no item.
    return item && IsTemporaryImage(item->GetPath(), m_strSnapshotFolder);
}

std::vector<int> CDlgSnapshots::TemporaryItems(bool selectedOnly) const
{
    std::vector<int> indices;
    // With selectedOnly false, every unsaved item in the list is returned, in list order.
    for (int i = 0; i < m_browser.GetItemCount(); ++i) {
        const CImgBrowserItem* item = m_browser.GetItem(i);
        if (item && (!selectedOnly || item->IsSelected()) && IsTemporary(i))
            indices.push_back(i);
    }
    return indices;
}

void CDlgSnapshots::OnSelectionChanged()
{
    const std::vector<int> selected = m_browser.GetSelectedItems();
    // Nothing selected: send and save are disabled, and high resolution is enabled again.
    if (selected.empty()) {
        GetDlgItem(IDC_SEND_TO_SERVER)->EnableWindow(FALSE);
        GetDlgItem(IDC_SAVE_TO_DISK)->EnableWindow(FALSE);
        GetDlgItem(IDC_HIGH_RESOLUTION)->EnableWindow(TRUE);
        return;
    }
    // Small means an original under 640 wide or under 480 high, such as 320x240; items whose size
    // is unknown never count. The loop stops once both flags are set.
    bool small = false, temporary = false;
    for (const int index : selected) {
        const CImgBrowserItem* item = m_browser.GetItem(index);
        int width = 0, height = 0;
        if (item && item->GetOriginalSize(&width, &height) && (width < 640 || height < 480))
            small = true;
        if (IsTemporary(index))
            temporary = true;
        if (small && temporary)
            break;
    }
    // A small picture cannot be sent in high resolution, so standard is forced.
    if (small) {
        GetDlgItem(IDC_HIGH_RESOLUTION)->EnableWindow(FALSE);
        CheckRadioButton(IDC_STANDARD_RESOLUTION, IDC_HIGH_RESOLUTION, IDC_STANDARD_RESOLUTION);
    } else {
        GetDlgItem(IDC_HIGH_RESOLUTION)->EnableWindow(TRUE);
    }
    // Save needs at least one unsaved picture; send only needs a selection.
    GetDlgItem(IDC_SAVE_TO_DISK)->EnableWindow(temporary);
    GetDlgItem(IDC_SEND_TO_SERVER)->EnableWindow(TRUE);
}

// Compares pointers only and never dereferences them, so an item that was already removed is
// detected without being touched.
bool CDlgSnapshots::IsListed(const CImgBrowserItem* item) const
{
    if (!item)
        return false;
    for (int i = 0; i < m_browser.GetItemCount(); ++i)
        if (m_browser.GetItem(i) == item)
            return true;
    return false;
}

void CDlgSnapshots::StoreEditedTitle()
{
    // A title item no longer in the list is dropped without writing to it.
    if (!IsListed(m_pTitleItem)) {
        m_pTitleItem = nullptr;
        return;
    }
    char text[kTitleLength] = {};
    GetDlgItemText(IDC_TITLE, text, sizeof text);
    m_pTitleItem->SetTitle(text);
}

void CDlgSnapshots::OnFocusChanged(int, int newIndex)
{
    // The edited title is stored before the edit switches to the newly focused picture; when no
    // item comes back the edit is emptied.
    StoreEditedTitle();
    m_pTitleItem = m_browser.GetItem(newIndex);
    SetDlgItemText(IDC_TITLE, m_pTitleItem ? m_pTitleItem->GetTitle().c_str() : "");
}

void CDlgSnapshots::OnTitleKillFocus()
{
    // Leaving the edit stores the title at once, so it is not lost if focus never moves in the
    // browser.
    StoreEditedTitle();
}

void CDlgSnapshots::OnCloseButton()
{
    OnCancel();
}

void CDlgSnapshots::OnCancel()
{
    // When the prompt refuses, the dialog stays open and the folder is not saved.
    if (!PromptSaveTempImages())
        return;
    if (CShotboxApp* app = ShotboxApp())
        app->WriteProfileString(kOptions, kLastDir, m_strFolder.c_str());
    CDialog::OnCancel();
}

void CDlgSnapshots::PlayWaveResource(const char* name)
{
    // The WAVE resource comes from the program module and plays from memory, blocking until done;
    // a missing resource plays nothing, and SND_NODEFAULT suppresses the fallback system sound.
    const zv::win32::ResourceBytes sound = zv::win32::FindResourceBytes(nullptr, name, "WAVE");
    if (sound.data)
        sndPlaySoundA(reinterpret_cast<LPCSTR>(sound.data), SND_MEMORY | SND_SYNC | SND_NODEFAULT);
}
