// The update client against the loopback HTTP server: the reply, the query across the servers, the
// downloads, the start of the installer, and the update thread's prompts and reports.
#include "app/Download.h"
#include "app/MsgBox.h"
#include "app/ProgramMessages.h"
#include "app/UpdateClient.h"
#include "app/tests/update_test_support.h"
#include "platform/afx/afx_app.h"
#include "platform/inet/tests/inet_test_support.h"
#include "platform/user/message_box.h"
#include "platform/user/tests/window_system_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace zv::app::testing;
using zv::inet::testing::ClosedPort;
using zv::inet::testing::PatternBody;
using zv::inet::testing::ScriptedHttpServer;
using zv::inet::testing::SilentListener;

// The control id whose text RunThrough reads from each prompt box.
constexpr int kBoxText = 1019;

// Each test gets a fresh CZelvanteApp under the registry key "Kestrova", so its profile writes
// reach the Servers section. It also gets one scripted loopback server that all three update
// servers are mapped to.
class UpdateClientTest : public zv::user::test::WindowSystemTest {
protected:
    void SetUp() override
    {
        WindowSystemTest::SetUp();
        m_app = std::make_unique<CZelvanteApp>();
        m_app->SetRegistryKey("Kestrova");
        m_server = std::make_unique<ScriptedHttpServer>();
        for (int server = 0; server < 3; ++server)
            MapServer(server, "/s" + std::to_string(server + 1));
    }
    void TearDown() override
    {
        // The update thread is stopped before the server and the app it uses are destroyed.
        StopUpdateThread();
        m_server.reset();
        m_app.reset();
        WindowSystemTest::TearDown();
    }

    // Points update server `index` (0: strings 333 and 110) at the loopback server under `prefix`,
    // or at a port where nothing listens.
    void MapServer(int index, const std::string& prefix, bool down = false) const
    {
        // With down set, the server is mapped to ClosedPort(), where a connection is refused.
        MapServerTo(index, down ? ClosedPort() : m_server->Port(), prefix);
    }
    void MapServerTo(int index, int port, const std::string& prefix = "") const
    {
        m_app->WriteProfileString("Servers", kUpdateHosts[index], ("127.0.0.1:" + std::to_string(port) + prefix).c_str());
    }
    // The route of update server `index`'s query.
    static std::string QueryRoute(int index) { return "s" + std::to_string(index + 1) + "_setup_in322.php"; }
    // The server records a request path with its slashes made underscores: "/s1/setup/in322.php"
    // is kept as "s1_setup_in322.php". The third server's query path has an extra "zelvante" part.
    static std::string QueryRouteOfThird() { return "s3_zelvante_setup_in322.php"; }
    static std::string InstallerRoute() { return "s1_setup_zvupdate.exe"; }

