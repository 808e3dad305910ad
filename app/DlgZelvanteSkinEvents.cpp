// The skin's two events on the main dialog: clicks, matched by element name (without regard to
// case) against the click table, and slider moves, mapped to a value of 0 to 1 and dispatched by
// the scroll table.
#include "app/DlgZelvante.h"

#include "app/DlgControlPanel.h"
#include "app/MsgBox.h"
#include "app/ProgramMessages.h"
#include "app/SkinElementRef.h"
#include "app/preview/DlgCapPreview.h"
#include "capture/FrameCallback.h"
#include "capture/TextOverlay.h"
#include "capture/VirtualCameraChannel.h"

#include <strings.h>

#include <iterator>

namespace {

using ClickAction = void (*)(CDlgZelvante& dialog, IUnknown* element);

// Web pages of the string table.
constexpr UINT kSiblingPageString = 123;
constexpr UINT kHomePageString = 124;
constexpr UINT kMessageCenterString = 137;

// One row of the click table: the element's name is compared without regard to case, so "button
// play" matches "Button Play", and the row's action gets the dialog and the clicked element.
struct ClickRow {
    const char* name;
    ClickAction action; // null: the row's action comes with a later part of the program
};

// Gives the clicked element's ISkinElement interface to the rows whose pop-up menus are placed at
// the element's position.
SkinRef<ISkinElement> AsElement(IUnknown* element)
{
    return QuerySkin<ISkinElement>(element, IID_ISkinElement);
}

// Shown refilled from the stored mask, so changes not confirmed with OK are dropped.
void ToggleControlPanel(CDlgControlPanel* panel)
{
    // Toggling needs a created, skinned panel window; otherwise the click does nothing, yet it
    // still counts as handled because its row matched.
    if (!panel || !panel->IsSkinned() || !panel->GetSafeHwnd())
        return;
    if (panel->IsWindowVisible()) {
        panel->ShowWindow(SW_HIDE);
        return;
    }
    panel->FillResolutionChecks();
    panel->ShowWindow(SW_SHOW);
}

// Sets the level to 0.5, the middle of the 0 to 1 slider range, then moves every slider to the
// stored values so the reset one shows it.
void ResetLevel(CDlgZelvante& dialog, void (CDlgZelvante::*setter)(float))
{
    (dialog.*setter)(0.5f);
    dialog.UpdateSliders();
}

// In the order of matching; the first row whose name matches runs.
const ClickRow kClickTable[] = {
    {"Button Play", [](CDlgZelvante& d, IUnknown*) { d.Play(); }},
    {"Button Pause", [](CDlgZelvante& d, IUnknown*) { d.Pause(); }},
    {"Button Stop", [](CDlgZelvante& d, IUnknown*) { d.Stop(); }},
    {"Button Help", [](CDlgZelvante&, IUnknown*) { CDlgZelvante::ShowLocalHelp(); }},
    {"Button Minimize", [](CDlgZelvante& d, IUnknown*) { d.ShowWindow(SW_MINIMIZE); }},
    {"Button Close", [](CDlgZelvante& d, IUnknown*) { d.PostMessage(CloseRequestMessage, 0, 0); }},
    {"Button ControlPanel", [](CDlgZelvante& d, IUnknown*) { ToggleControlPanel(d.m_pControlPanel); }},
    {"Button Video Source", [](CDlgZelvante& d, IUnknown* e) { d.ShowSourceMenu(AsElement(e).get()); }},
    {"Button Audio Source", [](CDlgZelvante& d, IUnknown* e) { d.ShowAudioSourceMenu(AsElement(e).get()); }},
    {"Button OpenFile",
     [](CDlgZelvante& d, IUnknown*) {
         // The button opens the dialog that matches the current source kind; with a device or
         // desktop source it does nothing.
         if (g_nSourceKind == SourceImage)
             d.OpenImageFile();
         else if (g_nSourceKind == SourceVideoFile)
             d.OpenVideoFile();
     }},
    {"Button FPS", [](CDlgZelvante& d, IUnknown* e) { d.ShowFrameRateMenu(AsElement(e).get()); }},
    {"Button VideoStream", [](CDlgZelvante& d, IUnknown* e) { d.ShowVideoStreamMenu(AsElement(e).get()); }},
    {"Button Brightness", [](CDlgZelvante& d, IUnknown*) { ResetLevel(d, &CDlgZelvante::SetBrightness); }},
    {"Button Contrast", [](CDlgZelvante& d, IUnknown*) { ResetLevel(d, &CDlgZelvante::SetContrast); }},
    {"Button Saturation", [](CDlgZelvante& d, IUnknown*) { ResetLevel(d, &CDlgZelvante::SetSaturation); }},
    {"Button Zero Red", [](CDlgZelvante& d, IUnknown*) { ResetLevel(d, &CDlgZelvante::SetRed); }},
    {"Button Zero Green", [](CDlgZelvante& d, IUnknown*) { ResetLevel(d, &CDlgZelvante::SetGreen); }},
    {"Button Zero Blue", [](CDlgZelvante& d, IUnknown*) { ResetLevel(d, &CDlgZelvante::SetBlue); }},
    {"Button Zero White", [](CDlgZelvante& d, IUnknown*) { ResetLevel(d, &CDlgZelvante::SetWhite); }},
    {"Button FullScreen",
     [](CDlgZelvante&, IUnknown*) {
         // Full screen needs a preview window; without one the click is dropped.
         if (CDlgCapPreview* preview = g_pPreview.load())
             preview->ToggleFullScreen(true);
     }},
    {"Button Ad Zelvante", [](CDlgZelvante& d, IUnknown*) { d.OpenWebSite(kHomePageString, nullptr, SW_SHOWNORMAL); }},
    {"Button Ad Beamlore", [](CDlgZelvante& d, IUnknown*) { d.OpenWebSite(kSiblingPageString, nullptr, SW_SHOWNORMAL); }},
    {"Button Beamlore", [](CDlgZelvante& d, IUnknown*) { d.OpenWebSite(kSiblingPageString, nullptr, SW_SHOWNORMAL); }},
    {"Button New Messages",
     [](CDlgZelvante& d, IUnknown*) {
         // The new-messages button is hidden before the account page of the message centre string
         // is opened.
         d.ShowNewMessagesButton(false);
         d.OpenAccountPageById(kMessageCenterString);
     }},
    {"Button Snapshot", [](CDlgZelvante& d, IUnknown*) { d.OnSnapshotManagerCommand(); }},
    {"Button Tab1M", [](CDlgZelvante& d, IUnknown*) { d.SelectTab(1); }},
    {"Button Tab2M", [](CDlgZelvante& d, IUnknown*) { d.SelectTab(2); }},
    {"Button Tab3M", [](CDlgZelvante& d, IUnknown*) { d.SelectTab(3); }},
    {"Button Tab4M", [](CDlgZelvante& d, IUnknown*) { d.SelectTab(4); }},
    {"Button Playlist Add", [](CDlgZelvante& d, IUnknown* e) { d.ShowPlaylistAddMenu(AsElement(e).get()); }},
    {"Button Slideshow Add", [](CDlgZelvante& d, IUnknown* e) { d.ShowPlaylistAddMenu(AsElement(e).get()); }},
    {"Button Playlist Delete", [](CDlgZelvante& d, IUnknown* e) { d.ShowPlaylistDeleteMenu(AsElement(e).get()); }},
    {"Button Slideshow Delete", [](CDlgZelvante& d, IUnknown* e) { d.ShowPlaylistDeleteMenu(AsElement(e).get()); }},
    {"Button Playlist Next", [](CDlgZelvante& d, IUnknown*) { d.PlayNextEntry(); }},
    {"Button Slideshow Next", [](CDlgZelvante& d, IUnknown*) { d.PlayNextEntry(); }},
    {"Button Playlist Prev", [](CDlgZelvante& d, IUnknown*) { d.PlayPrevEntry(); }},
    {"Button Slideshow Prev", [](CDlgZelvante& d, IUnknown*) { d.PlayPrevEntry(); }},
    {"Button Slideshow Time", [](CDlgZelvante& d, IUnknown*) { d.EditSlideshowSeconds(); }},
    {"Button Sound Volume", [](CDlgZelvante& d, IUnknown*) { d.ShowSoundVolume(); }},
    {"Button Text Color", [](CDlgZelvante& d, IUnknown*) { d.ChooseOverlayColor(); }},
    {"Button Text Font", [](CDlgZelvante& d, IUnknown*) { d.ChooseOverlayFont(); }},
    {"Button Text TL", [](CDlgZelvante& d, IUnknown*) { d.SetOverlayPosition(0); }},
    {"Button Text TC", [](CDlgZelvante& d, IUnknown*) { d.SetOverlayPosition(1); }},
    {"Button Text TR", [](CDlgZelvante& d, IUnknown*) { d.SetOverlayPosition(2); }},
    {"Button Text BL", [](CDlgZelvante& d, IUnknown*) { d.SetOverlayPosition(3); }},
    {"Button Text BC", [](CDlgZelvante& d, IUnknown*) { d.SetOverlayPosition(4); }},
    {"Button Text BR", [](CDlgZelvante& d, IUnknown*) { d.SetOverlayPosition(5); }},
    {"Button Text", [](CDlgZelvante& d, IUnknown*) { d.EditOverlayText(); }},
};

// One row of the scroll table: a member setter that takes the slider's value from 0 to 1.
struct ScrollRow {
    const char* name;
    void (CDlgZelvante::*action)(float value);
};

// Each colour slider calls the same setter that its reset button uses; the video position row
// seeks to that fraction of the stop time, so 0.25 of a stop of 4000 seeks to 1000.
const ScrollRow kScrollTable[] = {
    {"Scroll Brightness", &CDlgZelvante::SetBrightness},
    {"Scroll Saturation", &CDlgZelvante::SetSaturation},
    {"Scroll Contrast", &CDlgZelvante::SetContrast},
    {"Scroll Red", &CDlgZelvante::SetRed},
    {"Scroll Green", &CDlgZelvante::SetGreen},
    {"Scroll Blue", &CDlgZelvante::SetBlue},
    {"Scroll White", &CDlgZelvante::SetWhite},
    {"Scroll Video Position", &CDlgZelvante::SeekVideo},
};

// A name's index here is the pop-up position passed to TrackSkinMenu, so "Menu Options" opens
// pop-up 1; the order must follow the menu's pop-ups.
const char* const kMenuElements[] = {"Menu File", "Menu Options", "Menu Account", "Menu Help"};

// DrawText flags of the six overlay positions: top left, centre, right; bottom left, centre, right.
constexpr UINT kOverlayAlignment[6] = {0, 1, 2, 8, 9, 10};

} // namespace

