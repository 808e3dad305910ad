// Folders changed for the programs of one test only: a command runs in a mount namespace of its own
// (unshare(1); inside a user namespace of its own where the test is not root), where some folders
// are made read-only or replaced by a small file system that is full. Nothing changes outside it,
// and all of it goes when the command ends.
#pragma once

#include <string>
#include <vector>

namespace zv::testing {

class PrivateMounts {
public:
    // The folder, as it is, but no writes to it.
    PrivateMounts& ReadOnly(const std::string& folder);
    // An empty file system of a few kilobytes in place of the folder, filled up.
    PrivateMounts& Full(const std::string& folder);

    // Why the mounts cannot be made here, or empty when they can. Tried once, with `true`.
    const std::string& Unavailable();
    // The command line that makes the mounts and then runs `command` (its program by full path)
    // in their namespace; its first word is a full path.
    std::vector<std::string> Wrap(const std::vector<std::string>& command) const;

private:
    std::vector<std::string> m_steps;
    bool m_probed = false;
    std::string m_unavailable;
};

}  // namespace zv::testing