    std::unique_ptr<CZelvanteApp> m_app;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

struct ReplyCase {
    const char* label;
    std::string reply;
    bool parsed;
    std::string token;
    DWORD latest; // when parsed
};

// "reset 1 2 3" before and after each case sets known values: latest version 1 and reply values 2
// and 3. A reply that fails is then checked against 1. The numbers are hex, so "3020100" becomes
// 0x03020100. The word is cut to 512 characters, and only a space ends it: "x\t5010000..." fails
// and keeps the whole reply as the token. "100000000" has nine hex digits, beyond 32 bits, and
// fails while its word is still kept.
TEST_F(UpdateClientTest, ParseUpdateReplyKeepsTheWordAndReadsThreeNumbers)
{
    const std::string longWord(600, 'w');
    const ReplyCase cases[] = {
        {"ThreeNumbers", "ads 3020100 1 2", true, "ads", 0x03020100},
        {"EmptyWord", " 4000000 0 0", true, "", 0x04000000},
        {"OtherWhiteSpace", "x\t5010000\n0\r\n0", false, "x\t5010000\n0\r\n0", 0},
        {"NumbersAfterTabs", "x \t5010000\t0  0", true, "x", 0x05010000},
        {"LongWordIsCut", longWord + " 6000000 0 0", true, longWord.substr(0, 512), 0x06000000},
        {"TwoNumbers", "two 7000000 0", false, "two", 0},
        {"TooLarge", "big 100000000 0 0", false, "big", 0},
        {"NoSpace", "alone", false, "alone", 0},
        {"NotHex", "w zz 0 0", false, "w", 0},
    };
    // VersionInfo is a single instance for the whole process, so every case resets it.
    VersionInfo& info = VersionInfo::GetInstance();
    ASSERT_TRUE(info.ParseUpdateReply("reset 1 2 3"));
    for (const ReplyCase& c : cases) {
        EXPECT_EQ(info.ParseUpdateReply(c.reply.c_str()), c.parsed) << c.label;
        EXPECT_EQ(g_updateReplyToken.Get(), c.token) << c.label;
        // A reply that does not parse leaves the values of the last one that did.
        EXPECT_EQ(info.LatestVersion(), c.parsed ? c.latest : 1u) << c.label;
        ASSERT_TRUE(info.ParseUpdateReply("reset 1 2 3"));
    }
    // These come from the final reset.
    EXPECT_EQ(info.ReplyValue(0), 2u);
    EXPECT_EQ(info.ReplyValue(1), 3u);
}

TEST_F(UpdateClientTest, VersionsArePackedFromTheirLowBytes)
{
    EXPECT_EQ(PackVersion(3, 2, 1, 0), 0x03020100u);
    EXPECT_EQ(PackVersion(0x1FF, 0x102, 255, 7), 0xFF02FF07u);
    EXPECT_EQ(FormatVersion(0xFF02FF07u), "255.2.255.7");
    EXPECT_EQ(VersionInfo::GetInstance().ProgramVersion(), ProgramVersion());
    EXPECT_NE(ProgramVersion(), 0u);
}

enum class Server { Answers, Unparsable, NotFound, Failing, EmptyBody, Down };

// asked[i] is whether the loopback server recorded server i's route. A Down server is never
// recorded, since its port refuses the connection.
struct QueryCase {
    const char* label;
    Server servers[3];
    bool result;
    bool asked[3];
};

// The servers are tried in order. A refused connection, a 404, a 500 or an empty body passes the
// query on to the next server. The first body decides, even one that does not parse:
// FirstUnparsable fails without asking the second server. NoneAnswers asks the second and third
// servers, and both fail.
TEST_F(UpdateClientTest, TheFirstServerThatAnswersWithABodyDecides)
{
    const QueryCase cases[] = {
        {"FirstAnswers", {Server::Answers, Server::Answers, Server::Answers}, true, {true, false, false}},
        {"FirstDown", {Server::Down, Server::Answers, Server::Answers}, true, {false, true, false}},
        {"FirstNotFound", {Server::NotFound, Server::Answers, Server::Answers}, true, {true, true, false}},
        {"FirstUnparsable", {Server::Unparsable, Server::Answers, Server::Answers}, false, {true, false, false}},
        {"OnlyTheThird", {Server::Failing, Server::EmptyBody, Server::Answers}, true, {true, true, true}},
        {"NoneAnswers", {Server::Down, Server::NotFound, Server::Failing}, false, {false, true, true}},
    };
    // A version 0x100 above the program's, sent in hex in the reply.
    const DWORD newer = ProgramVersion() + 0x100;
    int number = 0;
    for (const QueryCase& c : cases) {
        // Each case under paths of its own on the one server.
        const std::string prefix = "/c" + std::to_string(++number);
        auto routeOf = [&](int index) {
            return prefix.substr(1) + (index == 2 ? "_" + QueryRouteOfThird() : "_" + QueryRoute(index));
        };
        for (int index = 0; index < 3; ++index) {
            MapServer(index, prefix + "/s" + std::to_string(index + 1), c.servers[index] == Server::Down);
            const std::string route = routeOf(index);
            switch (c.servers[index]) {
            case Server::Answers: m_server->Route(route, "body=w" + std::to_string(index) + " " + Hex(newer) + " 0 0\n"); break;
            case Server::Unparsable: m_server->Route(route, "body=w 1 2\n"); break;
            case Server::NotFound: m_server->Route(route, "status=404\nbody=w 1 2 3\n"); break;
            case Server::Failing: m_server->Route(route, "status=500\nbody=w 1 2 3\n"); break;
            case Server::EmptyBody: m_server->Route(route, "status=200\n"); break;
            case Server::Down: break;
            }
        }
        EXPECT_EQ(QueryUpdateServer(), c.result) << c.label;
        for (int index = 0; index < 3; ++index) {
            const auto request = m_server->Recorded(routeOf(index));
            EXPECT_EQ(request.has_value(), c.asked[index]) << c.label << " server " << index + 1;
        }
        // Only an accepted reply sets the latest version and a token starting with the "w" of its
        // word.
        if (c.result) {
            EXPECT_EQ(VersionInfo::GetInstance().LatestVersion(), newer) << c.label;
            EXPECT_EQ(g_updateReplyToken.Get().substr(0, 1), "w") << c.label;
        }
    }
}

TEST_F(UpdateClientTest, TheQueryCarriesBothVersionsAndTheServersCredentials)
{
    m_server->Route(QueryRoute(0), "body=w 1 0 0\n");
    EXPECT_TRUE(QueryUpdateServer());
    auto request = m_server->Recorded(QueryRoute(0));
    ASSERT_TRUE(request);
    char expected[64];
    // pv carries the program version as eight hex digits; dv is expected to be zero here.
    std::snprintf(expected, sizeof expected, "/s1/setup/in322.php?pv=0x%08X&dv=0x00000000",
                  static_cast<unsigned>(ProgramVersion()));
    EXPECT_EQ(request->target, expected);
    EXPECT_EQ(request->headers["authorization"], "Basic c3RhZ2U6bWludA==");
    EXPECT_EQ(request->headers["user-agent"], "Zelvante");
}

struct DownloadCase {
    const char* label;
    std::string route;
    bool whole;
};

TEST_F(UpdateClientTest, OnlyWholeBodiesAreDownloaded)
{
    // A 20000-byte patterned body. It must arrive whole with a length, without one, or chunked. A
    // body cut after 9000 bytes, a 404 or an empty 200 gives no memory copy.
    const std::string body = PatternBody(20000);
    const DownloadCase cases[] = {
        {"Whole", "body_size=20000\n", true},
        {"WithoutLength", "body_size=20000\nno_length=1\n", true},
        {"Chunked", "body_size=20000\nchunked=1\n", true},
        {"CutShort", "body_size=20000\ncut_after=9000\n", false},
        {"NotFound", "status=404\nbody_size=20000\n", false},
        {"Empty", "status=200\n", false},
    };
    HINTERNET internet = InternetOpenA("Zelvante", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(internet, nullptr);
    for (const DownloadCase& c : cases) {
        m_server->Route("file", c.route);
        const std::string url = m_server->Url("/file");
        const auto memory = DownloadToMemory(url.c_str(), internet);
        EXPECT_EQ(memory.has_value(), c.whole) << c.label;
        if (memory) {
            EXPECT_EQ(*memory, body) << c.label;
        }

        // The temporary folder is counted first, so a failed download can be shown to leave
        // nothing behind.
        const auto before = std::distance(std::filesystem::directory_iterator(TempFolder()), {});
        const auto file = DownloadToFile(internet, url.c_str());
        // A short body leaves no file behind; an empty one is a whole (empty) file.
        const bool expectFile = c.whole || std::string(c.label) == "Empty";
        EXPECT_EQ(file.has_value(), expectFile) << c.label;
        if (file) {
            const std::string name = std::filesystem::path(*file).filename().string();
            EXPECT_EQ(name.substr(0, 2), "zv") << name;
            EXPECT_EQ(std::filesystem::path(*file).extension(), ".tmp") << name;
            EXPECT_EQ(ReadFile(*file), c.whole ? body : "") << c.label;
            std::filesystem::remove(*file);
        } else {
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TempFolder()), {}), before) << c.label;
        }
    }
    EXPECT_FALSE(DownloadToMemory(nullptr, internet));
    EXPECT_FALSE(DownloadToMemory(m_server->Url("/file").c_str(), nullptr));
    m_server->Route("file", "body_size=5000\n");
    // A 5000-byte body fails with a 4096 cap and succeeds with a 5000 cap, so a body exactly at
    // the cap is accepted.
    EXPECT_FALSE(DownloadToMemory(m_server->Url("/file").c_str(), internet, 4096)) << "past the cap";
    EXPECT_TRUE(DownloadToMemory(m_server->Url("/file").c_str(), internet, 5000));
    CloseInternetHandle(internet);
    // CloseInternetHandle takes the handle by reference and sets it to null.
    EXPECT_EQ(internet, nullptr);
}