// Returns true for any menu name, even when its rectangle cannot be read, so the click goes no
// further.
bool CDlgZelvante::OnSkinMenuElement(IUnknown* element)
{
    const std::string name = SkinElementName(element);
    for (int position = 0; position < static_cast<int>(std::size(kMenuElements)); ++position) {
        if (strcasecmp(name.c_str(), kMenuElements[position]) == 0) {
            // Its pop-up of menu 157, at the element's bottom-left corner.
            RECT place{};
            if (SkinElementClientRect(element, &place)) {
                // The element's client rectangle is turned into screen coordinates, the same way
                // TrackElementMenu places its pop-ups.
                POINT corner{place.left, place.bottom};
                ClientToScreen(&corner);
                TrackSkinMenu(position, corner.x, corner.y);
            }
            return true;
        }
    }
    return false;
}

// Clicks are tried in order: menu elements, then the click table, then the control panel, and last
// the message box handler.
void CDlgZelvante::OnSkinElementClick(IUnknown* element)
{
    if (element == nullptr || OnSkinMenuElement(element))
        return;
    const std::string name = SkinElementName(element);
    for (const ClickRow& row : kClickTable) {
        if (strcasecmp(name.c_str(), row.name) == 0) {
            // A matching row whose action is null still ends the search, so the click never
            // reaches the control panel or the message box.
            if (row.action != nullptr)
                row.action(*this, element);
            return;
        }
    }
    // The control panel's buttons; its OK may have changed the enabled sizes.
    if (m_pControlPanel && m_pControlPanel->OnSkinClick(element)) {
        // After the panel has handled the click, the capture size is taken again before the still
        // image handler runs.
        UpdateCaptureSize();
        OnStillImageReady(0, 0);
        return;
    }
    // Any element that neither table nor the panel claims is passed to the message box's handler.
    CMsgBox::OnSkinEvent(element);
}

