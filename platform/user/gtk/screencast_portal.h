// A screen cast granted by the desktop's ScreenCast portal (org.freedesktop.portal.ScreenCast on
// the session bus): one monitor, the pointer left out as the X screen's pixels leave it out, and
// kept until revoked, so that a later start can pass the restore token instead of asking again.
//
// The session lives as long as this object, on a D-Bus connection of its own; closing it ends the
// sharing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace zv::user::gtk {

struct ScreenCastGrant {
    int remote = -1;            // a connection to the screen cast's PipeWire; the caller's to close
    std::uint32_t node = 0;     // the stream's node on it
    int width = 0;              // the stream's size as the portal reports it; 0 when it does not
    int height = 0;
    std::string restoreToken;   // for the next start; empty when the portal gave none
};

class ScreenCastPortal {
public:
    // Asks the portal for a screen cast, passing `restoreToken` (when not empty) so that the desktop
    // need not ask its user again; its picker belongs to `parentWindow` (the portal's handle of a
    // window, "x11:<hex id>"; empty for none). Blocks until the desktop has answered (its picker
    // may be on the screen) or `abandon` turns true. Null with `error` saying why in words a person
    // reads: no portal, refused, failed.
    static std::unique_ptr<ScreenCastPortal> Open(const std::string& restoreToken, const std::string& parentWindow,
                                                  const std::atomic<bool>& abandon, ScreenCastGrant& grant,
                                                  std::string& error);
    ~ScreenCastPortal();
    ScreenCastPortal(const ScreenCastPortal&) = delete;
    ScreenCastPortal& operator=(const ScreenCastPortal&) = delete;

private:
    struct Session;
    explicit ScreenCastPortal(std::unique_ptr<Session> session);
    std::unique_ptr<Session> m_session;
};

} // namespace zv::user::gtk