struct LaunchCase {
    const char* label;
    std::string folder; // below the temporary folder
    std::string name;
    std::string content; // "script": the recording installer
    bool existingTarget;
    bool started;
    std::string startedAs; // the name the program runs under
};

// Worked cases: "zv1A.tmp" is renamed "zv1A.exe" and run with /s. A ".EXE" name is kept. "setup"
// gains ".exe". A folder with spaces still works. A file starting with MZ, a text file, or a
// download whose .exe name is already taken is refused, and the download stays in place.
TEST_F(UpdateClientTest, LaunchUpdaterStartsOnlyARunnableProgramUnderItsExeName)
{
    const LaunchCase cases[] = {
        {"TmpBecomesExe", "", "zv1A.tmp", "script", false, true, "zv1A.exe"},
        {"ExeKeepsItsName", "", "ZV2B.EXE", "script", false, true, "ZV2B.EXE"},
        {"NoExtension", "", "setup", "script", false, true, "setup.exe"},
        {"FolderWithSpaces", "my downloads/", "zv3C.tmp", "script", false, true, "zv3C.exe"},
        {"WindowsProgram", "", "zv4D.tmp", std::string("MZ\x90\0\3\0\0\0", 8), false, false, ""},
        {"Text", "", "zv5E.tmp", "not a program", false, false, ""},
        {"TargetExists", "", "zv6F.tmp", "script", true, false, ""},
    };
    for (const LaunchCase& c : cases) {
        const std::string folder = TempFolder() + c.folder;
        std::filesystem::create_directories(folder);
        // The recording installer writes its own path and its arguments to this file beside the
        // download.
        const std::string record = folder + c.name + ".record";
        const std::string path = folder + c.name;
        WriteFile(path, c.content == "script" ? RecordingInstaller(record) : c.content);
        // The name the download would run under: its stem plus ".exe".
        const std::string target = folder + std::filesystem::path(c.name).stem().string() + ".exe";
        if (c.existingTarget)
            WriteFile(target, "left from before");

        EXPECT_EQ(LaunchUpdater(path.c_str()), c.started) << c.label;
        if (c.started) {
            ASSERT_TRUE(WaitForFile(record)) << c.label;
            EXPECT_EQ(ReadFile(record), folder + c.startedAs + "\n/s\n") << c.label;
            // The original file is gone exactly when it was renamed.
            EXPECT_EQ(std::filesystem::exists(path), c.startedAs == c.name) << c.label;
        } else {
            EXPECT_TRUE(std::filesystem::exists(path)) << c.label << ": the download stays where it was";
        }
    }
    // A null path and a missing file are both refused.
    EXPECT_FALSE(LaunchUpdater(nullptr));
    EXPECT_FALSE(LaunchUpdater((TempFolder() + "missing.tmp").c_str()));
}

