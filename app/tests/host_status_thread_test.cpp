// The status thread: it polls at once, is woken at exit even while the server holds its request,
// is left at the bound when something else holds it, and runs beside a login on the user-interface
// thread without a race.
#include "app/HostStatusThread.h"
#include "app/tests/host_test_support.h"
#include "platform/win32/events.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/threads.h"
#include "platform/win32/waits.h"

#include <atomic>
#include <thread>

namespace zv::app::testing {
namespace {

TEST_F(HostClientTest, TheStatusThreadStopsWhileTheServerHoldsItsPoll)
{
    m_server->Route(kStatusRoute, "delay_headers=600\nbody=late\n");
    ASSERT_TRUE(StartStatusThread(App()));
    const HANDLE thread = App().StatusThread;
    ASSERT_NE(thread, nullptr);
    // A second start keeps the running thread.
    EXPECT_TRUE(StartStatusThread(App()));
    EXPECT_EQ(App().StatusThread, thread);
    ASSERT_TRUE(m_server->WaitForRequest(kStatusRoute));

    // Without the request being stopped this would wait for the server's ten minutes, or give up
    // at the bound with the thread still running.
    EXPECT_TRUE(StopStatusThread(App()));
    EXPECT_EQ(App().StatusThread, nullptr);
    EXPECT_EQ(App().StatusStopEvent, nullptr);
    // The cut-off poll still wrote the block, and told nobody.
    EXPECT_EQ(g_pSharedData.load()[0x360], 1);
    EXPECT_EQ(TakeStatusMessages(), 0);

    // The thread starts again after a stop, and its first poll runs at once.
    m_server->Route(kStatusRoute, Answer(Reply("userStatus", {{"messages", "6"}})));
    ASSERT_TRUE(StartStatusThread(App()));
    while (App().UnreadMessages.load() != 6)
        std::this_thread::yield();
    // Waiting out its five minutes, it is woken.
    EXPECT_TRUE(StopStatusThread(App()));
}

DWORD HoldUntilReleased(LPVOID events)
{
    const auto* handles = static_cast<HANDLE*>(events);
    WaitForSingleObject(handles[0], INFINITE);
    SetEvent(handles[1]);
    return 0;
}

TEST_F(HostClientTest, AThreadThatDoesNotEndIsLeftAtTheBound)
{
    // [0] releases the thread, [1] says it ended.
    HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    const HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    App().StatusStopEvent = stop;
    App().StatusThread = CreateThread(nullptr, 0, &HoldUntilReleased, events, 0, nullptr);
    ASSERT_NE(App().StatusThread, nullptr);

    EXPECT_FALSE(StopStatusThread(App(), 50));
    EXPECT_EQ(App().StatusThread, nullptr);
    EXPECT_EQ(App().StatusStopEvent, nullptr);
    // The stop event stays, signalled, for the thread that still runs.
    EXPECT_EQ(WaitForSingleObject(stop, 0), WAIT_OBJECT_0);

    SetEvent(events[0]);
    EXPECT_EQ(WaitForSingleObject(events[1], INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(stop));
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

TEST_F(HostClientTest, PollsAndLoginsRunTogether)
{
    m_server->Route(kStatusRoute, Answer(Reply("userStatus", {{"messages", "1"}, {"hasMenuPayment", "0"}})));
    std::atomic<bool> stop{false};
    std::thread poller([&] {
        while (!stop.load())
            PollHostStatus();
    });
    for (const char* id : {"a1", "b22", "c333"}) {
        m_server->Route(kLoginRoute, Answer(Reply("userLogin", {{"LoginOK", "1"}, {"id", id}})));
        EXPECT_TRUE(HostLoginRequest("anna", "pw"));
        EXPECT_EQ(App().Credentials.UserId(), id);
    }
    stop = true;
    poller.join();
    EXPECT_EQ(App().HiddenMenuBits.load(), kHidePaymentMenu);
    const std::string blockId(reinterpret_cast<const char*>(g_pSharedData.load() + 0x004));
    EXPECT_EQ(blockId, "c333");
}

} // namespace
} // namespace zv::app::testing
