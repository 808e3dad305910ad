// The companion programs: the snapshot manager is found by its published window or its title, but
// only among the windows of a snapshot manager program (window peers run under that name or
// another stand in for it); a hung one does not hold up the close; the photo archive's messages.
// The snapshot modes' timers on a virtual clock, and where a timed snapshot is written.
#include "main_dialog_fixture.h"

#include "app/FileVersion.h"
#include "app/MenuCommands.h"
#include "capture/SnapshotFiles.h"
#include "imagelib/PixImageType.h"
#include "platform/user/common_controls.h"
#include "platform/user/remote_windows.h"
#include "platform/user/tests/window_peer.h"
#include "platform/user/timers.h"
#include "platform/win32/tests/child_process.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace zv::app::testing {
namespace {

namespace fs = std::filesystem;
using zv::win32::testing::ChildProcess;

// Parses the peer's decimal answer with std::stoul and turns the 32-bit value back into a window
// handle. For example, the answer "1312" becomes DWORD 1312 and then that handle. An answer that
// is not a number makes stoul throw, which fails the test.
HWND ToHandle(const std::string& answer)
{
    return zv::user::HandleFromDword(static_cast<DWORD>(std::stoul(answer)));
}

// Writes the window's handle, cut to 32 bits, into the mapped shared data at byte offset 0x364,
// which is the slot the search tests publish a snapshot manager in. memcpy writes the value
// whatever the alignment at that offset. It needs MapSharedData to have run, as SetUp does.
void Publish(HWND window)
{
    const auto value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
    std::memcpy(g_pSharedData.load() + 0x364, &value, sizeof value);
}

// The window peer copied under a program name, started in the current machine.
class NamedPeer {
public:
    // The helper is copied to root/programs/<name> so that its process runs under that program
    // name, then it is started. overwrite_existing lets the copy succeed when a file of that name
    // is already there.
    NamedPeer(const std::string& root, const std::string& name) : m_path(root + "/programs/" + name)
    {
        fs::create_directories(fs::path(m_path).parent_path());
        fs::copy_file(WIN32_TEST_HELPER_PATH, m_path, fs::copy_options::overwrite_existing);
        m_process = std::make_unique<ChildProcess>(root, m_path);
    }
    // The peer creates the window on its own thread and answers with the handle in the form
    // ToHandle reads.
    HWND Create(const std::string& className, const std::string& title)
    {
        return ToHandle(m_process->Call("create " + className + " " + title));
    }
    ChildProcess& Process() { return *m_process; }

private:
    std::string m_path;
    std::unique_ptr<ChildProcess> m_process;
};

// None leaves the shared slot as it is. Window publishes the peer's window. Stale publishes the
// handle of a window that is destroyed before the search.
enum class Published { None, Window, Stale };

// One search case: the program name the peer runs under, its window's class and title, what is
// published, and whether all three calls should find the window.
struct FindCase {
    const char* name;
    const char* program;
    const char* className;
    const char* title;
    Published published;
    bool found;
};

class SnapshotManagerSearchTest : public ::testing::TestWithParam<FindCase> {
protected:
    // The shared data is mapped only after the temporary root and machine folders exist. The
    // ASSERT_NE makes sure Publish has a block to write into.
    void SetUp() override
    {
        TheTestApp();
        m_root = std::make_unique<zv::win32::testing::TempZvRoot>();
        ASSERT_TRUE(zv::win32::EnsureMachineFolders());
        TheTestApp().MapSharedData();
        ASSERT_NE(g_pSharedData.load(), nullptr);
    }
    void TearDown() override
    {
        // Puts the remote call bound back to 30 seconds, since the hung-manager test lowers it to
        // 300 ms. Unmapping comes before the root is removed.
        zv::user::testing::SetRemoteCallBound(std::chrono::seconds(30));
        TheTestApp().UnmapSharedData();
        m_root.reset();
    }

