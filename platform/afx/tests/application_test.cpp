// The application object: message boxes with its title, the run loop ending with the main
// window, ExitInstance's code, PreTranslateMessage up the parents, self-deleting windows, profile.
#include "platform/afx/afxwin.h"
#include "platform/win32/paths.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using zv::user::MessageBoxResponder;

// Lets each test choose InitInstance's result through init, shifts ExitInstance's code by
// exitBonus, and records that ExitInstance ran.
class TestApp : public CWinApp {
public:
    explicit TestApp(LPCSTR name = nullptr) : CWinApp(name) {}
    // Without init the result is FALSE, so AfxWinMain skips Run and RunApp only fills in the names
    // and the command line.
    BOOL InitInstance() override { return init ? init(*this) : FALSE; } // by default nothing to run
    int ExitInstance() override { exited = true; return CWinApp::ExitInstance() + exitBonus; }

    std::function<BOOL(TestApp&)> init;
    int exitBonus = 0;
    bool exited = false;
};

// args is taken by value and never resized, so the char pointers from data() stay valid and
// writable for the whole call.
int RunApp(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return AfxWinMain(static_cast<int>(argv.size()), argv.data());
}

class ApplicationTest : public ::testing::Test {
protected:
    // Resetting before and after keeps one test's scripted answers and recorded boxes from
    // reaching another.
    void SetUp() override { MessageBoxResponder::Reset(); }
    void TearDown() override { MessageBoxResponder::Reset(); }

    zv::win32::testing::TempZvRoot root;
};

TEST_F(ApplicationTest, MessageBoxesCarryTheApplicationTitle)
{
    {
        // Constructed without a name, so SetCommandLine takes the title from the string table.
        TestApp app;
        // The folder and ".exe" are stripped from argv[0], the two arguments are joined, and
        // ExitInstance's 0 comes back without the loop running.
        EXPECT_EQ(RunApp({"/opt/bin/shotbox.exe", "/min", "/play"}), 0);
        EXPECT_STREQ(app.m_pszAppName, "Framework Test Title"); // from the string table
        EXPECT_STREQ(app.m_pszExeName, "shotbox");
        EXPECT_STREQ(app.m_lpCmdLine, "/min /play");
        // The script answers the first box with IDNO; the later boxes are unscripted and get IDOK.
        MessageBoxResponder::SetScript({IDNO});
        EXPECT_EQ(AfxMessageBox("Quit?", MB_YESNO | MB_ICONQUESTION), IDNO);
        EXPECT_EQ(AfxMessageBox(101), IDOK);
        EXPECT_EQ(AfxMessageBox(999), 0); // no such string: no box
    }
    // The application's destructor has cleared the global, so this box has a null caption and
    // shows the default one.
    EXPECT_EQ(AfxMessageBox("without an application"), IDOK);

    const auto history = MessageBoxResponder::History();
    // Three boxes, not four: the missing string id produced none.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].caption, "Framework Test Title");
    EXPECT_EQ(history[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(history[1].text, "Prompt from the string table");
    EXPECT_EQ(history[1].caption, "Framework Test Title");
    EXPECT_EQ(history[2].caption, "Error");
}

TEST_F(ApplicationTest, ExceptionsReportThroughTheFramework)
{
    // ReportError goes through the framework's message box, so its caption is the name given to
    // the constructor.
    TestApp app("Zelvante");
    RunApp({"zelvante"});
    CException withoutText;
    withoutText.ReportError();
    // With a prompt id the string-table prompt replaces the missing text.
    withoutText.ReportError(MB_OK, 101);
    const auto history = MessageBoxResponder::History();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].text, "No error message is available");
    EXPECT_EQ(history[0].caption, "Zelvante");
    EXPECT_EQ(history[1].text, "Prompt from the string table");
}

