// The status thread: polls the host server at once, then every five minutes, until stopped.
//
// The thread's handle and stop event are the application's StatusThread and StatusStopEvent.
// Stopping wakes the thread and cancels the poll under way, so it ends at once; the wait for it is
// still bounded, for a thread that is held somewhere nothing can reach.
#pragma once

#include "platform/win32/types.h"

class CZelvanteApp;

// How long the program's exit waits for the thread.
constexpr DWORD kStatusThreadStopWaitMs = 10'000;

// Starts the thread (nothing when it runs already); false when it could not be started.
bool StartStatusThread(CZelvanteApp& app);
// Signals the thread, stops its request and waits for it at most `waitMs`, then closes the thread
// handle and clears both members. True when the thread ended (or none ran); when it did not, its
// stop event stays open (signalled) for it, and what it writes to must outlive it.
bool StopStatusThread(CZelvanteApp& app, DWORD waitMs = kStatusThreadStopWaitMs);
