// The video list played file after file and the capture graph's events: what plays when a file
// ends (after Next, after Prev, after entries are deleted), what the status line says of the entry
// playing (its name and frame rate), an entry that cannot be played (one
// box, the player stopped, the list waiting there), each event the graph reports through the
// notify message while a video or the camera plays, the position slider following the video on
// the frame callback's tick, and the slider moved to seek, through to a clip's real end.
#include "app/tests/playlist_dialog_fixture.h"

#include "platform/dshow/testing/device_hooks.h"
#include "platform/dshow/testing/media_file.h"

#include <algorithm>
#include <chrono>
#include <fstream>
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
    // What a stopped player shows: no position slider, no preview, no message box.
    void ExpectStopped() const
    {
        ExpectNothingPlays();
        EXPECT_TRUE(zv::user::MessageBoxResponder::History().empty());
    }
    void ExpectNothingPlays() const
    {
        EXPECT_EQ(g_nPlayerState, PlayerStopped);
        EXPECT_EQ(dialog->m_captureGraph.m_nState, 0);
        EXPECT_FALSE(Visible(kSlider));
        EXPECT_FALSE(g_pPreview.load()->IsWindowVisible());
    }
    // The texts of the message boxes shown since the last look, which forgets them.
    static std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> texts;
        for (const zv::user::MessageBoxResponder::Record& box : zv::user::MessageBoxResponder::History())
            texts.push_back(box.text);
        zv::user::MessageBoxResponder::Reset();
        return texts;
    }
    std::int64_t VideoPosition() const
    {
        std::int64_t current = -1, stop = -1;
        EXPECT_TRUE(dialog->m_captureGraph.GetPositions(&current, &stop));
        return current;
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

// The status line names the entry that plays and the rate of its frames (the clips' ten a second),
// however it came to play, never the file opened before with Open file.
TEST_F(PlaybackTest, TheStatusLineNamesTheEntryPlayingAndItsFrameRate)
{
    dialog->PlayVideoFile(Clip("opened.avi").c_str());
    ASSERT_EQ(Playing(), "opened.avi");
    EXPECT_EQ(TextOf("Static Source"), "opened");
    EXPECT_EQ(TextOf("Static FPS"), "Frame rate: 10");
    AddFiles({Path("clips/a.avi"), Path("clips/b.avi"), Path("clips/c.avi"), Path("clips/d.avi")});
    const struct {
        const char* what;
        std::function<void()> act;
        const char* playing;
    } steps[] = {
        {"Play from the first entry", [&] { dialog->PlayList()->SelectOnly(0); Click("Button Play"); }, "a"},
        {"Next", [&] { Click("Button Playlist Next"); }, "b"},
        {"the end of the file", [&] { Report({EC_COMPLETE}); }, "c"},
        {"Prev", [&] { Click("Button Playlist Prev"); }, "b"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Playing(), std::string(step.playing) + ".avi");
        EXPECT_EQ(TextOf("Static Source"), step.playing);
        EXPECT_EQ(TextOf("Static FPS"), "Frame rate: 10");
    }
}

TEST_F(PlaybackTest, AnEntryThatCannotPlayShowsOneBoxAndLeavesThePlayerStoppedThere)
{
    // b.avi is gone from the disk, d.avi is empty.
    std::filesystem::remove(Path("clips/b.avi"));
    std::ofstream(Path("clips/d.avi"), std::ios::trunc).close();
    const auto select = [this](int index) { dialog->PlayList()->SelectOnly(index); };
    const auto playA = [&] { select(0); Click("Button Play"); };
    const auto camera = [&] { dialog->OnDeviceCommand(kFirstDeviceCommand); dialog->SelectTab(2); };
    const char* gone = "FAILED(hr=0x80070002) in m_pGraph->AddSourceFilter(";
    const char* empty = "FAILED(hr=0x80040240) in m_pGraph->AddSourceFilter(";
    struct Case {
        const char* what;
        std::function<void()> before; // a.avi playing, the camera running, or nothing
        std::function<void()> reach;  // comes to the entry that cannot play
        const char* entry;
        const char* failure; // the start of the graph's box
        const char* next;    // what Next then plays
    };
    const Case cases[] = {
        {"the file before it ends", playA, [&] { Report({EC_COMPLETE}); }, "b.avi", gone, "c.avi"},
        {"Next", playA, [&] { Click("Button Playlist Next"); }, "b.avi", gone, "c.avi"},
        {"Play while the camera runs", camera, [&] { select(3); Click("Button Play"); }, "d.avi", empty, "a.avi"},
        {"Play after Stop", [&] { playA(); Click("Button Stop"); }, [&] { select(1); Click("Button Play"); }, "b.avi",
         gone, "c.avi"},
        {"a double click while the camera runs", camera,
         [&] {
             select(3); // as the double click does
             const std::string path = Path("clips/d.avi");
             dialog->SendMessage(PlayFileMessage, 0, reinterpret_cast<LPARAM>(path.c_str()));
         },
         "d.avi", empty, "a.avi"},
        {"the video file command while the camera runs", camera,
         [&] { dialog->PlayVideoFile(Path("clips/b.avi").c_str()); }, "b.avi", gone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        TakeBoxes();
        c.reach();
        const std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].starts_with(c.failure)) << boxes[0];
        // The player shows what plays: nothing; the list waits at the entry, and nothing else comes.
        ExpectNothingPlays();
        EXPECT_EQ(g_nSourceKind, SourceVideoFile);
        EXPECT_EQ(dialog->PlayList()->GetSelectedName(), c.entry);
        PumpAll();
        ExpectStopped();
        // Next goes on from there at once.
        if (c.next != nullptr) {
            Click("Button Playlist Next");
            EXPECT_EQ(Playing(), c.next);
            EXPECT_TRUE(TakeBoxes().empty());
        }
    }
    // A list of files that cannot play: one box for each start, and nothing after it.
    dialog->ClearList();
    AddFiles({Path("clips/d.avi")});
    for (const char* button : {"Button Play", "Button Playlist Next", "Button Play"}) {
        SCOPED_TRACE(button);
        Click(button);
        EXPECT_EQ(TakeBoxes().size(), std::string(button) == "Button Playlist Next" ? 0u : 1u);
        PumpAll();
        ExpectStopped();
    }
}