TEST_F(ApplicationTest, DestroyingTheMainWindowEndsTheLoopWithExitInstancesCode)
{
    struct Case {
        bool initSucceeds;
        int exitBonus;
        int expected;
        bool loopRan;
    };
    // Each case is {InitInstance result, exitBonus, expected code, loop ran}: the loop's WM_QUIT
    // code 0 plus 5 gives 5, and a failed init returns 0 plus 3 without running the loop.
    const Case cases[] = {{true, 0, 0, true}, {true, 5, 5, true}, {false, 3, 3, false}};
    for (const Case& c : cases) {
        TestApp app("loop");
        app.exitBonus = c.exitBonus;
        CWnd main;
        bool windowMadeIt = false;
        app.init = [&](TestApp& self) {
            main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr);
            self.m_pMainWnd = &main;
            // Something that arrives while the loop runs closes the main window.
            main.PostMessage(WM_CLOSE);
            windowMadeIt = main.GetSafeHwnd() != nullptr;
            return c.initSucceeds ? TRUE : FALSE;
        };
        // When init fails, AfxWinMain destroys the main window itself before calling ExitInstance.
        EXPECT_EQ(RunApp({"loop"}), c.expected);
        EXPECT_TRUE(windowMadeIt);
        EXPECT_TRUE(app.exited);
        // Either way the handle is gone and m_pMainWnd is cleared, whether the queued WM_CLOSE or
        // AfxWinMain destroyed the window.
        EXPECT_EQ(main.GetSafeHwnd(), nullptr);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        MSG leftover;
        // When the loop ran, GetMessage consumed the quit; otherwise the posted close and the quit
        // stay queued and are drained so the next case starts empty.
        if (c.loopRan)
            EXPECT_FALSE(PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) << "quit or close left in the queue";
        else
            while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
            } // the quit of the window InitInstance left

    }
}

// Records, in order, which WatchingWnd objects were offered WM_APP + 7.
std::vector<std::string> g_seen;

class WatchingWnd : public CWnd {
public:
    WatchingWnd(std::string name, bool takes) : m_name(std::move(name)), m_takes(takes) {}
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Only WM_APP + 7 is recorded, so other messages that reach PreTranslateMessage cannot
        // disturb the order.
        if (msg->message == WM_APP + 7)
            g_seen.push_back(m_name);
        // m_takes decides whether the walk stops at this window.
        return m_takes;
    }

private:
    std::string m_name;
    bool m_takes;
};

TEST_F(ApplicationTest, PreTranslateMessageWalksFromTheTargetUpItsParentsAndOwnersToTheMainWindow)
{
    TestApp app("walk");
    RunApp({"walk"}); // names the application; nothing to run
    struct Case {
        bool childTakes;
        bool popUpTakes;
        std::vector<std::string> seen;
        BOOL taken;
    };
    // A child of a pop-up owned by the main window (a control of a modeless dialog); the main
    // window's own owner is past the walk's end.
    const Case cases[] = {
        {false, false, {"child", "pop-up", "main"}, FALSE},
        {false, true, {"child", "pop-up"}, TRUE},
        {true, false, {"child"}, TRUE},
    };
    for (const Case& c : cases) {
        g_seen.clear();
        // The chain is child, pop-up, main, beyond; main has an owner, so every case shows the
        // walk ending at main without offering beyond.
        WatchingWnd beyond("beyond", false), main("main", false), popUp("pop-up", c.popUpTakes),
            child("child", c.childTakes);
        ASSERT_TRUE(beyond.CreateEx(0, nullptr, "beyond", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 100, 100, beyond.m_hWnd, nullptr));
        ASSERT_TRUE(popUp.CreateEx(0, nullptr, "pop-up", WS_POPUP, 0, 0, 50, 50, main.m_hWnd, nullptr));
        // child is a true child, so GetParent returns the pop-up, while for the two pop-ups
        // GetParent yields their owners.
        ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 20, 20), &popUp, 2));
        app.m_pMainWnd = &main;
        // The message is built by hand and passed straight to PreTranslateMessage; it never enters
        // a queue.
        MSG msg{child.m_hWnd, WM_APP + 7, 0, 0, 0, {}};
        // When nobody takes it, main was on the chain, so the fallback is skipped and main is
        // offered only once.
        EXPECT_EQ(app.PreTranslateMessage(&msg), c.taken);
        EXPECT_EQ(g_seen, c.seen);
        // Cleared before the windows leave scope at the end of the iteration.
        app.m_pMainWnd = nullptr;
    }
}