// The main dialog's part in the update thread's tests: records the reports (with the path of code
// 7, valid only during the call) and answers the prompts as a user would.
class UpdateDialogStandIn {
public:
    UpdateDialogStandIn()
    {
        // Handles only the progress message and records each code. The downloaded path is copied
        // into a string under the mutex, because Codes and Downloaded read these fields from the
        // test's side. Other messages return nullopt.
        m_window.answer = [this](HWND, UINT message, WPARAM code, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != UpdateProgressMessage)
                return std::nullopt;
            std::lock_guard lock(m_mutex);
            m_codes.push_back(code);
            if (code == kUpdateDownloaded)
                m_downloaded = reinterpret_cast<const char*>(lParam);
            return 0;
        };
        m_hwnd = m_window.Create("update stand-in");
    }
    ~UpdateDialogStandIn() { DestroyWindow(m_hwnd); }

    HWND Window() const { return m_hwnd; }
    // Returns a copy taken under the lock, so the caller reads it without holding the mutex.
    std::vector<WPARAM> Codes() const
    {
        std::lock_guard lock(m_mutex);
        return m_codes;
    }
    std::string Downloaded() const
    {
        std::lock_guard lock(m_mutex);
        return m_downloaded;
    }

    // Serves this thread until the update thread has ended, answering each prompt with the next
    // of `answers` (1 OK, 2 Cancel; past the end: Cancel). The prompts' texts, in order;
    // `firstShown` runs when the first one is up.
    std::vector<std::string> RunThrough(const std::vector<WPARAM>& answers,
                                        const std::function<void()>& firstShown = {})
    {
        // The loop pumps this thread's messages so the update thread's reports are delivered,
        // until that thread ends or 60 seconds pass. answered keeps a closing box from being
        // answered twice. Once no box is found, it is cleared so the next box is answered even if
        // it gets the same handle. For example, with answers {1,2}, a third prompt gets 2.
        std::vector<std::string> texts;
        HWND answered = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (IsUpdateThreadRunning() && std::chrono::steady_clock::now() < deadline) {
            AfxPumpPendingMessages();
            HWND box = FindWindowA(nullptr, "Zelvante message");
            if (box && box != answered && IsWindowVisible(box)) {
                char text[1024] = {};
                GetDlgItemTextA(box, kBoxText, text, sizeof text);
                if (texts.empty() && firstShown)
                    firstShown();
                texts.push_back(text);
                const WPARAM answer = texts.size() <= answers.size() ? answers[texts.size() - 1] : 2;
                // The click is posted, not sent, so this loop keeps running while the box handles
                // it.
                PostMessageA(box, CMsgBox::ButtonClickMessage(), answer, 0);
                answered = box;
            } else if (!box) {
                answered = nullptr;
            }
            std::this_thread::yield();
        }
        // A last pump delivers reports sent just before the thread ended.
        AfxPumpPendingMessages();
        return texts;
    }

