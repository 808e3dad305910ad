#include "platform/testing/v4l2_standin.h"

#include <unistd.h>

namespace zv::testing {

namespace {

// Runs as `sh -c SCRIPT zv-v4l2-standin STAGE COMMAND...` inside `unshare -m --propagation
// private`. Every removal happens only after the check that its folder is an overlay, so a failed
// mount can never lead to a change in the real /dev.
constexpr const char* kSetupScript = R"sh(set -eu
stage=$1
shift
overlay_at() {
    [ "$(stat -f -c %T "$1")" = overlayfs ] || { echo "zv-v4l2-standin: $1 is not the overlay" >&2; exit 90; }
}
mount -t tmpfs -o mode=0700 zv-v4l2-standin "$stage"
mkdir "$stage/host-dev" "$stage/dev" "$stage/dev-work" "$stage/class" "$stage/class-work" "$stage/char" "$stage/char-work"
# The overlay hides the mounts under /dev; shared memory and terminals are put back.
mount --rbind /dev "$stage/host-dev"
mount -t overlay -o "lowerdir=/dev,upperdir=$stage/dev,workdir=$stage/dev-work" zv-v4l2-standin /dev
overlay_at /dev
for sub in shm pts; do
    if mountpoint -q "$stage/host-dev/$sub"; then mount --rbind "$stage/host-dev/$sub" "/dev/$sub"; fi
done
rm -f /dev/video* /dev/media*
mknod -m 0666 /dev/video0 c 81 0
mount -t overlay -o "lowerdir=/sys/class,upperdir=$stage/class,workdir=$stage/class-work" zv-v4l2-standin /sys/class
overlay_at /sys/class
rm -rf /sys/class/video4linux
mkdir -p /sys/class/video4linux/video0
printf 'MAJOR=81\nMINOR=0\nDEVNAME=video0\n' > /sys/class/video4linux/video0/uevent
mount -t overlay -o "lowerdir=/sys/dev/char,upperdir=$stage/char,workdir=$stage/char-work" zv-v4l2-standin /sys/dev/char
overlay_at /sys/dev/char
rm -f /sys/dev/char/81:*
ln -s ../../class/video4linux/video0 /sys/dev/char/81:0
exec "$@"
)sh";

}  // namespace

// Only a reference is kept, so the session must outlive this object.
V4l2StandIn::V4l2StandIn(const PrivatePipeWire& session) : m_session(session) {}

std::vector<std::string> V4l2StandIn::Wrap(const std::vector<std::string>& command) const
{
    // The script sees "zv-v4l2-standin" as $0 and the stage folder as $1, and after its shift the
    // command is "$@". For example, Wrap({"true"}) gives unshare -m --propagation private /bin/sh
    // -c SCRIPT zv-v4l2-standin <folder>/v4l2 true.
    std::vector<std::string> wrapped{"unshare",   "-m", "--propagation", "private", "/bin/sh", "-c", kSetupScript,
                                     "zv-v4l2-standin", m_session.Folder() + "/v4l2"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

const std::string& V4l2StandIn::Unavailable()
{
    // The first answer is cached; later calls return it even if conditions have changed since.
    if (m_probed) return m_unavailable;
    m_probed = true;
    // The checks run from cheapest to costliest: the effective uid, then the session's folder,
    // then a real trial run.
    if (::geteuid() != 0) {
        m_unavailable = "the V4L2 stand-in needs root (a mount namespace with a /dev/video0 device node; uid " +
                        std::to_string(::geteuid()) + ")";
        return m_unavailable;
    }
    if (m_session.Folder().empty()) {
        m_unavailable = "the PipeWire session is not started";
        return m_unavailable;
    }
    const RunResult probe = Run({"true"}, std::chrono::seconds(10));
    if (!probe.Success()) m_unavailable = "cannot make the V4L2 stand-in here: " + probe.Describe();
    return m_unavailable;
}

RunResult V4l2StandIn::Run(const std::vector<std::string>& command, std::chrono::milliseconds timeout) const
{
    // Runs with the session's environment and the given time limit.
    return m_session.Run(Wrap(command), timeout);
}

BackgroundProcess V4l2StandIn::Start(const std::vector<std::string>& command, const std::string& logName) const
{
    // The output goes to the session's logs under logName.
    return m_session.StartClient(Wrap(command), logName);
}

}  // namespace zv::testing