// A window that lies outside the main window's family still offers the main window the message
// last, as a modeless dialog's keys reach the main window's accelerators.
TEST_F(ApplicationTest, PreTranslateMessageOffersTheMainWindowMessagesOfOtherWindowsLast)
{
    TestApp app("walk");
    RunApp({"walk"});
    g_seen.clear();
    // main takes the message, so the final fallback makes the result TRUE; other and child
    // decline.
    WatchingWnd main("main", true), other("other", false), child("child", false);
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 20, 20), &other, 2));
    app.m_pMainWnd = &main;
    MSG msg{child.m_hWnd, WM_APP + 7, 0, 0, 0, {}};
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    // The walk climbs child to other without meeting main, and only then is main offered.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"child", "other", "main"}));
    app.m_pMainWnd = nullptr;
}

class SelfDeletingWnd : public CWnd {
public:
    explicit SelfDeletingWnd(int* deleted) : m_deleted(deleted) {}
    ~SelfDeletingWnd() override { ++*m_deleted; }

protected:
    // The window deletes its own object after destruction, and the destructor counts it through
    // the caller's counter.
    void PostNcDestroy() override { delete this; }

private:
    int* m_deleted;
};

TEST_F(ApplicationTest, WindowsThatAskDeleteThemselvesWhenDestroyed)
{
    int deleted = 0;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    auto* first = new SelfDeletingWnd(&deleted);
    ASSERT_TRUE(first->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 3));
    auto* second = new SelfDeletingWnd(&deleted);
    ASSERT_TRUE(second->CreateEx(0, nullptr, "alone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND secondHandle = second->m_hWnd;

    // A top-level pop-up's object is deleted inside DestroyWindow, and its handle no longer maps
    // to a permanent CWnd.
    second->DestroyWindow();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(secondHandle), nullptr);
    parent.DestroyWindow(); // takes the child and its object with it
    EXPECT_EQ(deleted, 2);
}

TEST_F(ApplicationTest, SubclassedWindowsKeepTheirOwnProcedureUnderTheMap)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    // Created with the framework's class but not through a CWnd, so the window has no permanent
    // object.
    HWND child = CreateWindowExA(0, "AfxWnd", "original", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(44), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    // FromHandle wraps the handle in a temporary object, which OnIdle's DeleteTempMap frees later.
    CWnd* temporary = CWnd::FromHandle(child);
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
    EXPECT_EQ(temporary->GetWindowText(), "original");

    CWnd control;
    // Subclassing by control id attaches control to the existing window, after which FromHandle
    // returns it instead of a temporary.
    ASSERT_TRUE(control.SubclassDlgItem(44, &parent));
    EXPECT_EQ(CWnd::FromHandle(child), &control);
    control.SetWindowText("changed"); // answered by the window's own procedure
    EXPECT_EQ(parent.GetDlgItem(44)->GetWindowText(), "changed");
    // UnsubclassWindow hands back the handle and drops the permanent mapping.
    EXPECT_EQ(control.UnsubclassWindow(), child);
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
}

