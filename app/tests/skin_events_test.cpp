// The main dialog's skin events on the default skin: every row of the click table by its element
// name (in any case) with the effect it has, the pop-ups the buttons open through the skinned
// menu, and the scroll table's sliders storing the value of the active source kind.
#include "app/tests/sources_dialog_fixture.h"

#include "app/ProgramMessages.h"
#include "capture/TextOverlay.h"
#include "platform/user/testing/common_dialog_script.h"
#include "platform/user/window.h"
#include "platform/win32/profile.h"

#include <vector>

namespace zv::app::testing {
namespace {

class SkinEventsTest : public SourcesDialogTest {
protected:
    // Opens the named button's pop-up with a skin click once ChooseFromMenu has queued the keys:
    // `downs` Down presses then Enter, or Escape alone when `downs` is 0. It returns the
    // WM_COMMAND id the dialog was sent, or 0 when none came.
    UINT ClickMenu(const char* name, int downs)
    {
        return ChooseFromMenu(downs, [&] { Click(name); });
    }
    // Reads a stored level straight from the application's config. The tests below treat 0.5 as
    // the neutral value of every slot.
    float Level(int slot) const { return g_testApp.m_Config.levels[slot]; }
};

TEST_F(SkinEventsTest, TransportButtonsMatchWithoutRegardToCase)
{
    // The element is found from an all lower case name, and starting play from stopped makes the
    // device the source.
    Click("button play");
    EXPECT_EQ(g_nPlayerState, PlayerDeviceRunning);
    EXPECT_EQ(g_nSourceKind, SourceDevice);
    // Pause toggles: the first click pauses the running device and the second, in mixed case,
    // resumes it.
    Click("BUTTON PAUSE");
    EXPECT_EQ(g_nPlayerState, PlayerDevicePaused);
    Click("Button Pause");
    EXPECT_EQ(g_nPlayerState, PlayerDeviceRunning);
    Click("Button Stop");
    EXPECT_EQ(g_nPlayerState, PlayerStopped);
    EXPECT_FALSE(g_pPreview.load()->IsWindowVisible());
}

TEST_F(SkinEventsTest, WindowButtons)
{
    Click("Button Close");
    // kind starts at 1, so reading 0 proves Queued wrote the request's wParam. Queued also removes
    // the message, so the request is never handled.
    WPARAM kind = 1;
    EXPECT_TRUE(Queued(CloseRequestMessage, &kind));
    EXPECT_EQ(kind, 0u);
    Click("Button FullScreen");
    EXPECT_EQ(g_pPreview.load()->m_bFullScreen, 1);
    // Full screen is left again so the minimize below acts on a normal window.
    g_pPreview.load()->ToggleFullScreen(false);
    Click("Button Minimize");
    EXPECT_TRUE(dialog->IsIconic());
}

TEST_F(SkinEventsTest, ButtonsOpenTheirPopUpsThroughTheSkin)
{
    // Source: the test camera, a separator, then image, video and desktop.
    EXPECT_EQ(ClickMenu("Button Video Source", 1), 2000u);
    EXPECT_EQ(ClickMenu("Button Video Source", 4), kDesktopCommand);
    EXPECT_EQ(ClickMenu("Button FPS", 3), 32776u);
    EXPECT_EQ(ClickMenu("Button VideoStream", 2), kCrossbarCommand);
    // No Downs means Escape: the pop-up closes without a command, so 0 comes back.
    EXPECT_EQ(ClickMenu("Button VideoStream", 0), 0u);
}

TEST_F(SkinEventsTest, FrameRateCommandShowsTheRate)
{
    // 32776 is the command the third item down of Button FPS sends in the test above.
    dialog->OnFrameRateCommand(32776);
    EXPECT_EQ(dialog->m_captureGraph.m_nFps, 15);
    EXPECT_EQ(TextOf("Static FPS"), "Frame rate: 15");
    dialog->OnFrameRateCommand(32779);
    EXPECT_EQ(TextOf("Static FPS"), "Frame rate: 30");
}

TEST_F(SkinEventsTest, OpenFileActsOnlyForFileSources)
{
    zv::user::testing::CommonDialogScript script;
    // Two Cancels are queued, one for each file dialog expected. The device click must take none,
    // so Seen stays empty.
    script.Then(zv::user::testing::CommonDialogScript::Cancel()).Then(zv::user::testing::CommonDialogScript::Cancel());
    Click("Button OpenFile"); // the device: nothing
    EXPECT_TRUE(script.Seen().empty());
    g_nSourceKind = SourceImage;
    Click("Button OpenFile");
    g_nSourceKind = SourceVideoFile;
    Click("Button OpenFile");
    const auto seen = script.Seen();
    ASSERT_EQ(seen.size(), 2u);
    // Each file source opens the dialog with its own filter, the image types first and then the
    // video types.
    EXPECT_NE(seen[0].filter.find("*.jpg;*.bmp;*.gif;*.wmf;*.tif"), std::string::npos);
    EXPECT_NE(seen[1].filter.find("*.avi;*.mpg;*.dat;*.mpeg;*.mp2"), std::string::npos);
}

TEST_F(SkinEventsTest, ResetButtonsPutTheActiveKindsValueBackToNeutral)
{
    struct Row {
        const char* button;
        const char* slider;
        int slot; // of the image source
    };
    // slot is the slider's index among the levels for the image source.
    const Row rows[] = {
        {"Button Brightness", "Scroll Brightness", 16}, {"Button Contrast", "Scroll Contrast", 17},
        {"Button Saturation", "Scroll Saturation", 18}, {"Button Zero Red", "Scroll Red", 4},
        {"Button Zero Green", "Scroll Green", 5},       {"Button Zero Blue", "Scroll Blue", 6},
        {"Button Zero White", "Scroll White", 7},
    };
    dialog->SelectSourceKind(SourceImage);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // Position 80 is stored as 0.8 and shown relative to 50, doubled: (80 - 50) * 2 gives "60
        // %".
        Scroll(row.slider, 80);
        EXPECT_FLOAT_EQ(Level(row.slot), 0.8f);
        EXPECT_EQ(TooltipOf(row.slider), "60 %");
        // The reset button puts the value back to 0.5, the slider to 50 and the tooltip to 0 %.
        Click(row.button);
        EXPECT_FLOAT_EQ(Level(row.slot), 0.5f);
        EXPECT_EQ(SliderPosition(row.slider), 50);
        EXPECT_EQ(TooltipOf(row.slider), "0 %");
    }
}

// A device not started yet has no amplifier to read: its brightness and saturation sliders keep
// their place instead of falling to the far left.
TEST_F(SkinEventsTest, ADeviceNotStartedLeavesItsAmplifierSlidersWhereTheyAre)
{
    // Precondition: this test never started the device, so it has no amplifier.
    ASSERT_EQ(dialog->m_captureGraph.m_pProcAmp, nullptr);
    g_nSourceKind = SourceDevice;
    for (const char* slider : {"Scroll Brightness", "Scroll Saturation"}) {
        Scroll(slider, 70);
        // Without an amplifier to read, UpdateSliders must leave the position Scroll set, 70 here.
        dialog->UpdateSliders();
        EXPECT_EQ(SliderPosition(slider), 70) << slider;
    }
}

TEST_F(SkinEventsTest, SlidersStoreTheValueOfTheActiveKindOnly)
{
    struct Row {
        const char* slider;
        int deviceSlot, imageSlot, videoSlot;
    };
    const Row rows[] = {
        {"Scroll Contrast", 13, 17, 21}, {"Scroll Red", 0, 4, 8},   {"Scroll Green", 1, 5, 9},
        {"Scroll Blue", 2, 6, 10},       {"Scroll White", 3, 7, 11}, {"Scroll Brightness", 12, 16, 20},
        {"Scroll Saturation", 14, 18, 22},
    };
    // The desktop has no slot of its own (slot -1), so for it all 24 levels must stay at 0.5.
    for (const int kind : {SourceDevice, SourceImage, SourceVideoFile, SourceDesktop}) {
        // Init resets the levels before each kind and after each row, so every check sees only
        // that row's value.
        g_testApp.m_Config.Init();
        g_nSourceKind = kind;
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message() << row.slider << " kind " << kind);
            Scroll(row.slider, 25);
            // Position 25 gives (25 - 50) * 2 = -50, the same tooltip rule as the reset test.
            EXPECT_EQ(TooltipOf(row.slider), "-50 %");
            // Picks the row's slot for the active kind; -1 matches no index, so every level is
            // expected neutral.
            const int slot = kind == SourceDevice ? row.deviceSlot : kind == SourceImage ? row.imageSlot
                                                   : kind == SourceVideoFile ? row.videoSlot : -1;
            for (int i = 0; i < 24; ++i)
                EXPECT_FLOAT_EQ(Level(i), i == slot ? 0.25f : 0.5f) << "slot " << i;
            g_testApp.m_Config.Init();
        }
    }
}