private:
    zv::user::test::RecordingWindow m_window;
    HWND m_hwnd = nullptr;
    mutable std::mutex m_mutex;
    std::vector<WPARAM> m_codes;
    std::string m_downloaded;
};

std::string Text(UINT id)
{
    // Loads the string resource id, as the prompts use it.
    std::string text;
    AfxLoadString(id, text);
    return text;
}

enum class Installer { Script, CutShort, WindowsProgram, Missing };

// codes are the progress codes the dialog receives, in order. downloaded is whether a downloaded
// path was reported.
struct ThreadCase {
    const char* label;
    bool newer;
    Installer installer;
    std::vector<WPARAM> answers;
    std::vector<UINT> prompts; // string ids of the boxes shown
    std::vector<WPARAM> codes;
    bool downloaded;
    bool installerStarted;
};

TEST_F(UpdateClientTest, TheUpdateThreadAsksDownloadsAndStartsTheInstaller)
{
    const UINT available = kUpdateAvailableString;
    const UINT background = kUpdateInBackgroundString;
    const UINT ready = kUpdateReadyString;
    const UINT failed = kUpdateFailedString;
    // Every run reports 3, 10, 12. Installed: three OKs go on to 6, 7, 14, 17, 15 and start the
    // installer. InstallInterrupted: Cancel at the ready prompt keeps the download but starts
    // nothing. A cut-short download, a Windows program or a 404 shows the failed prompt and
    // reports no path.
    const ThreadCase cases[] = {
        {"SameVersion", false, Installer::Script, {}, {}, {3, 10, 12}, false, false},
        {"Installed", true, Installer::Script, {1, 1, 1}, {available, background, ready}, {3, 10, 12, 6, 7, 14, 17, 15}, true, true},
        {"DeclinedAtOnce", true, Installer::Script, {2}, {available}, {3, 10, 12}, false, false},
        {"DeclinedInBackground", true, Installer::Script, {1, 2}, {available, background}, {3, 10, 12}, false, false},
        {"InstallInterrupted", true, Installer::Script, {1, 1, 2}, {available, background, ready}, {3, 10, 12, 6, 7}, true, false},
        {"DownloadCutShort", true, Installer::CutShort, {1, 1, 1}, {available, background, failed}, {3, 10, 12, 6, 7}, false, false},
        {"NotForThisMachine", true, Installer::WindowsProgram, {1, 1, 1}, {available, background, failed}, {3, 10, 12, 6, 7}, false, false},
        {"NoInstaller", true, Installer::Missing, {1, 1, 1}, {available, background, failed}, {3, 10, 12, 6, 7}, false, false},
    };
    VersionInfo::GetInstance();
    for (const ThreadCase& c : cases) {
        const std::string record = TempFolder() + c.label + ".record";
        // Latest is either the program's own version or one above it, sent in hex.
        const DWORD latest = c.newer ? ProgramVersion() + 1 : ProgramVersion();
        m_server->Route(QueryRoute(0), "body=w " + Hex(latest) + " 0 0\n");
        switch (c.installer) {
        case Installer::Script: m_server->Route(InstallerRoute(), "status=200\n\n" + RecordingInstaller(record)); break;
        case Installer::CutShort: m_server->Route(InstallerRoute(), "body_size=9000\ncut_after=4000\n"); break;
        case Installer::WindowsProgram: m_server->Route(InstallerRoute(), "status=200\n\nMZ\x90 windows"); break;
        case Installer::Missing: m_server->Route(InstallerRoute(), "status=404\n"); break;
        }
        // A new window per case, so its codes start empty.
        UpdateDialogStandIn dialog;
        StartUpdateThread(dialog.Window(), UpdateProgressMessage);
        const std::vector<std::string> texts = dialog.RunThrough(c.answers);
        // Stopped before the next case changes the routes.
        StopUpdateThread();

        std::vector<std::string> expected;
        for (UINT id : c.prompts)
            expected.push_back(Text(id));
        if (!expected.empty())
            expected[0] = Text(available).substr(0, 40); // formatted with the versions
        ASSERT_EQ(texts.size(), expected.size()) << c.label;
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].substr(0, expected[i].size()), expected[i]) << c.label << " prompt " << i;
        if (c.newer) {
            EXPECT_NE(texts[0].find("New program version: " + FormatVersion(latest)), std::string::npos) << texts[0];
        }
        EXPECT_EQ(dialog.Codes(), c.codes) << c.label;
        EXPECT_EQ(!dialog.Downloaded().empty(), c.downloaded) << c.label;
        if (c.installerStarted) {
            ASSERT_TRUE(WaitForFile(record)) << c.label;
            const std::string started = ReadFile(record);
            // The first line is the path the installer ran under; only the arguments after it are
            // compared.
            EXPECT_EQ(started.substr(started.find('\n')), "\n/s\n") << c.label;
        }
    }
}

