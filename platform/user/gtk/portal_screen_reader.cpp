/*
 * Reads the screen through the ScreenCast portal on a helper thread, so reads never block. The
 * first read moves from idle to asking and starts a thread. That thread opens the portal and
 * stream, switches to sharing, then waits until reads stop and ends the sharing. A portal or
 * stream failure moves to failed, and a new question starts only once the failure has been taken.
 * State, stream, portal and last-read time are shared with that thread under m_mutex. m_abandon
 * tells the thread and the portal to give up.
 */
#include "platform/user/gtk/portal_screen_reader.h"

#include "platform/gdi/screen.h"
#include "platform/gdi/screen_surface.h"
#include "platform/user/gtk/pipewire_screen_stream.h"
#include "platform/user/gtk/screencast_portal.h"
#include "platform/win32/profile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <utility>

namespace zv::user::gtk {

// Either a non-empty WAYLAND_DISPLAY or XDG_SESSION_TYPE equal to "wayland" is enough.
bool IsWaylandSession()
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (session && std::strcmp(session, "wayland") == 0);
}

namespace {

// The screen takes the shared monitor's size, so SM_CXSCREEN and the screen context agree with it.
void FollowSize(int width, int height)
{
    const gdi::ScreenSize size = gdi::GetScreenSize();
    // A zero or negative size, as from a grant without one, leaves the screen size unchanged.
    if (width > 0 && height > 0 && (size.width != width || size.height != height))
        gdi::SetScreenSize(width, height);
}

} // namespace

PortalScreenReader::PortalScreenReader(std::chrono::milliseconds idleRelease, std::function<std::string()> parentWindow)
    : m_idleRelease(idleRelease), m_parentWindow(std::move(parentWindow))
{
}

PortalScreenReader::~PortalScreenReader()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so Keep cannot check it and then sleep through the notify below.
        m_abandon = true;
    }
    m_wake.notify_all();
    if (m_asker.joinable())
        m_asker.join();
    // `m_asker` has been joined, so no other thread touches these any more.
    m_stream.reset(); // before the session that carries its stream
    m_portal.reset();
}

bool PortalScreenReader::Read(gdi::Surface& surface, const RECT& area)
{
    std::thread finished;
    bool read = false;
    {
        std::lock_guard lock(m_mutex);
        read = ReadLocked(surface, area, finished);
    }
    // The last question's thread: over, or about to see that its cast is no longer shared.
    if (finished.joinable()) {
        m_wake.notify_all();
        finished.join();
    }
    return read;
}

bool PortalScreenReader::ReadLocked(gdi::Surface& surface, const RECT& area, std::thread& finished)
{
    switch (m_state) {
    case State::Idle:
        Ask(finished);
        return false;
    case State::Asking:
        return false;
    case State::Failed:
        // Asked again only once the failure has been told.
        if (!gdi::ScreenFailurePending())
            Ask(finished);
        return false;
    case State::Sharing:
        break;
    }
    // Stamped before anything else, so Keep sees the screen as read even when this read fails.
    m_lastRead = std::chrono::steady_clock::now();
    if (const std::string failure = m_stream->Failure(); !failure.empty()) {
        Fail(failure);
        return false;
    }
    const SIZE size = m_stream->FrameSize();
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    FollowSize(size.cx, size.cy);
    return m_stream->CopyNewest(surface, area);
}

// Runs under m_mutex. Switching the state away from sharing makes an older thread waiting in Keep
// leave its loop once woken, and Read joins it.
void PortalScreenReader::Ask(std::thread& finished)
{
    finished = std::move(m_asker);
    m_stream.reset();
    m_portal.reset();
    m_state = State::Asking;
    m_asker = std::thread([this] {
        // Keep runs only when the question led to sharing.
        if (Asked())
            Keep();
    });
}

bool PortalScreenReader::Asked()
{
    // Runs without the lock, since opening the portal may wait for the user's choice in the
    // picker.
    const win32::Profile profile = win32::ApplicationProfile();
    const std::string token = profile.GetProfileString(kScreenCastSection, kRestoreTokenEntry);
    ScreenCastGrant grant;
    std::string error;
    const std::string parent = m_parentWindow ? m_parentWindow() : std::string();
    std::unique_ptr<ScreenCastPortal> portal = ScreenCastPortal::Open(token, parent, m_abandon, grant, error);
    std::unique_ptr<PipeWireScreenStream> stream;
    if (portal) {
        if (!grant.restoreToken.empty() && grant.restoreToken != token)
            profile.WriteProfileString(kScreenCastSection, kRestoreTokenEntry, grant.restoreToken.c_str());
        FollowSize(grant.width, grant.height);
        stream = PipeWireScreenStream::Connect(grant.remote, grant.node, error);
    }
    std::lock_guard lock(m_mutex);
    // Under abandonment, the lock is released first on return, then the stream and then the portal
    // are destroyed in reverse order of declaration.
    if (m_abandon)
        return false;
    if (!stream) {
        Fail(error);
        return false;
    }
    m_portal = std::move(portal);
    m_stream = std::move(stream);
    m_state = State::Sharing;
    m_lastRead = std::chrono::steady_clock::now();
    return true;
}

void PortalScreenReader::Keep()
{
    std::unique_lock lock(m_mutex);
    while (!m_abandon && m_state == State::Sharing) {
        // Wakes at least every second. With a 10-second idle release, the sharing ends about 10 to
        // 11 seconds after the last read.
        m_wake.wait_for(lock, std::min(m_idleRelease, std::chrono::milliseconds(1000)));
        if (m_abandon || m_state != State::Sharing || std::chrono::steady_clock::now() - m_lastRead < m_idleRelease)
            continue;
        // Nobody reads the screen any more: the desktop stops sharing it (and its indicator goes).
        std::unique_ptr<PipeWireScreenStream> stream = std::move(m_stream);
        // Moved out under the lock and destroyed after unlocking, stream first, so a concurrent
        // Read only sees the idle state.
        std::unique_ptr<ScreenCastPortal> portal = std::move(m_portal);
        m_state = State::Idle;
        lock.unlock();
        stream.reset();
        portal.reset();
        return;
    }
}

void PortalScreenReader::Fail(const std::string& reason)
{
    // Called under m_mutex.
    std::fprintf(stderr, "the screen cannot be read: %s\n", reason.c_str());
    m_stream.reset();
    m_portal.reset();
    m_state = State::Failed;
    gdi::NoteScreenFailure(reason);
}

} // namespace zv::user::gtk
