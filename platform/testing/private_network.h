// A network of a test's own: a network namespace with its loopback up, in which the programs of a
// test run, so that a fixed port they use is theirs whatever else runs on the machine. A child of
// the test holds the namespace while the object lives; programs join it through nsenter(1). Made
// directly where the test may (root), else inside a user namespace that maps the test's user to
// root in it (as `unshare -rn` does). Unix sockets on the file system (an X display's, the
// programs' own) stay reachable from it; abstract ones do not, being per network namespace.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zv::testing {

class PrivateNetwork {
public:
    // Makes the namespace; Unavailable() says why when it cannot be made here.
    PrivateNetwork();
    // The holder ends and is reaped; programs still inside keep the namespace until they exit.
    ~PrivateNetwork();
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    // Empty once made, else why not.
    const std::string& Unavailable() const { return m_unavailable; }
    // `command` (its program by full path or on PATH) run inside: nsenter's command line ending in it.
    std::vector<std::string> Wrap(const std::vector<std::string>& command) const;

private:
    pid_t m_holder = -1;
    int m_release = -1; // closed: the holder exits
    bool m_ownUsers = false; // the namespace lies in a user namespace of its own
    std::string m_nsenter;
    std::string m_unavailable;
};

}  // namespace zv::testing
