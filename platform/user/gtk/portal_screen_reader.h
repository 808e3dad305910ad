// Reads the screen of a Wayland session for the screen device context. There the program's X
// display is XWayland, whose screen holds only X windows; the whole desktop comes through the
// ScreenCast portal instead, as a PipeWire stream.
//
// Nothing is asked of the desktop until the screen is first read. The first start shows the
// desktop's own picker; the restore token it grants is kept in the program's settings, so that
// later starts do not ask again. Reads never wait for the desktop or for a frame: they copy the
// newest frame, and fail until there is one. A refused or failed screen cast is noted as the
// screen's failure (gdi::NoteScreenFailure); once that has been taken, the next read asks again.
// A screen nobody reads for a while is no longer shared.
#pragma once

#include "platform/gdi/surface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zv::user::gtk {

class PipeWireScreenStream;
class ScreenCastPortal;

// True in a Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland").
bool IsWaylandSession();

// Where the restore token is kept: HKEY_CURRENT_USER\Software\<registry key>\<application> of the
// application's profile, this section and entry.
inline constexpr const char* kScreenCastSection = "Desktop";
inline constexpr const char* kRestoreTokenEntry = "ScreenCastRestoreToken";

class PortalScreenReader {
public:
    // How long the screen may go unread before the sharing ends; the next read asks again (with
    // the restore token, so the desktop need not ask its user).
    static constexpr std::chrono::milliseconds kIdleRelease{10000};

    // `parentWindow` names, when asked, the window the desktop's picker belongs to (the portal's
    // handle, "x11:<hex id>"; empty for none).
    explicit PortalScreenReader(std::chrono::milliseconds idleRelease = kIdleRelease,
                                std::function<std::string()> parentWindow = {});
    // Abandons a question still open and ends the sharing.
    ~PortalScreenReader();
    PortalScreenReader(const PortalScreenReader&) = delete;
    PortalScreenReader& operator=(const PortalScreenReader&) = delete;

    // Fills `area` of the surface with the newest frame (its pixel (0, 0) is the shared monitor's).
    // The screen takes the stream's size, also when it changes. False while the desktop is asked,
    // before the first frame, and when the screen cast failed.
    bool Read(gdi::Surface& surface, const RECT& area);

private:
    enum class State { Idle, Asking, Sharing, Failed };

    // Under m_mutex. A thread of an earlier question goes to `finished`, to be joined unlocked.
    bool ReadLocked(gdi::Surface& surface, const RECT& area, std::thread& finished);
    void Ask(std::thread& finished);
    // The question's thread: asks, then while the cast is shared ends it once nobody reads.
    bool Asked();
    void Keep();
    void Fail(const std::string& reason); // under m_mutex

    const std::chrono::milliseconds m_idleRelease;
    const std::function<std::string()> m_parentWindow;
    std::mutex m_mutex; // guards what follows
    std::condition_variable m_wake;
    State m_state = State::Idle;
    std::thread m_asker;
    std::unique_ptr<ScreenCastPortal> m_portal;
    std::unique_ptr<PipeWireScreenStream> m_stream;
    std::chrono::steady_clock::time_point m_lastRead;
    std::atomic<bool> m_abandon{false};
};

} // namespace zv::user::gtk
