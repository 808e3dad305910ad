// A session bus with no service files, run privately for one test (PrivateDbusDaemon): nothing
// answers for the desktop's portals and nothing is started for them, as on a desktop without them.
#pragma once

#include "platform/testing/private_dbus_daemon.h"

#include <string>

namespace zv::testing {

class BareSessionBus {
public:
    // Listens on `folder`/bare-bus (its configuration and log beside it); Error() says why when it
    // did not. Stopped when the object goes.
    explicit BareSessionBus(const std::string& folder);
    BareSessionBus(const BareSessionBus&) = delete;
    BareSessionBus& operator=(const BareSessionBus&) = delete;

    const std::string& Address() const { return m_daemon.Address(); }
    const std::string& Error() const { return m_daemon.Error(); }

private:
    PrivateDbusDaemon m_daemon;
};

}  // namespace zv::testing
