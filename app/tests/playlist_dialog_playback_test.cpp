// The video list played file after file: what plays when a file ends (after Next, after Prev,
// after entries are deleted), and a clip moved to its last moment with the slider, through to its
// real end.
#include "app/tests/playlist_dialog_fixture.h"

#include "platform/dshow/testing/media_file.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace zv::app::testing {
namespace {

constexpr std::int64_t kSecond = 10000000; // media time
constexpr std::int64_t kClipLength = 5 * kSecond;
constexpr const char* kSlider = "Scroll Video Position";

class PlaybackTest : public PlaylistDialogTest {
protected:
    void SetUp() override
    {
        PlaylistDialogTest::SetUp();
        dialog->SelectTab(2);
        std::vector<std::string> clips;
        for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"})
            clips.push_back(Clip(name));
        AddFiles(clips);
    }

    // Five seconds at ten frames a second, every frame a key frame.
    std::string Clip(const std::string& name)
    {
        const std::string path = Path("clips/" + name);
        std::filesystem::create_directories(Path("clips"));
        EXPECT_TRUE(zv::dshow::testing::WriteMediaFile(
            "videotestsrc num-buffers=50 ! video/x-raw,width=160,height=120,framerate=10/1 ! jpegenc ! avimux ! "
            "filesink location=" + path));
        return path;
    }
    // The clip the capture graph plays, with the list's selection, which follows it.
    std::string Playing() const
    {
        if (g_nSourceKind != SourceVideoFile || g_nPlayerState != PlayerVideoRunning)
            return "<none>";
        const std::string file = FileNameOf(dialog->m_captureGraph.m_strFileName);
        const std::string selected = dialog->PlayList()->GetSelectedName();
        return file == selected ? file : file + " (selected " + selected + ")";
    }
    // The graph reports these events as its filters would; the notify message it posts is handled.
    void Report(const std::vector<LONG>& codes)
    {
        IMediaEventSink* sink = nullptr;
        ASSERT_NE(dialog->m_captureGraph.m_pGraph, nullptr);
        ASSERT_EQ(S_OK, dialog->m_captureGraph.m_pGraph->QueryInterface(IID_IMediaEventSink,
                                                                       reinterpret_cast<void**>(&sink)));
        for (const LONG code : codes)
            EXPECT_EQ(S_OK, sink->Notify(code, 0, 0));
        sink->Release();
        PumpAll();
    }
    // Handles messages until `done` holds; false when it does not within ten seconds.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            PumpAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(PlaybackTest, TheEndOfAFileGoesOnFromTheEntryPlaying)
{
    struct Case {
        const char* what;
        std::vector<const char*> clicks; // after Play, which starts a.avi
        const char* deleted;             // then this entry is deleted, when not null
        const char* before;              // playing before the end
        const char* after;
    };
    const Case cases[] = {
        {"played to the end", {}, nullptr, "a.avi", "b.avi"},
        {"after Next", {"Button Playlist Next"}, nullptr, "b.avi", "c.avi"},
        {"after Next, Next", {"Button Playlist Next", "Button Playlist Next"}, nullptr, "c.avi", "d.avi"},
        {"after Prev, round to the last", {"Button Playlist Prev"}, nullptr, "d.avi", "a.avi"},
        {"after Next, Prev", {"Button Playlist Next", "Button Playlist Prev"}, nullptr, "a.avi", "b.avi"},
        {"the entry playing deleted", {"Button Playlist Next"}, "b.avi", "b.avi", "a.avi"}, // the first comes next
        {"another entry deleted", {"Button Playlist Next"}, "a.avi", "b.avi", "c.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->PlayList()->SelectOnly(0);
        Click("Button Play");
        for (const char* button : c.clicks)
            Click(button);
        EXPECT_EQ(Playing(), c.before);
        if (c.deleted != nullptr) {
            const std::vector<std::string> names = Names();
            const auto at = std::find(names.begin(), names.end(), c.deleted);
            ASSERT_NE(at, names.end());
            dialog->PlayList()->SelectOnly(static_cast<int>(at - names.begin()));
            dialog->SendMessage(WM_COMMAND, kDeleteSelectedCommand, 0);
        }
        Report({EC_COMPLETE});
        EXPECT_EQ(Playing(), c.after);
        if (c.deleted != nullptr)
            AddFiles({Path(std::string("clips/") + c.deleted)});
    }
}

TEST_F(PlaybackTest, AClipMovedToItsLastMomentEndsAndTheNextEntryPlays)
{
    Click("Button Play");
    Click("Button Playlist Next");
    ASSERT_EQ(Playing(), "b.avi");
    Scroll(kSlider, 98); // a tenth of a second before the end
    // Until a clip plays from its start again, whichever it is.
    EXPECT_TRUE(PumpUntil([this] {
        std::int64_t current = 0, stop = 0;
        return dialog->m_captureGraph.GetPositions(&current, &stop) && current < kClipLength / 2;
    }));
    EXPECT_EQ(Playing(), "c.avi");
    EXPECT_TRUE(Visible(kSlider));
}

} // namespace
} // namespace zv::app::testing
