// What a virtual camera device offers its consumers: the picture sizes and the frame rate of its
// capture range, read from the device itself. The sizes are the output sizes the range admits
// (the sizes that carry pictures); the range's own default comes first, then the others from the
// largest down, so a consumer that takes the first gets what a capture program gets by default.
#pragma once

#include "platform/ks/devhost/host_connection.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zv::camerabridge {

struct CameraSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const CameraSize&) const = default;
};

struct FrameRate {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
    bool operator==(const FrameRate&) const = default;
};

struct CameraOffer {
    KS_DATARANGE_VIDEO range{};
    std::vector<CameraSize> sizes;
    REFERENCE_TIME interval = 0;  // 100-ns units
    FrameRate rate;

    // The same sizes and rate (what consumers see).
    bool SameFor(const CameraOffer& other) const { return sizes == other.sizes && rate == other.rate; }
};

// Nothing when the device offers no RGB24 range or no size in it.
std::optional<CameraOffer> ReadCameraOffer(devhost::HostConnection& connection);

}  // namespace zv::camerabridge