    std::unique_ptr<zv::win32::testing::TempZvRoot> m_root;
};

TEST_P(SnapshotManagerSearchTest, FindsOnlyTheSnapshotManager)
{
    const FindCase& c = GetParam();
    NamedPeer peer(m_root->Path(), c.program);
    HWND window = peer.Create(c.className, c.title);
    ASSERT_NE(window, nullptr);
    if (c.published == Published::Window)
        Publish(window);
    // A window of this process is created, published and destroyed, so the slot holds a handle
    // that names no window any more. The case expects the search to fall back to the title.
    if (c.published == Published::Stale) {
        HWND gone = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
        Publish(gone);
        DestroyWindow(gone);
    }
    // Find, activate and close must agree: each finds the peer's window exactly when the case says
    // so.
    EXPECT_EQ(CDlgZelvante::FindSnapshotManager(), c.found ? window : nullptr);
    EXPECT_EQ(CDlgZelvante::ActivateSnapshotManager(), c.found);
    // A window that is not the snapshot manager is never sent the close request.
    EXPECT_EQ(CDlgZelvante::CloseSnapshotManager(), c.found);
}

// For example, AnotherProgramsWindowPublished is not found even though it is published, because
// its program is "Notes". NotItsDialog has the right program and title but the class ZvPeerOther
// instead of "#32770". WindowsName shows that a program named "Shotbox.exe" counts too. The lambda
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotManagerSearchTest,
    ::testing::Values(
        FindCase{"ByTitle", "Shotbox", "#32770", "Zelvante Snapshot manager 2", Published::None, true},
        FindCase{"WindowsName", "Shotbox.exe", "#32770", "Snapshot manager", Published::None, true},
        FindCase{"PublishedWhateverItsTitle", "Shotbox", "#32770", "Shotbox", Published::Window, true},
        FindCase{"StalePublishedFallsBackToTitle", "Shotbox", "#32770", "Snapshot manager", Published::Stale, true},
        FindCase{"TitleIsCaseSensitive", "Shotbox", "#32770", "snapshot Manager", Published::None, false},
        FindCase{"AnotherProgramsWindowOfThatTitle", "Notes", "#32770", "Snapshot manager", Published::None, false},
        FindCase{"AnotherProgramsWindowPublished", "Notes", "#32770", "Snapshot manager", Published::Window, false},
        FindCase{"NotItsDialog", "Shotbox", "ZvPeerOther", "Snapshot manager", Published::None, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnapshotManagerSearchTest, OwnWindowsOfThatTitleAreNotTheSnapshotManager)
{
    InitCommonControls();
    HWND own = CreateWindowExA(0, "#32770", "Snapshot manager", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(own, nullptr);
    // This process's own dialog, with the manager's title and published in the slot, is still
    // expected to be rejected.
    Publish(own);
    EXPECT_EQ(CDlgZelvante::FindSnapshotManager(), nullptr);
    DestroyWindow(own);
}

TEST_F(SnapshotManagerSearchTest, AMinimisedSnapshotManagerIsRestored)
{
    NamedPeer peer(m_root->Path(), "Shotbox");
    HWND manager = peer.Create("#32770", "Snapshot manager");
    ASSERT_NE(manager, nullptr);
    // Handles go to the peer as decimal DWORDs, the same form its answers use.
    const std::string handle = std::to_string(zv::user::HandleToDword(manager));
    peer.Process().Call("show " + handle + " " + std::to_string(SW_MINIMIZE));
    ASSERT_TRUE(IsIconic(manager));
    EXPECT_TRUE(CDlgZelvante::ActivateSnapshotManager());
    // Only the first two fields of the peer's state answer are compared; the test expects "1 0 "
    // once the window has been restored.
    EXPECT_EQ(peer.Process().Call("state " + handle).substr(0, 4), "1 0 ");
}

TEST_F(SnapshotManagerSearchTest, AHungSnapshotManagerDoesNotHoldUpTheClose)
{
    NamedPeer peer(m_root->Path(), "Shotbox");
    HWND manager = peer.Create("#32770", "Snapshot manager");
    HWND other = peer.Create("ZvPeerHang", "busy");
    ASSERT_TRUE(manager && other);
    // The peer's interface thread, which owns both windows, stops serving.
    ASSERT_TRUE(PostMessageA(other, zv::user::test::peer::kHang, 0, 0));
    // The peer's command channel keeps answering while its window thread hangs, so the test polls
    // it every 5 ms until it reports "1".
    while (peer.Process().Call("hanging") != "1")
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The bound is lowered only after the hang is confirmed. The search still finds the manager,
    // but the close gives up after about 300 ms and reports false.
    zv::user::testing::SetRemoteCallBound(std::chrono::milliseconds(300));
    EXPECT_EQ(CDlgZelvante::FindSnapshotManager(), manager);
    EXPECT_FALSE(CDlgZelvante::CloseSnapshotManager());
}

// The photo archive program beside the test program: missing, not startable, or a program.
class PhotoArchiveTest : public MainDialogTest {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        // Removes any stowix file a case left beside the program. The error code is ignored when
        // there is none.
        fs::remove(ProgramFolder() + "/stowix", ignored);
        MainDialogTest::TearDown();
    }
};

// Each case rewrites stowix beside the program and sends the command. A missing file gives the
// not-found box. A file with owner read and write but no execute gives the start error. A shell
// script with owner_all runs and shows no box.
TEST_F(PhotoArchiveTest, CommandStartsItOrSaysWhy)
{
    struct Case {
        const char* name;
        const char* content; // null: no file
        fs::perms permissions;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"missing", nullptr, fs::perms::none, {"Photo archive manager application couldn't be found."}},
        {"not a program", "plain text", fs::perms::owner_read | fs::perms::owner_write,
         {"Error starting archive manager application."}},
        {"a program", "#!/bin/sh\nexit 0\n", fs::perms::owner_all, {}},
    };
    ASSERT_TRUE(Start());
    const std::string archive = ProgramFolder() + "/stowix";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove(archive, ignored);
        if (c.content) {
            std::ofstream(archive) << c.content;
            fs::permissions(archive, c.permissions);
        }
        // Clears the recorded boxes so that MessageTexts holds only those of this command.
        zv::user::MessageBoxResponder::Reset();
        Dialog()->SendMessage(WM_COMMAND, kPhotoArchiveCommand, 0);
        EXPECT_EQ(MessageTexts(), c.messages);
    }
}