TEST_F(UpdateClientTest, OneUpdateThreadAtATimeAndAStopEndsItsRequest)
{
    VersionInfo::GetInstance();
    // The first server never answers in time: the thread waits in its request.
    m_server->Route(QueryRoute(0), "body=w 1 0 0\ndelay_headers=60\n");
    UpdateDialogStandIn dialog;
    StartUpdateThread(dialog.Window(), UpdateProgressMessage);
    ASSERT_TRUE(PumpUntil([&] { return m_server->Recorded(QueryRoute(0)).has_value(); }));
    StartUpdateThread(dialog.Window(), UpdateProgressMessage);
    EXPECT_TRUE(IsUpdateThreadRunning());
    StopUpdateThread();
    EXPECT_FALSE(IsUpdateThreadRunning());
    // The second start reported only; the stopped request asked no other server.
    const std::vector<WPARAM> codes = dialog.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kUpdateStarted), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kUpdateChecking), 1);
    EXPECT_FALSE(m_server->Recorded(QueryRoute(1)));
}

TEST_F(UpdateClientTest, AStopCancelsTheOpenPrompt)
{
    VersionInfo::GetInstance();
    m_server->Route(QueryRoute(0), "body=w " + Hex(ProgramVersion() + 1) + " 0 0\n");
    UpdateDialogStandIn dialog;
    StartUpdateThread(dialog.Window(), UpdateProgressMessage);
    HWND box = nullptr;
    // The stop comes while the update-available prompt is open. It must close the box, ask for no
    // installer, and leave the codes at 3, 10, 12.
    ASSERT_TRUE(PumpUntil([&] { return (box = FindWindowA(nullptr, "Zelvante message")) != nullptr; }));
    StopUpdateThread();
    EXPECT_FALSE(IsWindow(box));
    EXPECT_FALSE(IsUpdateThreadRunning());
    EXPECT_FALSE(m_server->Recorded(InstallerRoute()));
    EXPECT_EQ(dialog.Codes(), (std::vector<WPARAM>{3, 10, 12}));
}

