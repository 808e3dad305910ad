// The snapshot dialog in this process: frames become JPEG snapshots, the timers on the virtual
// clock, the interval's limits, and what the selection enables.
#include "Shotbox/tests/dialog_fixture.h"

#include "platform/gdi/surface.h"
#include "platform/win32/file_mapping.h"
#include "platform/win32/handle_table.h"

#include <cstring>

namespace {

using namespace shotbox::testing;
using zv::user::VirtualClock;

// One snapshot end to end: Snap clicks Take snapshot and hands a 640 x 480 pattern frame to the
// frame callback, then the test checks the file on disk, its size and resolution, the browser
// item, and the buttons the selection enables.
TEST_F(SnapshotDialogTest, AFrameAfterTakeSnapshotBecomesASelectedJpegInTheHiddenFolder)
{
    CDlgSnapshots& dialog = Open();
    EXPECT_FALSE(Enabled(IDC_SAVE_TO_DISK));
    // The browser has an id of its own: 1015 stays the Take snapshot button's.
    EXPECT_EQ(dialog.Browser().GetSafeHwnd(), GetDlgItem(Dialog(), IDC_BROWSER));
    EXPECT_NE(dialog.Browser().GetSafeHwnd(), GetDlgItem(Dialog(), IDC_TAKE_SNAPSHOT));
    Snap();

    const std::vector<std::string> files = FilesIn(TempFolder());
    ASSERT_EQ(1u, files.size());
    EXPECT_TRUE(IsSnapshotName(files[0], "")) << files[0];
    CPixImage image;
    ASSERT_TRUE(image.Load(JoinPath(TempFolder(), files[0]).c_str(), PIXIMAGE_JPG));
    EXPECT_EQ(640, image.GetWidth());
    EXPECT_EQ(480, image.GetHeight());
    EXPECT_EQ(72, image.GetDpiX());

    ASSERT_EQ(1, dialog.Browser().GetItemCount());
    EXPECT_TRUE(dialog.Browser().GetItem(0)->IsSelected());
    EXPECT_EQ(0, dialog.Browser().GetFocusItem());
    EXPECT_TRUE(Enabled(IDC_SAVE_TO_DISK));
    EXPECT_TRUE(Enabled(IDC_SEND_TO_SERVER));
    // File managers hide the folder through the list beside it.
    std::ifstream hidden(m_program + "/.hidden");
    // Only the first line of the ".hidden" list is read, so the snapshot folder's name must be
    // that line.
    std::string line;
    std::getline(hidden, line);
    EXPECT_EQ(kSnapshotFolderName, line);
}

// Two clicks make two pending requests; frames that are refused must leave both pending.
TEST_F(SnapshotDialogTest, EveryRequestGetsAWholeFrameOfItsOwn)
{
    CDlgSnapshots& dialog = Open();
    Click(IDC_TAKE_SNAPSHOT);
    Click(IDC_TAKE_SNAPSHOT);
    // A frame shorter than its size says is not taken; the requests wait for whole ones.
    std::vector<BYTE> shortFrame(FrameBytes({640, 480}) - 1);
    FrameSize size{640, 480};
    SampleCallback(0.0, shortFrame.data(), static_cast<std::int32_t>(shortFrame.size()), &size);
    // A negative width is refused as well, with the same too-short buffer.
    FrameSize negative{-640, 480};
    SampleCallback(0.0, shortFrame.data(), static_cast<std::int32_t>(shortFrame.size()), &negative);
    Pump();
    // Deliver reports success when the count falls, so the count still being 2 shows neither
    // refused frame used up a request.
    EXPECT_EQ(2, shotbox::g_Snapshot.RequestCount());
    EXPECT_TRUE(FilesIn(TempFolder()).empty());

    // Both frames arrive before the dialog looks: both are written, under names of their own.
    std::vector<BYTE> frame = PatternFrame(size);
    // Both frames arrive before one Pump, so the dialog writes both in a single pass; they must
    // get distinct names or the second would replace the first.
    SampleCallback(0.0, frame.data(), static_cast<std::int32_t>(frame.size()), &size);
    SampleCallback(0.0, frame.data(), static_cast<std::int32_t>(frame.size()), &size);
    Pump();
    EXPECT_EQ(2u, FilesIn(TempFolder()).size());
    EXPECT_EQ(2, dialog.Browser().GetItemCount());
    // With no request left, a third frame writes nothing and Deliver returns false.
    EXPECT_FALSE(Deliver()) << "a frame nobody asked for";
    EXPECT_EQ(2u, FilesIn(TempFolder()).size());
}

// A plain file at the snapshot folder's path keeps the folder from being made; the frame still
// uses up its request (Snap asserts that), but nothing is listed and one box names the folder
// followed by '/'.
TEST_F(SnapshotDialogTest, AFolderThatCannotBeMadeIsReportedAndNothingListed)
{
    std::ofstream(TempFolder()) << "a file where the folder belongs";
    CDlgSnapshots& dialog = Open();
    Snap();
    EXPECT_EQ(0, dialog.Browser().GetItemCount());
    const auto texts = BoxTexts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(0u, texts[0].find("Error saving file \"" + TempFolder() + "/"));
}

enum class Act { Delay, NonStop };
// Clicks for second n happen before that second's Advance(1000), and requestsAfter[n] is read
// right after it.
struct TimerCase {
    const char* name;
    std::vector<std::pair<int, Act>> clicks; // at second n (before that second's tick)
    int seconds;
    std::vector<int> requestsAfter;           // requests counted after each second
};

// Frames are never delivered here, so requests pile up. Non-stop at 3 seconds adds one after
// seconds 3 and 6. A delay clicked at second 0 fires after second 5. In the last case the delay
// clicked at second 1 fires after second 6, beside non-stop's second request, giving 3.
TEST_F(SnapshotDialogTest, TimersCountDownOnTheirOwnCounters)
{
    const std::vector<TimerCase> cases = {
        {"delay: the snapshot at the fifth second, then no more", {{0, Act::Delay}}, 8, {0, 0, 0, 0, 1, 1, 1, 1}},
        {"non-stop every 3 seconds", {{0, Act::NonStop}}, 7, {0, 0, 1, 1, 1, 2, 2}},
        {"non-stop stopped", {{0, Act::NonStop}, {4, Act::NonStop}}, 8, {0, 0, 1, 1, 1, 1, 1, 1}},
        {"a delay during non-stop leaves its interval alone", {{0, Act::NonStop}, {1, Act::Delay}}, 7,
         {0, 0, 1, 1, 1, 3, 3}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh virtual clock for each case, so every dialog starts its timers from zero.
        VirtualClock::Install();
        CDlgSnapshots& dialog = Open();
        for (int second = 0; second < c.seconds; ++second) {
            for (const auto& [at, act] : c.clicks)
                if (at == second)
                    Click(act == Act::Delay ? IDC_DELAYED_SNAPSHOT : IDC_NONSTOP);
            VirtualClock::Advance(1000);
            Pump();
            EXPECT_EQ(c.requestsAfter[static_cast<std::size_t>(second)], shotbox::g_Snapshot.RequestCount())
                << "after second " << second + 1;
        }
        char caption[32] = {};
        GetDlgItemTextA(Dialog(), IDC_NONSTOP, caption, sizeof caption);
        // The Non-stop button's caption reads "Stop" exactly while non-stop runs.
        EXPECT_STREQ(dialog.IsNonStop() ? "Stop" : "Non-stop", caption);
        m_dialog->DestroyWindow();
        // Requests are cleared between cases so each table row counts from 0.
        shotbox::g_Snapshot.Clear();
        VirtualClock::Uninstall();
    }
}

TEST_F(SnapshotDialogTest, TheStoredIntervalIsKeptWithinItsLimits)
{
    // Pairs of stored and shown values: anything under 3 shows as 3, anything over 360 shows as
    // 360, and values in range pass unchanged.
    const std::vector<std::pair<int, int>> cases = {{10, 10}, {1000, 360}, {0, 3}, {-5, 3}, {360, 360}, {3, 3}};
    for (const auto& [stored, shown] : cases) {
        App().WriteProfileInt("Options", "Nonstop Delay", stored);
        Open();
        EXPECT_EQ(static_cast<UINT>(shown), GetDlgItemInt(Dialog(), IDC_INTERVAL, nullptr, TRUE)) << stored;
        m_dialog->DestroyWindow();
        // By the time the dialog is destroyed, the profile holds the clamped value rather than the
        // stored one.
        EXPECT_EQ(static_cast<UINT>(shown), App().GetProfileInt("Options", "Nonstop Delay", 0)) << stored;
    }
}

TEST_F(SnapshotDialogTest, TheSelectionDecidesSaveAndHighResolution)
{
    struct Case {
        const char* name;
        const char* folder; // under the work folder; "TEMP" for the snapshot folder
        int width, height;
        bool saveEnabled, highEnabled;
    };
    // Save to disk is enabled only for a picture directly in the snapshot folder. A folder merely
    // named like it, or a folder inside it, does not count. Only the 320 x 240 picture disables
    // High resolution and switches the choice to Standard.
    const std::vector<Case> cases = {
        {"unsaved snapshot", "TEMP", 640, 480, true, true},
        {"saved picture", "saved", 640, 480, false, true},
        {"only a folder named like it", "x~Temp~SnapShots", 640, 480, false, true},
        {"a folder inside the snapshot folder", "TEMP/inner", 640, 480, false, true},
        {"small picture", "saved", 320, 240, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgSnapshots& dialog = Open();
        // High resolution is checked first, so the switch to Standard for a small picture can be
        // seen.
        CheckRadioButton(Dialog(), IDC_STANDARD_RESOLUTION, IDC_HIGH_RESOLUTION, IDC_HIGH_RESOLUTION);
        // A "TEMP" prefix becomes the snapshot folder; for example, "TEMP/inner" becomes
        // TempFolder() + "/inner".
        const std::string folder = std::string(c.folder).rfind("TEMP", 0) == 0
                                       ? TempFolder() + std::string(c.folder).substr(4)
                                       : m_base + "/" + c.folder;
        fs::create_directories(folder);
        const std::string path = folder + "/picture.jpg";
        WriteJpeg(path, c.width, c.height);
        const int index = dialog.Browser().AddItem(path.c_str());
        dialog.Browser().SelectItem(index, TRUE);
        EXPECT_EQ(c.saveEnabled, Enabled(IDC_SAVE_TO_DISK));
        EXPECT_EQ(c.highEnabled, Enabled(IDC_HIGH_RESOLUTION));
        EXPECT_EQ(c.highEnabled, Checked(IDC_HIGH_RESOLUTION));
        EXPECT_EQ(!c.highEnabled, Checked(IDC_STANDARD_RESOLUTION));
        // Deselecting returns both buttons to their empty-selection state.
        dialog.Browser().SelectItem(index, FALSE);
        EXPECT_FALSE(Enabled(IDC_SAVE_TO_DISK));
        EXPECT_TRUE(Enabled(IDC_HIGH_RESOLUTION));
        m_dialog->DestroyWindow();
        // Each case removes its folder so the next case's picture is the only one there.
        fs::remove_all(folder);
    }
}

} // namespace

namespace {

using namespace shotbox::testing;

// The main program's block as it stands before the dialog opens; the application lets go of it
// at the end.
class SharedBlockDialogTest : public SnapshotDialogTest {
protected:
    // The dialog goes first, while the application's view of the block is still mapped. Only then
    // are the application's view and handle released and nulled, so the next test starts without
    // them.
    void TearDown() override
    {
        SnapshotDialogTest::TearDown();
        if (App().m_pSharedData)
            UnmapViewOfFile(App().m_pSharedData);
        if (App().m_hSharedData)
            CloseHandle(App().m_hSharedData);
        App().m_pSharedData = nullptr;
        App().m_hSharedData = nullptr;
        if (m_view)
            UnmapViewOfFile(m_view);
        if (m_mapping)
            CloseHandle(m_mapping);
    }
    SharedDataView CreateBlock()
    {
        // The named block is created before Open, so the application finds it as it would find the
        // main program's.
        m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSharedDataBytes, kSharedDataName);
        m_view = static_cast<BYTE*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, kSharedDataBytes));
        EXPECT_NE(nullptr, m_view);
        return SharedDataView(m_view);
    }
    HANDLE m_mapping = nullptr;
    BYTE* m_view = nullptr;
};

