// The snapshot dialog in this process with snapshots another program (the main program) wrote into
// the snapshot folder: listed at the start, on activation and on the snapshot message, each once,
// unreadable files left out, and the close prompt covering them.
#include "Shotbox/tests/dialog_fixture.h"

#include "platform/user/input_events.h"

#include <chrono>

namespace {

using namespace shotbox::testing;
using zv::user::MessageBoxResponder;

// When the main program's files arrive, and what makes the dialog look.
enum class Arrival {
    BeforeStart,
    // Written while another program had the user's attention; the dialog is brought to the front.
    WhileInBackground,
    // Written while the dialog is in front: raising it changes nothing, the message tells it.
    WhileInFront,
};

struct FolderCase {
    const char* name;
    Arrival arrival;
    std::vector<std::string> pictures;  // JPEG files, written oldest first
    std::vector<std::string> unreadable; // files named .jpg holding text, or nothing when named "empty..."
};

std::vector<std::string> ListedPaths(CDlgSnapshots& dialog)
{
    std::vector<std::string> paths;
    for (int i = 0; i < dialog.Browser().GetItemCount(); ++i)
        paths.push_back(dialog.Browser().GetItem(i)->GetPath());
    return paths;
}

class FolderSnapshotTest : public SnapshotDialogTest {
protected:
    // Older files first: each gets a write time a minute after the one before, names against that order.
    void WriteFiles(const FolderCase& c)
    {
        ASSERT_TRUE(EnsureSnapshotFolder(TempFolder()));
        const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
        int minute = 0;
        for (const std::string& name : c.pictures) {
            const std::string path = JoinPath(TempFolder(), name);
            WriteJpeg(path, 320, 240);
            fs::last_write_time(path, start + std::chrono::minutes(minute++));
        }
        for (const std::string& name : c.unreadable)
            std::ofstream(JoinPath(TempFolder(), name)) << (name.rfind("empty", 0) == 0 ? "" : "not a picture");
    }
    void Raise()
    {
        zv::user::DeliverAppAttention(false);
        Pump();
        SetForegroundWindow(Dialog());
        Pump();
    }
    void SnapshotMessageFromTheMainProgram()
    {
        PostMessageA(Dialog(), SnapshotMessage, 0, 0);
        Pump();
    }
};

TEST_F(FolderSnapshotTest, TheMainProgramsSnapshotsAreListedOnceAsUnsavedSnapshots)
{
    const std::vector<FolderCase> cases = {
        {"files there at the start", Arrival::BeforeStart, {"z1.jpg", "a2.jpg"}, {}},
        {"a file written while in the background, on activation", Arrival::WhileInBackground, {"zv.jpg"}, {}},
        {"a file written while in front, on the snapshot message", Arrival::WhileInFront, {"zv.jpg"}, {}},
        {"unreadable files at the start", Arrival::BeforeStart, {"b.jpg"}, {"a.jpg", "empty.jpg"}},
        {"an unreadable file on activation", Arrival::WhileInBackground, {}, {"a.jpg"}},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(TempFolder());
        MessageBoxResponder::Reset();
        if (c.arrival == Arrival::BeforeStart)
            WriteFiles(c);
        CDlgSnapshots& dialog = Open();
        ASSERT_EQ(Dialog(), GetForegroundWindow());
        if (c.arrival != Arrival::BeforeStart) {
            ASSERT_EQ(0, dialog.Browser().GetItemCount());
            WriteFiles(c);
            if (c.arrival == Arrival::WhileInBackground)
                Raise();
            else
                SnapshotMessageFromTheMainProgram();
        }

        std::vector<std::string> expected;
        for (const std::string& name : c.pictures)
            expected.push_back(JoinPath(TempFolder(), name));
        EXPECT_EQ(expected, ListedPaths(dialog));
        for (int i = 0; i < dialog.Browser().GetItemCount(); ++i) {
            const CImgBrowserItem* item = dialog.Browser().GetItem(i);
            EXPECT_TRUE(item->IsSelected());
            EXPECT_TRUE(item->GetTitle().empty());
            int width = 0, height = 0;
            EXPECT_TRUE(item->GetOriginalSize(&width, &height));
            EXPECT_EQ(320, width);
        }
        EXPECT_EQ(!c.pictures.empty(), Enabled(IDC_SAVE_TO_DISK));

        // Its own snapshot, then every way of looking again: nothing comes twice.
        Snap();
        expected.push_back(ListedPaths(dialog).back());
        Raise();
        SnapshotMessageFromTheMainProgram();
        Raise();
        EXPECT_EQ(expected, ListedPaths(dialog));

        // No at the close prompt deletes them all, the own one too; unreadable files stay.
        MessageBoxResponder::SetScript({IDNO});
        SendMessageA(Dialog(), CloseRequestMessage, 0, 0);
        Pump();
        EXPECT_FALSE(IsWindowVisible(Dialog()));
        const auto texts = BoxTexts();
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(0u, texts[0].find("There are unsaved images in the list."));
        std::vector<std::string> left = c.unreadable;
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, FilesIn(TempFolder()));
        m_dialog->DestroyWindow();
    }
}

TEST_F(FolderSnapshotTest, SaveToDiskSavesAListedFileOfTheMainProgram)
{
    WriteFiles({"one picture", Arrival::BeforeStart, {"zv.jpg"}, {}});
    CDlgSnapshots& dialog = Open();
    ASSERT_EQ(1, dialog.Browser().GetItemCount());
    zv::user::testing::CommonDialogScript folders;
    folders.Then(zv::user::testing::CommonDialogScript::Choose({m_target}));
    MessageBoxResponder::SetScript({IDOK});
    Click(IDC_SAVE_TO_DISK);

    EXPECT_EQ(std::vector<std::string>{"1 file was saved to " + m_target + "."}, BoxTexts());
    EXPECT_TRUE(FilesIn(TempFolder()).empty());
    ASSERT_EQ(1u, FilesIn(m_target).size());
    EXPECT_EQ(m_target, FolderOf(dialog.Browser().GetItem(0)->GetPath()));
    // Saved: activation does not bring it back, nor does the close prompt ask.
    Raise();
    EXPECT_EQ(1, dialog.Browser().GetItemCount());
    MessageBoxResponder::Reset();
    SendMessageA(Dialog(), CloseRequestMessage, 0, 0);
    Pump();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FALSE(IsWindowVisible(Dialog()));
}

} // namespace