// The snapshot modes as the menu starts them, on a virtual clock; the sounds go to a file.
class SnapshotModeTest : public MainDialogTest {
protected:
    void SetUp() override
    {
        MainDialogTest::SetUp();
        // mkdtemp fills in the six X's with a unique folder. ZV_SOUND_SINK then sends the sounds
        // to file:<folder>/sound.raw. The virtual clock is installed last, after the base setup.
        char folder[] = "/tmp/zv-sounds-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_sounds = folder;
        setenv("ZV_SOUND_SINK", ("file:" + m_sounds + "/sound.raw").c_str(), 1);
        zv::user::VirtualClock::Install();
    }
    void TearDown() override
    {
        // The base teardown runs while the virtual clock is still installed. The request flag is
        // cleared so that a leftover request cannot reach another test.
        MainDialogTest::TearDown();
        zv::user::VirtualClock::Uninstall();
        unsetenv("ZV_SOUND_SINK");
        g_bSnapshotRequest = 0;
        std::error_code ignored;
        fs::remove_all(m_sounds, ignored);
    }

private:
    std::string m_sounds;
};

// Worked trace: Single at second 0 asks once, seen after the fifth advance, so at second 5.
// Repeated asks every 5 seconds, ten times (5 to 50), then stops. Off at 7 leaves only 5. Single
// again at 3 restarts the count, giving 3+5=8. The loop runs 70 seconds, well past the last
// request, so a mode that kept going would add seconds.
TEST_F(SnapshotModeTest, EachModeAsksForItsSnapshotsAndThenStops)
{
    // The modes are consecutive commands from kFirstSnapshotModeCommand: off, single, repeated.
    // m_nSnapshotMode is therefore expected to be 0, 1 or 2.
    constexpr UINT kOff = kFirstSnapshotModeCommand, kSingle = kOff + 1, kRepeated = kOff + 2;
    struct Case {
        const char* name;
        std::vector<std::pair<int, UINT>> chosen; // second, command
        std::vector<int> requests;                // the seconds at which a snapshot is asked for
    };
    const Case cases[] = {
        {"single", {{0, kSingle}}, {5}},
        {"repeated", {{0, kRepeated}}, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}},
        {"off stops a run", {{0, kRepeated}, {7, kOff}}, {5}},
        {"chosen again starts over", {{0, kSingle}, {3, kSingle}}, {8}},
        {"single then repeated", {{0, kSingle}, {2, kRepeated}}, {7, 12, 17, 22, 27, 32, 37, 42, 47, 52}},
        {"off alone", {{0, kOff}}, {}},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> asked;
        for (int second = 0; second < 70; ++second) {
            for (const auto& [at, command] : c.chosen) {
                if (at == second)
                    Dialog()->SendMessage(WM_COMMAND, command, 0);
            }
            // Commands due at a second are sent before the clock moves. A request that falls due
            // during this one-second advance is seen after the pump and recorded as second+1.
            zv::user::VirtualClock::Advance(1000);
            Pump();
            // No live frame passes here: the request stays until taken.
            if (g_bSnapshotRequest.exchange(0) != 0)
                asked.push_back(second + 1);
        }
        EXPECT_EQ(asked, c.requests);
        // The mode stays at the last chosen command even after it stops asking. For example,
        // "single then repeated" still reads 2.
        EXPECT_EQ(Dialog()->m_nSnapshotMode, static_cast<std::int32_t>(c.chosen.back().second - kOff));
    }
}