TEST_F(SharedBlockDialogTest, TheBlockChoosesTheGroupAndNamesTheDialogWhileItLives)
{
    SharedDataView block = CreateBlock();
    const std::int32_t adult = 1;
    std::memcpy(m_view + kSharedHostGroupOffset, &adult, sizeof adult);
    // Four bytes copy "u-7" with its terminating null.
    std::memcpy(m_view + kSharedUserIdOffset, "u-7", 4);
    Open();
    EXPECT_TRUE(Checked(IDC_ADULT_GROUP));
    EXPECT_FALSE(Checked(IDC_GENERAL_GROUP));
    EXPECT_EQ(Dialog(), block.SnapshotWindow());
    Snap();
    const std::vector<std::string> files = FilesIn(TempFolder());
    ASSERT_EQ(1u, files.size());
    // The file name starts with "u7": the user id's '-' does not appear in it.
    EXPECT_EQ(0u, files[0].find("u7")) << files[0];

    // An ending instance takes out only its own dialog, or a window that is gone.
    const HWND other = CreateWindowExA(0, "Static", "other", WS_POPUP, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr);
    block.SetSnapshotWindow(other);
    App().WithdrawSnapshotWindow(nullptr);
    EXPECT_EQ(other, block.SnapshotWindow());
    DestroyWindow(other);
    App().WithdrawSnapshotWindow(nullptr);
    EXPECT_EQ(nullptr, block.SnapshotWindow());
    block.SetSnapshotWindow(Dialog());
    // Destroying the dialog clears the block's window when it names this dialog.
    m_dialog->DestroyWindow();
    EXPECT_EQ(nullptr, block.SnapshotWindow());
}