TEST_F(ApplicationTest, ProfileValuesLiveUnderTheRegistryKeyAndApplication)
{
    TestApp app("Shotbox");
    RunApp({"shotbox"});
    EXPECT_EQ(app.GetProfileInt("Settings", "Interval", 9), 9u); // no key yet: defaults, nothing written
    // Before SetRegistryKey the profile has no key, so writes report failure.
    EXPECT_FALSE(app.WriteProfileInt("Settings", "Interval", 3));
    // The profile is built from this key and the name given to the constructor, which
    // SetCommandLine made the profile name.
    app.SetRegistryKey("Kestrova");
    ASSERT_TRUE(app.WriteProfileInt("Settings", "Interval", 3));
    ASSERT_TRUE(app.WriteProfileString("Settings", "Folder", "C:\\Shots"));
    const BYTE bytes[] = {1, 0, 255};
    ASSERT_TRUE(app.WriteProfileBinary("Settings", "Place", bytes, sizeof bytes));
    EXPECT_EQ(app.GetProfileInt("Settings", "Interval", 9), 3u);
    EXPECT_EQ(app.GetProfileString("Settings", "Folder"), "C:\\Shots");
    BYTE* read = nullptr;
    UINT size = 0;
    ASSERT_TRUE(app.GetProfileBinary("Settings", "Place", &read, &size));
    ASSERT_EQ(size, sizeof bytes);
    EXPECT_EQ(std::memcmp(read, bytes, size), 0);
    delete[] read;
    // A missing entry returns FALSE and resets read to null, over the pointer already deleted.
    EXPECT_FALSE(app.GetProfileBinary("Settings", "Missing", &read, &size));
    EXPECT_EQ(read, nullptr);
    // The process-wide profile carries the same key and application name.
    EXPECT_EQ(zv::win32::ApplicationProfile().KeyName(), "Kestrova");
    EXPECT_EQ(zv::win32::ApplicationProfile().ApplicationName(), "Shotbox");
}

TEST_F(ApplicationTest, HelpFileFollowsTheProgramUntilSet)
{
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    ASSERT_GT(length, 0u);
    // The whole module path is the expected base of the default help path.
    const std::string program(module, length);
    struct Case {
        bool html;
        LPCSTR set;
        std::string path;
    };
    // Each case: whether HTML help is enabled, a path set after startup, and the expected path; a
    // set ".hlp" path turns into ".chm" under HTML help, and a set ".chm" path is kept.
    const Case cases[] = {
        {false, nullptr, program + ".hlp"},
        {true, nullptr, program + ".chm"},
        {true, "zelvante.chm", "zelvante.chm"},
        {true, "manual.hlp", "manual.chm"},
    };
    for (const Case& c : cases) {
        TestApp app("help");
        // A fresh application each time, so SetCommandLine derives the default path before
        // anything is set.
        RunApp({"help"});
        if (c.set)
            app.SetHelpFilePath(c.set);
        if (c.html)
            app.EnableHtmlHelp();
        EXPECT_EQ(std::string(app.m_pszHelpFilePath), c.path);
        EXPECT_EQ(app.m_eHelpType, c.html ? CWinApp::afxHTMLHelp : CWinApp::afxWinHelp);
    }
}

// Counts its WM_APP + 8 and posts itself one more the first time.
class PumpedWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only the first WM_APP + 8 posts another, so two posted messages grow to three received.
        if (message == WM_APP + 8 && ++received == 1)
            PostMessage(WM_APP + 8);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int received = 0;
};

TEST_F(ApplicationTest, PendingMessagesPumpEmptiesTheQueueAndKeepsTheQuit)
{
    TestApp app("pump");
    RunApp({"pump"});
    PumpedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "pump", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    wnd.PostMessage(WM_APP + 8);
    wnd.PostMessage(WM_APP + 8);
    // The message posted during pumping is also handled in this call, because the pump peeks until
    // the queue is empty.
    EXPECT_TRUE(AfxPumpPendingMessages());
    EXPECT_EQ(wnd.received, 3); // one posted while pumping
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, wnd.m_hWnd, WM_APP + 8, WM_APP + 8, PM_NOREMOVE));

    wnd.PostMessage(WM_APP + 9);
    // WM_APP + 9 is queued ahead of the quit, so it is dispatched before the pump meets WM_QUIT.
    PostQuitMessage(7);
    EXPECT_FALSE(AfxPumpPendingMessages());
    // The loop outside still sees the quit.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // The re-posted quit keeps the exit code 7 given to PostQuitMessage.
    EXPECT_EQ(msg.wParam, 7u);
    wnd.DestroyWindow();
}

} // namespace