// The frame road's copy goes into the snapshot folder beside the program, named by the user's id
// and the time; once written it is gone from the road.
class PendingSnapshotTest : public MainDialogTest {
protected:
    void SetUp() override
    {
        MainDialogTest::SetUp();
        // Remembers whether .hidden already existed, so TearDown removes it only if the test
        // created it.
        m_hiddenList = ProgramFolder() + "/.hidden";
        m_hadHiddenList = fs::exists(m_hiddenList);
        // The file name is expected to start with "u4711", so the id "u-47/11" reaches the name
        // without its '-' and '/'.
        App().Credentials.Set({"", "", "u-47/11"});
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Removes the whole snapshot folder, with every file the cases wrote.
        fs::remove_all(SnapshotFolderOf(ProgramFolder()), ignored);
        if (!m_hadHiddenList)
            fs::remove(m_hiddenList, ignored);
        App().Credentials.Set({"", "", ""});
        MainDialogTest::TearDown();
    }

    static void Pend(std::int32_t width, std::int32_t height, std::uint64_t length)
    {
        // The pending copy is replaced under the same lock that guards g_Snapshot. The bytes are
        // all 0x80 and the size fields are set to match.
        std::lock_guard lock(g_Snapshot.lock);
        g_Snapshot.bits.reset(new BYTE[length]);
        std::fill_n(g_Snapshot.bits.get(), length, BYTE{0x80});
        g_Snapshot.length = length;
        g_Snapshot.width = width;
        g_Snapshot.height = height;
    }

private:
    std::string m_hiddenList;
    bool m_hadHiddenList = false;
};

TEST_F(PendingSnapshotTest, IsWrittenOnceAsAJpegOfItsSize)
{
    struct Case {
        const char* name;
        std::int32_t width, height;
        std::uint64_t length;
        bool written;
    };
    // Worked lengths: 320x240 at 3 bytes a pixel is 230400 bytes. A 30-pixel row is 90 bytes,
    // padded to 92, so 20 rows make 1840. The third case holds only 100 of its 240 rows and is not
    // written.
    const Case cases[] = {
        {"whole frame", 320, 240, 320 * 3 * 240, true},
        {"rows padded to 4 bytes", 30, 20, 92 * 20, true},
        {"shorter than its size", 320, 240, 320 * 3 * 100, false},
    };
    const std::string folder = SnapshotFolderOf(ProgramFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pend(c.width, c.height, c.length);
        const std::string path = CDlgZelvante::SavePendingSnapshot();
        EXPECT_EQ(!path.empty(), c.written);
        // Taken either way: a broken copy is not tried again.
        EXPECT_EQ(CDlgZelvante::SavePendingSnapshot(), "");
        if (!c.written)
            continue;
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder));
        // rfind with position 0 checks only whether the name begins with "u4711".
        EXPECT_EQ(fs::path(path).filename().string().rfind("u4711", 0), 0u) << path;
        EXPECT_EQ(fs::path(path).extension(), ".jpg");
        CPixImage image;
        ASSERT_TRUE(image.Load(path.c_str(), PIXIMAGE_UNKNOWN)) << path;
        EXPECT_EQ(image.GetType(), static_cast<LONG>(PIXIMAGE_JPG));
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
    }
    // Only two cases write, and each writes once, so the folder holds exactly two files.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

} // namespace
} // namespace zv::app::testing