// Every control the window shows lies between its left and right edges, and none covers another
// (the interval's edit ran past the right edge, under its own arrows). The upload row lies below
// the window's bottom on purpose.
TEST_F(SnapshotDialogTest, TheShownControlsLieInsideTheWindowApart)
{
    Open();
    RECT client{};
    GetClientRect(Dialog(), &client);
    // Only visible controls whose top lies above the client bottom are collected, which leaves out
    // the upload row placed below the window.
    std::vector<std::pair<int, RECT>> shown;
    for (HWND child = GetWindow(Dialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(child, &place);
        // Screen coordinates become dialog client coordinates; the RECT is passed as its two
        // corner points.
        MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT*>(&place), 2);
        if (IsWindowVisible(child) && place.top < client.bottom)
            shown.emplace_back(GetDlgCtrlID(child), place);
    }
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& [id, place] = shown[i];
        EXPECT_TRUE(place.left >= 0 && place.right <= client.right) << "control " << id << " reaches out of the window";
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const RECT both = zv::gdi::IntersectRects(place, shown[j].second);
            // An intersection with no positive width or height counts as apart, so controls whose
            // edges touch pass.
            EXPECT_FALSE(both.right > both.left && both.bottom > both.top)
                << "controls " << id << " and " << shown[j].first << " lie over each other";
        }
    }
}

} // namespace
