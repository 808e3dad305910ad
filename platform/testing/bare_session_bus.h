// A session bus with no service files, run privately for one test: nothing answers for the
// desktop's portals and nothing is started for them, as on a desktop without them. Stopped by the
// pid it printed.
#pragma once

#include <sys/types.h>

#include <string>

namespace zv::testing {

class BareSessionBus {
public:
    // Listens on `folder`/bare-bus (its configuration beside it); Error() says why when it did not.
    explicit BareSessionBus(const std::string& folder);
    ~BareSessionBus();
    BareSessionBus(const BareSessionBus&) = delete;
    BareSessionBus& operator=(const BareSessionBus&) = delete;

    const std::string& Address() const { return m_address; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_address;
    std::string m_error;
    pid_t m_pid = -1;
};

}  // namespace zv::testing