TEST_F(PlaybackTest, EachGraphEventOfAPlayingVideo)
{
    struct Case {
        const char* what;
        std::vector<LONG> events; // reported together, handled in one message
        const char* after;        // "<none>": stopped
    };
    const Case cases[] = {
        {"no event", {}, "a.avi"},
        {"end of stream", {EC_COMPLETE}, "b.avi"},
        {"user abort", {EC_USERABORT}, "<none>"},
        {"error abort", {EC_ERRORABORT}, "<none>"},
        {"device lost", {EC_DEVICE_LOST}, "<none>"},
        {"events it does not act on", {0x0E /* paused */, 0x55, 0}, "a.avi"},
        // The next file's graph replaced the one that ended, and the error went with it.
        {"end of stream, then an error", {EC_COMPLETE, EC_ERRORABORT}, "b.avi"},
        // Stopped: the end that follows starts nothing.
        {"an error, then end of stream", {EC_ERRORABORT, EC_COMPLETE}, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv::user::MessageBoxResponder::Reset();
        dialog->PlayList()->SelectOnly(0);
        Click("Button Play");
        ASSERT_EQ(Playing(), "a.avi");
        if (c.events.empty())
            dialog->SendMessage(GraphEventMessage, 0, 0);
        else
            Report(c.events);
        EXPECT_EQ(Playing(), c.after);
        EXPECT_EQ(g_nSourceKind, SourceVideoFile);
        if (std::string(c.after) == "<none>")
            ExpectStopped();
        else
            EXPECT_TRUE(Visible(kSlider));
    }
}

TEST_F(PlaybackTest, TheCameraStopsWhenLostAndKeepsRunningAfterOtherEvents)
{
    struct Case {
        const char* what;
        std::function<void()> happen;
        std::int32_t state;
    };
    const Case cases[] = {
        {"end of stream: no list to go on with", [&] { Report({EC_COMPLETE}); }, PlayerDeviceRunning},
        {"an event it does not act on", [&] { Report({0x55}); }, PlayerDeviceRunning},
        {"error abort", [&] { Report({EC_ERRORABORT}); }, PlayerStopped},
        {"unplugged",
         [&] {
             ASSERT_TRUE(zv::dshow::testing::UnplugTestCamera("zv-test-camera:0"));
             EXPECT_TRUE(PumpUntil([] { return g_nPlayerState == PlayerStopped; }));
         },
         PlayerStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv::user::MessageBoxResponder::Reset();
        dialog->OnDeviceCommand(kFirstDeviceCommand);
        ASSERT_EQ(g_nPlayerState, PlayerDeviceRunning);
        c.happen();
        EXPECT_EQ(g_nSourceKind, SourceDevice);
        EXPECT_EQ(g_nPlayerState, c.state);
        if (c.state == PlayerStopped)
            ExpectStopped();
        else
            EXPECT_TRUE(g_pPreview.load()->IsWindowVisible());
    }
}

TEST_F(PlaybackTest, TheSliderFollowsTheVideoOnEachTickAndSeeksWhenMoved)
{
    struct Case {
        const char* what;
        LONG moved;  // the user's slider position, 0 to 100
        bool paused; // a paused video sends no ticks of its own
        LONG ticked; // the slider after the tick; -1: where the playing video has got to
    };
    const Case cases[] = {
        {"moved to a fifth", 20, true, 20},
        {"moved to the middle", 50, true, 50},
        {"moved to the start", 0, true, 0},
        {"moved to four fifths", 80, true, 80},
        {"moved while playing", 60, false, -1}, // ticks come with frames: at or after the place moved to
    };
    Click("Button Play");
    ASSERT_EQ(Playing(), "a.avi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.paused != (g_nPlayerState == PlayerVideoPaused))
            Click("Button Pause");
        Scroll(kSlider, c.moved);
        EXPECT_NEAR(static_cast<double>(VideoPosition()), static_cast<double>(kClipLength) * c.moved / 100, kSecond / 10);
        // The thumb put elsewhere: the tick brings it back to the video's place.
        FindSkinElement<ISkinScrollBar>(dialog->m_pSkinRoot, kSlider, IID_ISkinScrollBar)->SetPosition(100);
        dialog->SendMessage(VideoPositionMessage, 0, 0);
        if (c.ticked >= 0) {
            EXPECT_NEAR(SliderPosition(kSlider), c.ticked, 1);
        } else {
            EXPECT_GE(SliderPosition(kSlider), c.moved - 1);
            EXPECT_LT(SliderPosition(kSlider), 100); // two seconds of the clip are left
        }
    }
    // Other sources neither follow nor seek.
    const LONG shown = SliderPosition(kSlider);
    dialog->OnDeviceCommand(kFirstDeviceCommand);
    ASSERT_EQ(g_nPlayerState, PlayerDeviceRunning);
    dialog->SendMessage(VideoPositionMessage, 0, 0);
    EXPECT_EQ(SliderPosition(kSlider), shown);
    Scroll(kSlider, 10);
    EXPECT_EQ(g_nPlayerState, PlayerDeviceRunning);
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
