// The main menu's pop-ups as the skin's menu buttons show them (checks, grays, removals and the
// generated items), the skin's tooltips on and off, the Run value that starts the program at
// log-in, the account pages, the local help and the About text.
#include "app/DlgZelvante.h"

#include "app/DlgBrowser.h"
#include "app/FileVersion.h"
#include "app/MenuCommands.h"
#include "app/SkinElementRef.h"
#include "app/ZelvanteApp.h"
#include "app/servers/ServerUrl.h"
#include "capture/Deinterlace.h"
#include "capture/PlayerState.h"
#include "platform/afx/afx_menu.h"
#include "platform/user/html_help.h"
#include "platform/user/shell_execute.h"
#include "platform/user/window.h"
#include "platform/win32/bstr.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"

#include <strings.h>

#include <cstring>
#include <vector>

namespace {

// Resource id of the menu bar that PrepareSkinMenu loads; its pop-ups are picked by position.
constexpr UINT kMainMenu = 157;

// The per-user Run key of the shell; kRunValue is the name of the value kept there.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "Zelvante";
// Read no more of the Run value than older copies ever wrote.
constexpr DWORD kRunValueBytes = 520;

// Profile section that the tooltip setting is written to.
constexpr const char* kOptions = "Options";

// The sub-pop-up of `menu` whose text is `text` (exactly, or without regard to case); null when
// there is none.
CMenu* FindSubMenu(CMenu* menu, const char* text, bool ignoreCase = false)
{
    if (menu == nullptr)
        return nullptr;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int position = 0; position < count; ++position) {
        CMenu* sub = menu->GetSubMenu(position);
        // Plain command items are skipped, so only pop-ups can match. The first pop-up by position
        // with matching text wins.
        if (sub == nullptr)
            continue;
        std::string itemText;
        menu->GetMenuString(static_cast<UINT>(position), itemText, MF_BYPOSITION);
        // The text includes its '&' mnemonic, so callers pass it as in "Se&ttings". With
        // ignoreCase, only letter case may differ.
        if (ignoreCase ? strcasecmp(itemText.c_str(), text) == 0 : itemText == text)
            return sub;
    }
    return nullptr;
}

