/*
 * Runs a background thread that polls the host status at once and then every 300,000 ms (5
 * minutes) until its stop event is set. StopStatusThread sets the event and cancels the running
 * request, so a poll under way ends early and the loop exits at its next wait.
 */
#include "app/HostStatusThread.h"

#include "app/HostClient.h"
#include "app/ZelvanteApp.h"
#include "platform/win32/events.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/threads.h"
#include "platform/win32/waits.h"

namespace {

constexpr DWORD kPollIntervalMs = 300'000;

// The request of the running thread's poll, cancelled by StopStatusThread.
RequestCanceller g_statusRequest;

DWORD StatusThreadMain(LPVOID stopEvent)
{
    // The do-while polls before the first wait; the event is manual-reset, so once set it ends
    // every later wait.
    do {
        PollHostStatus(&g_statusRequest);
    } while (WaitForSingleObject(static_cast<HANDLE>(stopEvent), kPollIntervalMs) == WAIT_TIMEOUT);
    return 0;
}

} // namespace

bool StartStatusThread(CZelvanteApp& app)
{
    if (app.StatusThread)
        return true;
    app.StatusStopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!app.StatusStopEvent)
        return false;
    // A canceller left cancelled by an earlier stop would end the new thread's polls at once.
    g_statusRequest.Reset();
    app.StatusThread = CreateThread(nullptr, 0, &StatusThreadMain, app.StatusStopEvent, 0, nullptr);
    if (!app.StatusThread) {
        CloseHandle(app.StatusStopEvent);
        app.StatusStopEvent = nullptr;
        return false;
    }
    return true;
}

bool StopStatusThread(CZelvanteApp& app, DWORD waitMs)
{
    if (app.StatusStopEvent)
        SetEvent(app.StatusStopEvent);
    // Cancelling after the event is set makes a poll under way return, and the loop then sees the
    // event.
    g_statusRequest.Cancel();
    bool ended = true;
    if (app.StatusThread) {
        ended = WaitForSingleObject(app.StatusThread, waitMs) == WAIT_OBJECT_0;
        CloseHandle(app.StatusThread);
        app.StatusThread = nullptr;
    }
    if (app.StatusStopEvent) {
        // A thread still running waits on its event next: the handle stays open for it.
        if (ended)
            CloseHandle(app.StatusStopEvent);
        app.StatusStopEvent = nullptr;
    }
    return ended;
}