TEST_F(UpdateClientTest, NowSaysWhyTheInstalledVersionCannotBeRead)
{
    // The versions are read once per process, so the test can only run before any other test reads
    // them.
    if (VersionInfo::Existing())
        GTEST_SKIP() << "this process has read the versions already";
    // A driver file without a version.
    char system[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryA(system, sizeof system), 0u);
    std::filesystem::create_directories(std::string(system) + "/drivers");
    const std::string driver = std::string(system) + "/drivers/zelvante.sys";
    // A driver file with no version in it, placed in the system folder's drivers directory.
    WriteFile(driver, "not a driver");
    zv::user::MessageBoxResponder::Reset();
    UpdateDialogStandIn dialog;

    EXPECT_FALSE(CheckForUpdateNow(dialog.Window(), UpdateProgressMessage));
    EXPECT_TRUE(dialog.Codes().empty());
    const auto boxes = zv::user::MessageBoxResponder::History();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("installed version could not be read"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(driver), std::string::npos) << boxes[0].text;
    // MB_ICONMASK keeps only the icon bits of the box's type.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

// The servers of the checks that get no answer: one refuses, one takes the connection and never
// answers, one takes no connection.
class UnansweredCheckTest : public UpdateClientTest {
protected:
    void SetUp() override
    {
        UpdateClientTest::SetUp();
        // Both listeners must have bound a port. Server 1 is refused, server 2 goes to the silent
        // listener, and server 3 goes to the listener made with true.
        ASSERT_NE(m_silent.Port(), 0);
        ASSERT_NE(m_unreachable.Port(), 0);
        MapServer(0, "", true);
        MapServerTo(1, m_silent.Port());
        MapServerTo(2, m_unreachable.Port());
        VersionInfo::GetInstance();
    }

    SilentListener m_silent;
    SilentListener m_unreachable{true};
};

// The same three unanswered servers end both kinds of check with 3, 10, 12. Only the check the
// user asked for shows the failed prompt, and firstShown measures how long that took from the
// start.
TEST_F(UnansweredCheckTest, ACheckTheUserAskedForSaysSoWellWithinItsBoundAndOneAtStartUpDoesNot)
{
    for (const bool asked : {true, false}) {
        UpdateDialogStandIn dialog;
        const auto start = std::chrono::steady_clock::now();
        if (asked)
            ASSERT_TRUE(CheckForUpdateNow(dialog.Window(), UpdateProgressMessage));
        else
            StartUpdateThread(dialog.Window(), UpdateProgressMessage);
        std::chrono::steady_clock::duration told{};
        const std::vector<std::string> texts =
            dialog.RunThrough({}, [&] { told = std::chrono::steady_clock::now() - start; });
        EXPECT_EQ(texts, asked ? std::vector<std::string>{Text(kUpdateCheckFailedString)} : std::vector<std::string>{})
            << (asked ? "asked" : "at start-up");
        EXPECT_EQ(dialog.Codes(), (std::vector<WPARAM>{3, 10, 12}));
        if (asked) {
            EXPECT_LT(told, std::chrono::seconds(30)) << "the user waited too long for the answer";
        }
    }
}

// The start-up check is already waiting on its servers. The request to check now adds only a
// second 3 and is answered by that same check's single failed prompt.
TEST_F(UnansweredCheckTest, NowWhileTheStartUpCheckWaitsIsAnsweredByThatCheck)
{
    UpdateDialogStandIn dialog;
    StartUpdateThread(dialog.Window(), UpdateProgressMessage);
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<WPARAM> codes = dialog.Codes();
        return std::count(codes.begin(), codes.end(), kUpdateChecking) == 1;
    }));
    ASSERT_TRUE(CheckForUpdateNow(dialog.Window(), UpdateProgressMessage));
    const std::vector<std::string> texts = dialog.RunThrough({});
    EXPECT_EQ(texts, std::vector<std::string>{Text(kUpdateCheckFailedString)});
    EXPECT_EQ(dialog.Codes(), (std::vector<WPARAM>{3, 10, 3, 12}));
}

TEST_F(UpdateClientTest, ACheckTheUserAskedForWithoutAUsableReplySaysSo)
{
    VersionInfo::GetInstance();
    // One reply is a 404 and the other has only two numbers. Every server gets the same reply, so
    // no server gives a usable answer.
    const char* const replies[] = {"status=404\nbody=w 1 0 0\n", "body=w 1 2\n"};
    for (const char* reply : replies) {
        for (int index = 0; index < 3; ++index)
            m_server->Route(index == 2 ? QueryRouteOfThird() : QueryRoute(index), reply);
        UpdateDialogStandIn dialog;
        ASSERT_TRUE(CheckForUpdateNow(dialog.Window(), UpdateProgressMessage));
        EXPECT_EQ(dialog.RunThrough({}), std::vector<std::string>{Text(kUpdateCheckFailedString)}) << reply;
    }
}

} // namespace