void Check(CMenu* menu, UINT id, bool checked)
{
    if (menu != nullptr)
        menu->CheckMenuItem(id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Takes every tooltip below `element` off (saving it under the element's path) or puts the saved
// ones back. Paths are the child indices from the form, so elements of different parents never
// share a key.
void SwapTooltips(ISkinElement* element, const std::string& path, bool on,
                  std::map<std::string, std::u16string>& saved)
{
    // When the child count cannot be read, this element's subtree is left as it is.
    LONG count = 0;
    if (element == nullptr || FAILED(element->GetChildCount(&count)))
        return;
    for (LONG index = 0; index < count; ++index) {
        ISkinElement* raw = nullptr;
        if (FAILED(element->GetChild(index, &raw)) || raw == nullptr)
            continue;
        const SkinRef<ISkinElement> child = SkinRef<ISkinElement>::Adopt(raw);
        // Paths grow one index per level: the form's second child's first child has the path
        // "/1/0".
        const std::string childPath = path + "/" + std::to_string(index);
        // Children are handled before their parent, so the whole subtree is swapped in one pass.
        SwapTooltips(child.get(), childPath, on, saved);
        // Only tooltips saved earlier are put back, and each is erased once used, so a second "on"
        // restores nothing twice.
        if (on) {
            const auto found = saved.find(childPath);
            if (found != saved.end()) {
                child->SetTooltip(found->second.c_str());
                saved.erase(found);
            }
            continue;
        }
        BSTR tooltip = nullptr;
        // Empty tooltips are neither saved nor cleared. Only non-empty ones are taken off and kept
        // for later.
        if (SUCCEEDED(child->GetTooltip(&tooltip)) && tooltip != nullptr && tooltip[0] != 0) {
            saved[childPath] = std::u16string(tooltip, SysStringLen(tooltip));
            child->SetTooltip(u"");
        }
        // Runs on every path, including a failed or empty read; freeing a null BSTR does nothing.
        SysFreeString(tooltip);
    }
}

// Whether the Run value `value` starts the program at `program`: "\"<program>\" ..." as this copy
// writes it, or "<program> ..." as older copies did; the path compared without regard to case.
bool RunValueNames(const std::string& value, const std::string& program)
{
    // An empty program path never matches, whatever the value holds.
    if (program.empty())
        return false;
    std::size_t start = 0;
    char end = ' ';
    // A leading quote means the path must end at a closing quote. Otherwise it must end at a space
    // or at the end of the value.
    if (!value.empty() && value[0] == '"') {
        start = 1;
        end = '"';
    }
    if (value.size() < start + program.size() ||
        strncasecmp(value.c_str() + start, program.c_str(), program.size()) != 0)
        return false;
    // A longer path that merely begins like ours is another program.
    const std::size_t after = start + program.size();
    // Example with program C:\A\z.exe: "\"C:\A\z.exe\" /play" matches, because the character after
    // the path is the closing quote. "C:\A\z.exe2 /x" does not match, because the path is followed
    // by '2'.
    return end == '"' ? after < value.size() && value[after] == '"' : after == value.size() || value[after] == ' ';
}

} // namespace

CMenu* CDlgZelvante::PrepareSkinMenu(CMenu& menus, int position)
{
    // The menu bar is loaded afresh into the caller's CMenu on each call, so checks from an
    // earlier call never carry over.
    if (!menus.LoadMenu(kMainMenu))
        return nullptr;
    CMenu* popup = menus.GetSubMenu(position);
    if (popup == nullptr)
        return nullptr;
    switch (position) {
    case 0: {
        FillSourceMenu(popup->GetSubMenu(0));
        const int rate = m_captureGraph.m_nFps;
        // Rate items are chosen by position in steps of five fps: 5 to 9 checks item 0 and 30 to
        // 34 checks item 5, so 25 fps checks item 4. Rates outside 5 to 34 check nothing.
        if (CMenu* rates = popup->GetSubMenu(1); rates != nullptr && rate >= 5 && rate <= 34)
            rates->CheckMenuItem(static_cast<UINT>(rate / 5 - 1), MF_BYPOSITION | MF_CHECKED);
        break;
    }
    case 1: {
        // Full screen is grayed while stopped, since there is no preview to enlarge.
        if (g_nPlayerState.load() == PlayerStopped)
            popup->EnableMenuItem(kFullScreenCommand, MF_BYCOMMAND | MF_GRAYED);
        BuildSkinMenu(popup->GetSubMenu(0));
        // A pop-up missing from the loaded menu yields null, and Check then does nothing.
        CMenu* ads = FindSubMenu(popup, "A&dvertisements");
        Check(ads, kShowAdsCommand, m_bShowAds != 0);
        Check(ads, kExchangeAdVideoCommand, m_bAdVideoExchanged != 0);
        CMenu* settings = FindSubMenu(popup, "Se&ttings");
        Check(settings, kMinimizeToTrayCommand, m_bMinimizeToTray != 0);
        Check(settings, kRunAtStartupCommand, IsRunAtStartup());
        Check(settings, kTooltipsCommand, m_bTooltips != 0);
        Check(FindSubMenu(settings, "Check for &update"), kAutoUpdateCommand, m_bAutoUpdate != 0);
        Check(FindSubMenu(popup, "&Playback options"), kPlayWithSoundCommand, g_bPlaySound.load() != 0);
        Check(FindSubMenu(popup, "F&ilters"), kFilterDeinterlaceCommand, g_bDeinterlace.load() != 0);
        // Size s checks item kLargestFontCommand + 5 - s: size 5 checks kLargestFontCommand and
        // size 1 checks kLargestFontCommand + 4. Only the stored size is checked.
        if (CMenu* fonts = FindSubMenu(popup, "&Font size", true)) {
            for (int size = 1; size <= 5; ++size)
                Check(fonts, kLargestFontCommand + 5 - static_cast<UINT>(size), size == StoredFontSize());
        }
        // Only modes 0 to 2 are checked. Any other stored mode leaves every item unchecked.
        if (CMenu* modes = FindSubMenu(popup, "&Snapshot mode"); modes != nullptr && m_nSnapshotMode >= 0 &&
                                                                  m_nSnapshotMode <= 2)
            Check(modes, kFirstSnapshotModeCommand + static_cast<UINT>(m_nSnapshotMode), true);
        break;
    }
    case 2: {
        // Bit 1 removes the payment page, bit 2 the earnings page and bit 4 the salary page. A
        // value of 5 removes payment and salary.
        const std::uint32_t hidden = ZelvanteApp().HiddenMenuBits.load();
        if (hidden & 1u)
            popup->DeleteMenu(kPaymentCommand, MF_BYCOMMAND);
        if (hidden & 2u)
            popup->DeleteMenu(kEarningsCommand, MF_BYCOMMAND);
        if (hidden & 4u)
            popup->DeleteMenu(kSalaryCommand, MF_BYCOMMAND);
        break;
    }
    default:
        break;
    }
    // The pop-up belongs to `menus`, so it is valid only while the caller's CMenu lives.
    return popup;
}

void CDlgZelvante::TrackSkinMenu(int position, int x, int y)
{
    CMenu menus;
    CMenu* popup = PrepareSkinMenu(menus, position);
    SkinRef<ISkinMenu> skinMenu = QuerySkin<ISkinMenu>(m_pSkinRoot, IID_ISkinMenu);
    // Nothing is shown when the pop-up failed to load or the skin has no menu interface.
    if (popup != nullptr && skinMenu)
        skinMenu->TrackPopupMenu(popup->GetSafeHmenu(), x, y);
}

void CDlgZelvante::ApplyTooltips(bool on, ISkinElement* element)
{
    // Asking for the state already in force changes nothing. A form with no children also leaves
    // the flag and profile untouched.
    if (on == (m_bTooltips != 0) || element == nullptr)
        return;
    LONG count = 0;
    if (FAILED(element->GetChildCount(&count)) || count <= 0)
        return;
    SwapTooltips(element, "", on, m_savedTooltips);
    // The flag and the profile are updated only after the swap has been made.
    m_bTooltips = on ? 1 : 0;
    ZelvanteApp().WriteProfileInt(kOptions, "Tooltips", m_bTooltips);
}

void CDlgZelvante::ResetTooltipsForSkin()
{
    // Saved tooltips are keyed by paths in the old skin's tree, so they are dropped. If tooltips
    // are off, the new skin's tooltips are taken off at once.
    m_savedTooltips.clear();
    if (m_bTooltips)
        return;
    if (SkinRef<ISkinElement> form = QuerySkin<ISkinElement>(m_pSkinRoot, IID_ISkinElement))
        SwapTooltips(form.get(), "", false, m_savedTooltips);
}

bool CDlgZelvante::IsRunAtStartup()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // One byte more than read, so the value always ends in a NUL.
    char value[kRunValueBytes + 1] = {};
    // On input this is the size of the buffer; on output it is the number of bytes actually read.
    DWORD size = kRunValueBytes;
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExA(key, kRunValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    // A missing value, a failed read or a non-string type all count as not starting at log-in.
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // strnlen stops at the first NUL within the bytes read, so a stored terminator is not
    // compared.
    return RunValueNames(std::string(value, strnlen(value, size)), ProgramPath());
}

void CDlgZelvante::ToggleRunAtStartup()
{
    // The current state is read first, and the toggle goes from it: an entry for this program is
    // deleted, otherwise one is written.
    const bool wasOn = IsRunAtStartup();
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    if (wasOn) {
        RegDeleteValueA(key, kRunValue);
    } else if (const std::string program = ProgramPath(); !program.empty()) {
        // Quoted, so a path with spaces starts the program and not a part of its path.
        const std::string command = "\"" + program + "\" /play";
        // The size passed includes the terminating NUL.
        RegSetValueExA(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>(command.size() + 1));
    }
    RegCloseKey(key);
}

std::string CDlgZelvante::AccountPageUrl(const std::string& page, const std::string& userId)
{
    // Appends the user id with '&' when the page already has a query: "acct?tab=2" with user 7
    // gives "acct?tab=2&ID_USER=7", and "acct" gives "acct?ID_USER=7".
    return page + (page.find('?') != std::string::npos ? "&" : "?") + "ID_USER=" + userId;
}

void CDlgZelvante::OpenAccountPage(const char* url)
{
    if (url == nullptr || *url == 0)
        return;
    const std::string page = AccountPageUrl(url, ZelvanteApp().Credentials.UserId());
    // A single browser dialog is reused: it is created for the first page, and later pages are
    // navigated into it.
    if (m_pAccountBrowser == nullptr) {
        auto* browser = new CDlgBrowser(page.c_str(), this, 0);
        if (!browser->Create(CDlgBrowser::IDD, this)) {
            // On a failed create the dialog is deleted and the pointer stays null, so the next
            // request tries again.
            delete browser;
            return;
        }
        m_pAccountBrowser = browser;
    } else {
        m_pAccountBrowser->Navigate(page.c_str());
    }
    m_pAccountBrowser->ShowWindow(SW_SHOW);
}

void CDlgZelvante::OpenAccountPageById(UINT stringId)
{
    std::string url;
    // Nothing opens when the server URL cannot be loaded.
    if (LoadServerUrl(stringId, url))
        OpenAccountPage(url.c_str());
}

void CDlgZelvante::OpenWebSite(UINT stringId, const char* verb, int show)
{
    std::string url;
    if (AfxLoadString(stringId, url))
        ShellExecuteA(m_hWnd, verb, url.c_str(), nullptr, nullptr, show);
}

void CDlgZelvante::ShowLocalHelp()
{
    char module[MAX_PATH] = {};
    char shortPath[MAX_PATH] = {};
    // A result equal to the buffer size means the path was cut short, so help is not shown.
    const DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    if (length == 0 || length >= sizeof module)
        return;
    const DWORD shortLength = GetShortPathNameA(module, shortPath, sizeof shortPath);
    if (shortLength == 0 || shortLength >= sizeof shortPath)
        return;
    std::string folder(shortPath, shortLength);
    // The folder is everything before the last backslash or slash of the short module path.
    const std::size_t cut = folder.find_last_of("\\/");
    if (cut == std::string::npos)
        return;
    folder.resize(cut);
    // The help file is looked for next to the program, with the desktop as the owner window.
    HtmlHelpA(GetDesktopWindow(), (folder + "\\zelvante.chm").c_str(), HH_DISPLAY_TOC, 0);
}

std::string CDlgZelvante::AboutText()
{
    std::string program;
    std::string driver;
    if (!GetProgramVersionText(program))
        program = "unknown";
    if (!GetDriverVersionText(driver))
        driver = "not installed";
    const std::vector<std::string> lines = {
        "Zelvante: pictures, video files and the desktop as a camera for every video program.",
        "Made by Kestrova.",
        "",
        "Program version: " + program,
        "Driver version: " + driver,
        "",
        "Support e-mail: support@zelvante.example",
        "Support on the web: http://www.zelvante.example/support/",
    };
    // Lines are joined with CRLF and no line break is added at the end.
    std::string text = lines.front();
    for (std::size_t index = 1; index < lines.size(); ++index)
        text += "\r\n" + lines[index];
    return text;
}

int CDlgZelvante::StoredFontSize()
{
    std::int32_t size = 0;
    int bytes = sizeof size;
    // A missing record, a wrong size or a value outside 1 to 5 all give size 1.
    if (!ZelvanteApp().m_Config.GetBlob(kFontSizeRecord, &size, &bytes) || bytes != sizeof size || size < 1 || size > 5)
        return 1;
    return size;
}
