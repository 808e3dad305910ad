#include "platform/testing/private_mounts.h"

#include "platform/testing/test_process.h"

#include <unistd.h>

#include <chrono>

namespace zv::testing {

namespace {

// Runs as `sh -c SCRIPT zv-mounts STEP... -- COMMAND...`: each step is "ro:FOLDER" or
// "full:FOLDER". A full file system is one whose last block is taken: the filler's write fails.
constexpr const char* kScript = R"(set -e
while [ "$1" != "--" ]; do
  case "$1" in
    ro:*) mount --bind "${1#ro:}" "${1#ro:}"; mount -o remount,bind,ro "${1#ro:}" "${1#ro:}" ;;
    full:*) mount -t tmpfs -o size=64k zv-full "${1#full:}"
            dd if=/dev/zero of="${1#full:}/.filler" bs=4k 2>/dev/null || true ;;
  esac
  shift
done
shift
exec "$@"
)";

}  // namespace

PrivateMounts& PrivateMounts::ReadOnly(const std::string& folder)
{
    m_steps.push_back("ro:" + folder);
    return *this;
}

PrivateMounts& PrivateMounts::Full(const std::string& folder)
{
    m_steps.push_back("full:" + folder);
    return *this;
}

const std::string& PrivateMounts::Unavailable()
{
    if (!m_probed) {
        m_probed = true;
        const std::vector<std::string> probe = Wrap({"/bin/true"});
        if (probe.front().empty()) {
            m_unavailable = "no unshare on PATH";
        } else {
            const RunResult result = RunProcess(probe, CurrentEnvironment(), std::chrono::seconds(30));
            if (!result.Success())
                m_unavailable = "the mounts cannot be made here: " + result.Describe();
        }
    }
    return m_unavailable;
}

std::vector<std::string> PrivateMounts::Wrap(const std::vector<std::string>& command) const
{
    std::vector<std::string> line{FindProgram("unshare", CurrentEnvironment()), "--mount", "--propagation", "private"};
    // Where the test is not root, root of a user namespace of its own may mount.
    if (::geteuid() != 0)
        line.push_back("--map-root-user");
    line.insert(line.end(), {"/bin/sh", "-c", kScript, "zv-mounts"});
    line.insert(line.end(), m_steps.begin(), m_steps.end());
    line.push_back("--");
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

}  // namespace zv::testing
