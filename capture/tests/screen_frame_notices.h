// The desktop grabber's notices a recording test window received, in order: (wParam, run), where
// wParam is 0 for a start, 2 for a frame and 1 for an end (see capture/ScreenGrabber.h).
#pragma once

#include "capture/ScreenGrabber.h"
#include "platform/user/tests/window_system_support.h"

#include <utility>
#include <vector>

namespace zv::capture::testing {

inline std::vector<std::pair<WPARAM, LPARAM>> ScreenFrameNotices(const zv::user::test::RecordingWindow& window)
{
    std::vector<std::pair<WPARAM, LPARAM>> notices;
    for (const auto& r : window.Log()) {
        if (r.message == ScreenFrameMessage)
            notices.emplace_back(r.wParam, r.lParam);
    }
    return notices;
}

} // namespace zv::capture::testing
