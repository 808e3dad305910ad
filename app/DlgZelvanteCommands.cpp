// The handlers of the main dialog's own menu commands: the tray menu, exit, the account pages,
// the About box, font size, tray option, snapshot mode, full screen, help and web links, start-up
// with the session, tooltips and the advertisement settings.
#include "app/DlgZelvante.h"

#include "app/MenuCommands.h"
#include "app/MsgBox.h"
#include "app/ProgramMessages.h"
#include "app/SkinElementRef.h"
#include "app/ZelvanteApp.h"
#include "app/preview/DlgCapPreview.h"
#include "platform/user/shell_execute.h"

#include <cstdint>

namespace {

// Resource string ids. OpenWebSite loads the first two as links, and OnAccountCommand passes the
// last two to OpenAccountPageById as the two salary pages.
constexpr UINT kLinksString = 149;
constexpr UINT kOnlineString = 150;
constexpr UINT kHostSalaryString = 142;
constexpr UINT kStudioSalaryString = 143;

// Pairs a menu command with the resource string that OnAccountCommand passes to
// OpenAccountPageById.
struct AccountPage {
    UINT command;
    UINT stringId;
};

// The salary page depends on the kind of user and is not here.
constexpr AccountPage kAccountPages[] = {
    {kStatusCommand, 129},       {kMessageCenterCommand, 137}, {kEarningsCommand, 130},
    {kPersonalDataCommand, 131}, {kHostInfoCommand, 132},      {kPaymentCommand, 134},
    {kServiceCommand, 135},      {kHostFaqCommand, 136},
};

} // namespace

void CDlgZelvante::OnTrayExitCommand()
{
    PostMessage(CloseRequestMessage, 0, 0);
}

void CDlgZelvante::OnTrayShowHideCommand()
{
    // A minimised window counts as hidden: the command brings it back.
    if (IsWindowVisible() && !IsIconic()) {
        ShowWindow(SW_MINIMIZE);
        return;
    }
    ShowWindow(SW_RESTORE);
    SetForegroundWindow();
    Invalidate(TRUE);
}

void CDlgZelvante::OnTrayPlayStopCommand()
{
    // A null graph pointer is taken to mean nothing is playing, so the same tray command starts or
    // stops playback.
    if (m_captureGraph.m_pGraph == nullptr)
        Play();
    else
        Stop();
}

void CDlgZelvante::OnExitCommand()
{
    ShutdownAndSaveSettings();
}

void CDlgZelvante::OnAccountCommand(UINT id)
{
    // The salary page is chosen by user type: type 1 opens the host page and type 2 the studio
    // page. Any other type opens nothing.
    if (id == kSalaryCommand) {
        const std::int32_t type = ZelvanteApp().UserType.load();
        if (type == 1)
            OpenAccountPageById(kHostSalaryString);
        else if (type == 2)
            OpenAccountPageById(kStudioSalaryString);
        return;
    }
    // A linear search of the table. A command found neither here nor as the salary command is
    // ignored.
    for (const AccountPage& page : kAccountPages) {
        if (page.command == id) {
            OpenAccountPageById(page.stringId);
            return;
        }
    }
}

void CDlgZelvante::OnAboutCommand()
{
    CMsgBox(AboutText().c_str()).DoModal();
}

void CDlgZelvante::OnFontSizeCommand(UINT id)
{
    // Ids outside the font range are ignored, so nothing is stored.
    if (id < kLargestFontCommand || id > kSmallestFontCommand)
        return;
    // The smallest-font command stores 1, and each id below it stores one more; the id one below
    // kSmallestFontCommand stores 2. StoredFontSize reads the value back and accepts only 1 to 5.
    const std::int32_t size = static_cast<std::int32_t>(kSmallestFontCommand - id) + 1;
    ConfigStore& config = ZelvanteApp().m_Config;
    config.SetBlob(kFontSizeRecord, &size, sizeof size);
    // Flags the store as changed after the record is written.
    config.dirty = true;
    ApplyChatFontSize(size);
}

void CDlgZelvante::OnMinimizeToTrayCommand()
{
    // Any non-zero value turns off and zero turns on, and the stored profile value is always 0 or
    // 1.
    m_bMinimizeToTray = m_bMinimizeToTray ? 0 : 1;
    ZelvanteApp().WriteProfileInt("Options", "Minimize to system tray", m_bMinimizeToTray);
}

void CDlgZelvante::OnSnapshotModeCommand(UINT id)
{
    if (id < kFirstSnapshotModeCommand || id > kLastSnapshotModeCommand)
        return;
    // The mode is the offset from the first snapshot command, so kFirstSnapshotModeCommand gives
    // mode 0.
    m_nSnapshotMode = static_cast<std::int32_t>(id - kFirstSnapshotModeCommand);
    StartSnapshotMode(m_nSnapshotMode);
}

void CDlgZelvante::OnLinksCommand()
{
    OpenWebSite(kLinksString, "open", SW_SHOW);
}

void CDlgZelvante::OnFullScreenCommand()
{
    // Does nothing when no preview window exists. Otherwise it asks for the opposite of the
    // current full-screen state.
    if (CDlgCapPreview* preview = g_pPreview.load())
        preview->ToggleFullScreen(preview->m_bFullScreen == 0);
}

void CDlgZelvante::OnLocalHelpCommand()
{
    ShowLocalHelp();
}

void CDlgZelvante::OnOnlineCommand()
{
    OpenWebSite(kOnlineString, "open", SW_SHOW);
}

void CDlgZelvante::OnRunAtStartupCommand()
{
    ToggleRunAtStartup();
}

void CDlgZelvante::OnTooltipsCommand()
{
    SkinRef<ISkinElement> form = QuerySkin<ISkinElement>(m_pSkinRoot, IID_ISkinElement);
    // Asks for the opposite of the current tooltip state. ApplyTooltips does nothing when the skin
    // has no form element.
    ApplyTooltips(m_bTooltips == 0, form.get());
}

void CDlgZelvante::OnShowAdsCommand()
{
    // The ad is reloaded after the flag and profile change so the new setting takes effect at
    // once.
    m_bShowAds = m_bShowAds ? 0 : 1;
    ZelvanteApp().WriteProfileInt("Params", "ShowAd", m_bShowAds);
    ReloadAd();
}

void CDlgZelvante::OnExchangeAdVideoCommand()
{
    m_bAdVideoExchanged = m_bAdVideoExchanged ? 0 : 1;
    // The preview and the ad view are laid out again before the ad reloads, since the exchange
    // flag has just changed.
    LayoutPreview();
    LayoutAdView();
    ReloadAd();
}
