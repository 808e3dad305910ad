// V4L2 programs on a private PipeWire session through pw-v4l2. Its shim catches open() but not
// stat(), so a /dev/video0 node and its sysfs entry must exist: the command runs in a private mount
// namespace whose /dev and sysfs are overlays holding a stand-in video0 (char 81,0, with
// /sys/class/video4linux/video0/uevent and /sys/dev/char/81:0), and no other video device. The
// overlays and their upper layers live only in that namespace: nothing is made in the real /dev
// or /sys, and all of it goes when the command ends. Needs root.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/testing/private_pipewire.h"
#include "platform/testing/test_process.h"

namespace zv::testing {

class V4l2StandIn {
public:
    // Runs commands with the session's environment; its mounts go on the session's v4l2/ folder.
    explicit V4l2StandIn(const PrivatePipeWire& session);

    // Why no stand-in can be made here, or empty when one can. Tried once, with `true` as the
    // command, so a test can skip with the reason.
    const std::string& Unavailable();

    // Runs `command` (e.g. {"pw-v4l2", "v4l2-ctl", "--list-devices"}) inside the stand-in.
    RunResult Run(const std::vector<std::string>& command, std::chrono::milliseconds timeout) const;
    // The same in the background, its output in the session's logs/<logName>.log.
    BackgroundProcess Start(const std::vector<std::string>& command, const std::string& logName) const;

    // The whole command line that makes the namespace and runs `command` in it.
    std::vector<std::string> Wrap(const std::vector<std::string>& command) const;

private:
    const PrivatePipeWire& m_session;
    bool m_probed = false;
    std::string m_unavailable;
};

}  // namespace zv::testing