// The position argument is not used: the bar is asked for its orientation, range and position
// afresh, and any failing call drops the event.
void CDlgZelvante::OnSkinScroll(IUnknown* element, long /*position*/)
{
    SkinRef<ISkinScrollBar> bar = QuerySkin<ISkinScrollBar>(element, IID_ISkinScrollBar);
    if (!bar)
        return;
    LONG orientation = 0, minimum = 0, maximum = 0, position = 0;
    if (FAILED(bar->GetOrientation(&orientation)) || FAILED(bar->GetMinimum(&minimum)) ||
        FAILED(bar->GetMaximum(&maximum)) || FAILED(bar->GetPosition(&position)))
        return;
    // ScrollValue maps the position into 0 to 1; with no value, nothing is dispatched.
    const std::optional<float> value = ScrollValue(orientation, minimum, maximum, position);
    if (!value)
        return;
    const std::string name = SkinElementName(element);
    // A scroll bar whose name is not in the table is ignored.
    for (const ScrollRow& row : kScrollTable) {
        if (strcasecmp(name.c_str(), row.name) == 0) {
            (this->*row.action)(*value);
            return;
        }
    }
}

// Positions 0 to 5 index kOverlayAlignment, so position 4 (bottom centre) gives the flags 9; any
// other number changes nothing.
void CDlgZelvante::SetOverlayPosition(int position)
{
    if (position < 0 || position > 5)
        return;
    std::string text;
    // Position and dirty flag are set under the overlay lock, and the text is copied out so the
    // caption can be set after the lock is released.
    EnterCriticalSection(&g_TextOverlay.lock);
    g_TextOverlay.position = position;
    g_TextOverlay.dirty = 1;
    text = g_TextOverlay.text;
    LeaveCriticalSection(&g_TextOverlay.lock);
    // The settings are saved only after the lock is released.
    SaveOverlaySettings();
    // The "Button Text" caption shows the overlay text with the alignment of its new position.
    SetElementCaption(text.c_str(), &kOverlayAlignment[position], "Button Text");
}

// Reads the stored position under the lock and applies it again through SetOverlayPosition, which
// also marks the overlay dirty and saves it; a stored value outside 0 to 5 leaves everything
// unchanged.
void CDlgZelvante::ShowOverlayPosition()
{
    LONG position = 0;
    EnterCriticalSection(&g_TextOverlay.lock);
    position = g_TextOverlay.position;
    LeaveCriticalSection(&g_TextOverlay.lock);
    SetOverlayPosition(static_cast<int>(position));
}
