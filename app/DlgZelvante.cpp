/*
 * Runs the main window's life. OnInitDialog checks the virtual camera driver and installs it when
 * needed, applies the skin, and opens the driver device, removing and reinstalling once when it
 * cannot be opened. It then creates the preview and control-panel windows and restores the stored
 * settings before the window shows. A failed start-up shows a message, sets m_bStartupReported and
 * ends the dialog with -1. ShutdownAndSaveSettings stops the work, writes the settings under
 * "Params", destroys the child windows, blanks and closes the driver device, and destroys the
 * window. Shared globals such as g_pPreview and g_hDriver are swapped to null or
 * INVALID_HANDLE_VALUE before what they named is freed.
 */
#include "app/DlgZelvante.h"

#include "app/DlgBrowser.h"
#include "app/DlgControlPanel.h"
#include "app/DlgPlaylist.h"
#include "app/ExternalControlWindow.h"
#include "app/FileVersion.h"
#include "app/GenericException.h"
#include "app/ProgramMessages.h"
#include "app/SkinElementRef.h"
#include "app/UpdateClient.h"
#include "app/VersionInfo.h"
#include "app/ZelvanteApp.h"
#include "app/driverinstall/DriverInstall.h"
#include "app/preview/DlgCapPreview.h"
#include "capture/Deinterlace.h"
#include "capture/FrameCallback.h"
#include "capture/HeldPicture.h"
#include "capture/OutputFormats.h"
#include "capture/PlayerState.h"
#include "capture/TextOverlay.h"
#include "capture/VirtualCameraChannel.h"
#include "platform/gdi/gdi_icons.h"
#include "platform/ks/devhost/camera_bridge_launcher.h"
#include "platform/skin/skin_interfaces.h"
#include "platform/user/dialog_codes.h"
#include "platform/user/message_box.h"
#include "platform/user/system_metrics.h"
#include "platform/user/virtual_keys.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/paths.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// Stays 1 until OnInitDialog reads "PlaySound".
std::atomic<BYTE> g_bPlaySound{1};
// Restored from "LastBrowseFolder" at start-up and written back there by WriteRegistrySettings.
std::string g_strLastBrowseFolder;