TEST_F(SkinEventsTest, OverlayPositionButtons)
{
    struct Row {
        const char* button;
        LONG position;
        UINT alignment;
    };
    // alignment is the caption format each position must give, compared as it stands.
    const Row rows[] = {{"Button Text TL", 0, 0}, {"Button Text TC", 1, 1}, {"Button Text TR", 2, 2},
                        {"Button Text BL", 3, 8}, {"Button Text BC", 4, 9}, {"Button Text BR", 5, 10}};
    // The overlay text is set for these clicks and cleared at the end so later tests start with
    // none.
    SetOverlayText("On air");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        Click(row.button);
        EXPECT_EQ(g_TextOverlay.position, row.position);
        EXPECT_EQ(g_TextOverlay.dirty, 1);
        // The chosen position is also saved in the profile under Params/OverlayPosition.
        EXPECT_EQ(g_testApp.GetProfileInt("Params", "OverlayPosition", -1), static_cast<UINT>(row.position));
        SkinRef<ISkinButton> text = FindSkinElement<ISkinButton>(dialog->m_pSkinRoot, "Button Text", IID_ISkinButton);
        ASSERT_TRUE(text);
        // All three caption styles of Button Text must take the alignment, not just one.
        for (LONG style = 0; style < 3; ++style) {
            SkinCaptionStyle caption{};
            ASSERT_EQ(text->GetCaptionStyle(style, &caption), S_OK);
            EXPECT_EQ(caption.format, row.alignment);
        }
    }
    SetOverlayText(nullptr);
}

TEST_F(SkinEventsTest, NewMessagesButtonHidesItself)
{
    dialog->ShowNewMessagesButton(true);
    EXPECT_TRUE(Visible("Button New Messages"));
    Click("Button New Messages");
    EXPECT_FALSE(Visible("Button New Messages"));
}

TEST_F(SkinEventsTest, MenuElementsAreClaimedBeforeTheTable)
{
    // Mixed-case names check that menu elements also match without regard to case.
    for (const char* name : {"Menu File", "menu options", "Menu Account", "MENU HELP"}) {
        SkinRef<ISkinElement> element = Element(name);
        ASSERT_TRUE(element) << name;
        // The pop-up it shows is closed with Escape.
        bool claimed = false;
        // OnSkinMenuElement runs inside the opener so the queued Escape closes its pop-up. claimed
        // records whether the dialog took the element as a menu.
        EXPECT_EQ(ChooseFromMenu(0, [&] { claimed = dialog->OnSkinMenuElement(element.get()); }), 0u) << name;
        EXPECT_TRUE(claimed) << name;
    }
    // A plain button is not claimed here; it is left to the click table.
    EXPECT_FALSE(dialog->OnSkinMenuElement(Element("Button Play").get()));
}

} // namespace
} // namespace zv::app::testing