namespace {

constexpr UINT kMainIcon = 128;
constexpr UINT kDriverInstallFailedString = 104;
constexpr UINT kDeviceHandleFailedString = 121;
constexpr UINT kRestartNeededString = 122;
constexpr const char* kParams = "Params";
constexpr const char* kOptions = "Options";

CZelvanteApp& App()
{
    return ZelvanteApp();
}

// A missing entry reads as an empty string.
std::string ReadString(const char* section, const char* entry)
{
    return App().GetProfileString(section, entry, "");
}

int ReadInt(const char* section, const char* entry, int defaultValue)
{
    return static_cast<int>(App().GetProfileInt(section, entry, defaultValue));
}

// Values are written only into "Params"; this file only reads the "Options" entries.
void WriteString(const char* entry, const std::string& value)
{
    App().WriteProfileString(kParams, entry, value.c_str());
}

void WriteInt(const char* entry, int value)
{
    App().WriteProfileInt(kParams, entry, value);
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The name of the capture device the user chose; the preview's pan/tilt needs it.
std::string SelectedCaptureDevice()
{
    return App().m_strCaptureDevice;
}

bool ContainsWord(const char* commandLine, const char* word)
{
    // A substring test, so the word may stand anywhere in the command line. A null command line
    // matches nothing.
    return commandLine && std::strstr(commandLine, word) != nullptr;
}

// The main preview when it exists.
CDlgCapPreview* MainPreview()
{
    return g_pPreview.load();
}

// The restart flag lives in the settings file beside the program, where a start that ended before
// its shutdown leaves it standing, also for other machines run from the same folder. The
// installation or removal about to run decides afresh whether a restart is needed.
void ForgetEarlierRestart(ConfigStore& config)
{
    ClearDriverFlag(config, kDriverRestartNeeded);
}

void DestroyAndDelete(CWnd*& window)
{
    // The caller's pointer is nulled before the window is destroyed and deleted. A window whose
    // handle is already gone is only deleted.
    CWnd* doomed = window;
    window = nullptr;
    if (!doomed)
        return;
    if (doomed->GetSafeHwnd()) {
        doomed->ShowWindow(SW_HIDE);
        doomed->DestroyWindow();
    }
    delete doomed;
}

} // namespace

CDlgZelvante::CDlgZelvante() : CDialog(kMainDialogTemplate)
{
    m_hIcon = AfxGetApp()->LoadIcon(kMainIcon);
    CreateFormatImages();
}

CDlgZelvante::~CDlgZelvante()
{
    ClosePeerLink();
    if (m_pSkinRoot) {
        m_pSkinRoot->Release();
        m_pSkinRoot = nullptr;
    }
}

bool CDlgZelvante::FailStartup(UINT stringId, UINT icon)
{
    // Always returns false, so callers can hand its result straight back. m_bStartupReported
    // records that the user has already been told.
    AfxMessageBox(stringId, icon);
    m_bStartupReported = 1;
    EndDialog(-1);
    return false;
}

bool CDlgZelvante::AfterDriverInstall()
{
    ConfigStore& config = App().m_Config;
    // After a successful install, the stale flag is cleared and saved. A restart flag set by the
    // install ends start-up, because the device cannot be used before the restart.
    ClearDriverFlag(config, kDriverFlagStale);
    config.Save();
    if (config.driverFlags & kDriverRestartNeeded)
        return FailStartup(kRestartNeededString, MB_ICONEXCLAMATION);
    return true;
}

bool CDlgZelvante::CheckDriverAtStartup()
{
    if (IsDriverInstalled() == kDriverPresent) {
        // Other programs see the camera through its bridge, which the installation or the login
        // started; one that is not running starts now.
        zv::devhost::StartCameraBridge();
        return true;
    }
    // Only the install about to run decides whether a restart is needed.
    ForgetEarlierRestart(App().m_Config);
    if (!InstallDriver(m_hWnd, App().m_Config))
        return FailStartup(kDriverInstallFailedString, MB_ICONSTOP);
    return AfterDriverInstall();
}

bool CDlgZelvante::OpenDeviceWithRepair()
{
    HANDLE device = OpenVirtualCameraDevice();
    if (device != INVALID_HANDLE_VALUE) {
        g_hDriver = device;
        return true;
    }
    // The repair is tried once: remove the driver, install it afresh, open it again. A second
    // failure to open ends start-up with kDeviceHandleFailedString.
    ConfigStore& config = App().m_Config;
    ForgetEarlierRestart(config);
    RemoveDriver(config);
    // The removal alone may call for a restart; in that case nothing is installed.
    if (config.driverFlags & kDriverRestartNeeded)
        return FailStartup(kRestartNeededString, MB_ICONEXCLAMATION);
    if (!InstallDriver(m_hWnd, config))
        return FailStartup(kDriverInstallFailedString, MB_ICONSTOP);
    if (!AfterDriverInstall())
        return false;
    device = OpenVirtualCameraDevice();
    if (device == INVALID_HANDLE_VALUE)
        return FailStartup(kDeviceHandleFailedString, MB_ICONSTOP);
    g_hDriver = device;
    return true;
}

void CDlgZelvante::DeleteLeftoverInstaller()
{
    const std::string leftover = ReadString(kParams, "TmpInsFile");
    // The entry is cleared whether or not the delete works, so each leftover file is tried once.
    WriteString("TmpInsFile", "");
    if (!leftover.empty() && FileExists(leftover))
        DeleteFileA(leftover.c_str());
}

bool CDlgZelvante::GetProgramVersionText(std::string& text)
{
    VS_FIXEDFILEINFO info{};
    if (!ReadProgramFixedVersion(info))
        return false;
    // For example, product version 2.5 with third part 37 and the pre-release flag gives "Zelvante
    // v2.5 beta (build 37)".
    const VersionParts v = ProductVersion(info);
    char buffer[96];
    if (info.dwFileFlags & VS_FF_PRERELEASE)
        std::snprintf(buffer, sizeof buffer, "Zelvante v%d.%d beta (build %d)", v.major, v.minor, v.third);
    else
        std::snprintf(buffer, sizeof buffer, "Zelvante v%d.%d", v.major, v.minor);
    text = buffer;
    return true;
}

bool CDlgZelvante::GetDriverVersionText(std::string& text)
{
    std::string driver;
    try {
        // FindDriverFile reports failure by throwing a CGenericException pointer, which this code
        // must Delete.
        driver = VersionInfo::FindDriverFile();
    } catch (CGenericException* error) {
        error->Delete(); // a caption is simply left out when its folders cannot be had
        return false;
    }
    if (driver.empty())
        return false;
    char shortPath[MAX_PATH] = {};
    VS_FIXEDFILEINFO info{};
    // The version is read through the file's short path.
    if (GetShortPathNameA(driver.c_str(), shortPath, sizeof shortPath) == 0 || !ReadFixedVersion(shortPath, info))
        return false;
    const VersionParts v = ProductVersion(info);
    char buffer[64];
    // For example, 1.4.2 with the pre-release flag gives "Driver v1.4.2 beta".
    std::snprintf(buffer, sizeof buffer, "Driver v%d.%d.%d%s", v.major, v.minor, v.third,
                  (info.dwFileFlags & VS_FF_PRERELEASE) ? " beta" : "");
    text = buffer;
    return true;
}

void CDlgZelvante::ShowVersionCaptions()
{
    std::string text;
    // Each caption is set on its own; a version that cannot be read leaves that element as the
    // skin drew it.
    if (GetProgramVersionText(text))
        SetElementCaption(text.c_str(), nullptr, "Static Program Version");
    if (GetDriverVersionText(text))
        SetElementCaption(text.c_str(), nullptr, "Static Driver Version");
}

void CDlgZelvante::WriteBlankFrames()
{
    HANDLE device = g_hDriver.load();
    // Both a null handle and INVALID_HANDLE_VALUE mean there is no device.
    if (device == INVALID_HANDLE_VALUE || !device)
        return;
    // One zeroed buffer, sized by the last format's byte count, is written for every format index
    // from 0 to kFormatCount-1, each with its own byte count.
    std::vector<BYTE> black(g_nFormatBytes[kFormatCount - 1], 0);
    for (int index = 0; index < kFormatCount; ++index)
        WriteFrameToDriver(g_nFormatBytes[index], black.data(), index);
}

void CDlgZelvante::ReadStoredSource(DeviceInfo& device)
{
    CZelvanteApp& app = App();
    // Entries that are missing come back as empty strings.
    device.m_strFriendlyName = ReadString(kParams, "SourceName");
    device.m_strDescription = ReadString(kParams, "SourceDesc");
    device.m_strDevicePath = ReadString(kParams, "SourcePath");
    app.m_strAudioDevice = ReadString(kParams, "LastAudio");
    app.m_strCaptureDevice = ReadString(kParams, "LastSource");
    app.m_strImageFile = ReadString(kParams, "LastImage");
    app.m_strVideoFile = ReadString(kParams, "LastVideo");
}

void CDlgZelvante::WriteRegistrySettings()
{
    CZelvanteApp& app = App();
    const DeviceInfo& device = m_captureGraph.m_Device;
    WriteString("SourceName", device.m_strFriendlyName);
    WriteString("SourceDesc", device.m_strDescription);
    WriteString("SourcePath", device.m_strDevicePath);
    // A video file's graph has no camera format to read the rate from: the camera's chosen one stays.
    const int frameRate = m_captureGraph.GetFrameRate();
    // For example, a graph that reports 0 stores m_nFps, such as the 15 read at start-up.
    WriteInt("FrameRate", frameRate > 0 ? frameRate : m_captureGraph.m_nFps);
    WriteInt("SnapMode", m_nSnapshotMode);
    WriteInt("AdToVideo", m_bAdVideoExchanged);
    WriteInt("LastMode", g_nSourceKind.load());
    WriteString("LastSource", app.m_strCaptureDevice);
    WriteString("LastAudio", app.m_strAudioDevice);
    WriteString("LastImage", app.m_strImageFile);
    WriteString("LastVideo", app.m_strVideoFile);
    WriteString("SkinPath", app.m_strSkinPath);
    WriteString("LastBrowseFolder", g_strLastBrowseFolder);
}

BOOL CDlgZelvante::OnInitDialog()
{
    CDialog::OnInitDialog();
    CZelvanteApp& app = App();
    g_hWndMain = m_hWnd;
    // Outside programs find it from now on; it refuses their commands until start-up is done.
    if (!app.m_pExternalControl)
        app.m_pExternalControl = ExternalControlWindow::Acquire();
    // On failure FailStartup has already shown its message and ended the dialog.
    if (!CheckDriverAtStartup())
        return FALSE;
    DeleteLeftoverInstaller();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // Cleared before the skin is applied: a skin without "Frame Video" sets it.
    m_bAdVideoExchanged = 0;
    app.m_strSkinPath = ReadString(kParams, "SkinPath");
    if (!ApplyStartupSkin()) {
        // Neither the saved nor the default skin could be shown (and the user was told): the
        // application ends in order, its settings saved.
        m_bStartupReported = 1;
        EndDialog(-1);
        return FALSE;
    }
    // Opened only after the skin is up, so the install and repair messages have a window to belong
    // to.
    if (!OpenDeviceWithRepair())
        return FALSE;
    g_HeldPicture.StartWatch();

    CDlgCapPreview::SetDeviceNameQuery(&SelectedCaptureDevice);
    // Both previews and the panel are owned here; DestroyChildWindows deletes them.
    g_pSecondPreview = new CDlgCapPreview(this);
    g_pPreview = new CDlgCapPreview(this);
    m_pControlPanel = new CDlgControlPanel(this);

    // Any non-zero stored value becomes 1.
    g_bDeinterlace = static_cast<BYTE>(ReadInt(kParams, "FilterDeinterlace", 0) != 0);
    g_bPlaySound = static_cast<BYTE>(ReadInt(kParams, "PlaySound", 1) != 0);
    // The skin comes with its tooltips: the stored setting takes them off when it is off.
    m_bTooltips = 1;
    // Tooltips are applied only when the skin root gives an ISkinElement; otherwise m_bTooltips
    // stays 1.
    if (SkinRef<ISkinElement> form = QuerySkin<ISkinElement>(m_pSkinRoot, IID_ISkinElement))
        ApplyTooltips(ReadInt(kOptions, "Tooltips", 1) != 0, form.get());
    m_bMinimizeToTray = static_cast<BYTE>(ReadInt(kOptions, "Minimize to system tray", 0) != 0);
    m_strVideoCodec = ReadString(kParams, "VideoCodec");
    if (m_strVideoCodec.empty())
        m_strVideoCodec = "Default";
    DeviceInfo device;
    ReadStoredSource(device);
    ShowVideoPositionSlider(false);
    // A stored interval out of range gives way to the default one.
    if (!SetSlideshowSeconds(ReadInt(kParams, "SlideshowTime", m_nSlideshowSeconds)))
        SetSlideshowSeconds(m_nSlideshowSeconds);
    const int frameRate = ReadInt(kParams, "FrameRate", 15);
    // The stored frame rate (15 when absent) is applied after the device and source kind are
    // chosen. SetFrameRate runs only when a graph was built.
    SelectCaptureDevice(device);
    SetFrameRateCaption(frameRate);
    SelectSourceKind(ReadInt(kParams, "LastMode", SourceDevice));
    RestoreWindowPosition();
    LayoutPreview();

    m_captureGraph.m_nFps = frameRate;
    if (m_captureGraph.m_pGraph)
        m_captureGraph.SetFrameRate();
    // Audio samples reach the grabber's own callback, which drops them.
    m_captureGraph.m_VideoGrabber.m_pCallback = &OnVideoFrame;

    m_nSnapshotMode = ReadInt(kParams, "SnapMode", 0);
    g_strLastBrowseFolder = ReadString(kParams, "LastBrowseFolder");
    // The window opens on tab 1.
    SelectTab(1);
    ShowVersionCaptions();
    CreateAdView();
    CreateChatViews();
    SetTimer(kStillRefreshTimer, kStillRefreshMs);
    // A count of unread messages already held shows the new-messages button at once.
    if (app.UnreadMessages.load() != 0)
        ShowNewMessagesButton(true);
    m_bInitialised = 1;

    if (ContainsWord(app.m_lpCmdLine, "/min")) {
        // Into the tray whatever the option says; the option itself stays as it was.
        const BYTE option = m_bMinimizeToTray;
        m_bMinimizeToTray = 1;
        ShowWindow(SW_MINIMIZE);
        m_bMinimizeToTray = option;
    } else {
        ShowWindow(SW_SHOW);
    }
    if (ContainsWord(app.m_lpCmdLine, "/play"))
        PostMessage(PlayMessage);
    LoadOverlaySettings();
    ShowOverlayPosition();
    CheckUpdatesAtStartup();
    return TRUE;
}

void CDlgZelvante::DestroyChildWindows()
{
    // Each member is nulled by the exchange before its window is destroyed; m_pFurtherChild is
    // nulled inside DestroyAndDelete.
    CWnd* playlist = std::exchange(m_pDlgPlaylist, nullptr);
    DestroyAndDelete(playlist);
    CWnd* browser = std::exchange(m_pAccountBrowser, nullptr);
    DestroyAndDelete(browser);
    CWnd* panel = std::exchange(m_pControlPanel, nullptr);
    DestroyAndDelete(panel);
    // The second preview is destroyed before the main one.
    for (std::atomic<CDlgCapPreview*>* preview : {&g_pSecondPreview, &g_pPreview}) {
        CWnd* window = preview->exchange(nullptr);
        DestroyAndDelete(window);
    }
    DestroyAndDelete(m_pFurtherChild);
}

void CDlgZelvante::ShutdownAndSaveSettings()
{
    // Work stops first. The settings are written while the child windows still exist. The device
    // is blanked and closed only after the previews have gone.
    CloseSnapshotManager();
    StopUpdateThread();
    Stop();
    KillTimer(kStillRefreshTimer);
    KillTimer(kImageWatchTimer);
    WriteRegistrySettings();
    DestroyChildWindows();
    g_HeldPicture.EndWatch();
    if (HANDLE device = g_hDriver.load(); device != INVALID_HANDLE_VALUE && device) {
        WriteBlankFrames();
        // g_hDriver is reset before CloseHandle, so it never names a handle that has been closed.
        g_hDriver = INVALID_HANDLE_VALUE;
        CloseHandle(device);
    }
    // Cleared only on an orderly shutdown; a start that ends earlier leaves the flag in the
    // settings file.
    ClearDriverFlag(App().m_Config, kDriverRestartNeeded);
    DestroyHtmlViews();
    SaveWindowPosition();
    m_trayIcon.SetIcon(nullptr, nullptr);
    g_hWndMain = nullptr;
    DestroyWindow();
}

void CDlgZelvante::OnOK()
{
    // Enter never closes the main dialog; at most it ends the preview's full screen.
    if (CDlgCapPreview* preview = MainPreview(); preview && preview->m_bFullScreen)
        preview->ToggleFullScreen(false);
}

void CDlgZelvante::OnCancel()
{
    // Escape ends full screen when it is on; otherwise it minimises, which OnSize may turn into
    // hiding in the tray.
    if (CDlgCapPreview* preview = MainPreview(); preview && preview->m_bFullScreen)
        preview->ToggleFullScreen(false);
    else
        ShowWindow(SW_MINIMIZE);
}

bool CDlgZelvante::IsTypingTarget(HWND window) const
{
    // True for a window other than the dialog that offers text selection, such as an edit box,
    // which answers WM_GETDLGCODE with DLGC_HASSETSEL.
    return window && window != m_hWnd && (::SendMessageA(window, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0;
}

BOOL CDlgZelvante::PreTranslateMessage(MSG* msg)
{
    // Keys act on release, and every message still goes on to the dialog's usual handling.
    if (msg->message == WM_KEYUP) {
        // Space typed into an edit field is text, not a pause.
        if (msg->wParam == VK_PAUSE || (msg->wParam == VK_SPACE && !IsTypingTarget(msg->hwnd)))
            Pause();
        if (msg->wParam == VK_ESCAPE) {
            if (CDlgCapPreview* preview = MainPreview(); preview && preview->m_bFullScreen)
                preview->ToggleFullScreen(false);
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CDlgZelvante::OnSize(UINT type, int cx, int cy)
{
    (void)cx;
    (void)cy;
    // Default is not called for a maximise, so the window is never drawn maximised; the preview is
    // asked for full screen instead.
    if (type == SIZE_MAXIMIZED) {
        // Full screen is the preview's: once the maximise (and its activation, which would take
        // the focus from the preview again) is over.
        PostMessage(kFullScreenRequestMessage);
        return;
    }
    Default();
    if (type == SIZE_MINIMIZED && m_bMinimizeToTray) {
        // The window and callback are set each time, before the icon is added.
        m_trayIcon.m_nid.hWnd = m_hWnd;
        m_trayIcon.m_nid.uCallbackMessage = TrayNotifyMessage;
        // Hidden only with an icon to bring it back: else it stays an ordinary minimised window.
        if (m_trayIcon.SetIcon(m_hIcon, "Zelvante"))
            ShowWindow(SW_HIDE);
    }
    // Restoring removes the tray icon and shows the preview again only while playback is not
    // stopped.
    if (type == SIZE_RESTORED && m_bInitialised) {
        ShowWindow(SW_SHOW);
        if (CDlgCapPreview* preview = MainPreview(); preview && g_nPlayerState.load() != PlayerStopped)
            preview->ShowWindow(IsWindowVisible() ? SW_SHOWNOACTIVATE : SW_HIDE);
        m_trayIcon.SetIcon(nullptr, nullptr);
    }
}

LRESULT CDlgZelvante::OnFullScreenRequest(WPARAM, LPARAM)
{
    // A maximised window is restored first, so it does not remain maximised behind the preview.
    if (IsZoomed(m_hWnd))
        ShowWindow(SW_RESTORE);
    if (CDlgCapPreview* preview = MainPreview())
        preview->ToggleFullScreen(true);
    return 0;
}

void CDlgZelvante::OnMove(int x, int y)
{
    (void)x;
    (void)y;
    Default();
    // The child windows sit at screen positions tied to the main window, so they follow each move.
    LayoutPreview();
    LayoutPlaylistWindow();
    LayoutChatViews();
}

void CDlgZelvante::OnPaint()
{
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    RECT client{};
    GetClientRect(&client);
    // The icon is centred in the client area. For example, a 36-pixel-wide client and a 32-pixel
    // icon give x = (36-32+1)/2 = 2.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc.m_hDC, x, y, m_hIcon);
}

HCURSOR CDlgZelvante::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}
