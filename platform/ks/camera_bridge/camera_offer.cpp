/*
 * Turns a device's RGB24 capture range into a CameraOffer. The frame interval is the range's
 * average interval, or else its minimum, and becomes a frame rate. The sizes are the listed format
 * sizes that the range admits, largest first, with the range's own default moved to the front. A
 * range with no positive interval or no admitted size gives nothing.
 */
#include "platform/ks/camera_bridge/camera_offer.h"

#include "platform/ks/camera_channel_formats.h"
#include "platform/ks/devhost/video_range.h"

#include <algorithm>
#include <cmath>

namespace zv::camerabridge {

namespace {

// Frames per second of an interval as a fraction: whole rates exactly (333333 -> 30/1), others as
// 10,000,000 / interval.
FrameRate FrameRateOf(REFERENCE_TIME interval)
{
    constexpr double kUnitsPerSecond = 10'000'000.0;
    const double perSecond = kUnitsPerSecond / static_cast<double>(interval);
    const double whole = std::round(perSecond);
    // 333333 units is 30 frames a second written down to the unit.
    if (whole >= 1 && std::fabs(kUnitsPerSecond / whole - static_cast<double>(interval)) < 1.0)
        return {static_cast<std::uint32_t>(whole), 1};
    // A rate that is not whole stays exact as a fraction. For example, 400001 units is off by 1
    // from 25's 400000, so the rate is 10000000/400001.
    return {10'000'000u, static_cast<std::uint32_t>(interval)};
}

std::optional<CameraOffer> OfferOfRange(const KS_DATARANGE_VIDEO& range)
{
    CameraOffer offer;
    offer.range = range;
    offer.interval = range.VideoInfoHeader.AvgTimePerFrame;
    if (offer.interval <= 0) offer.interval = range.ConfigCaps.MinFrameInterval;
    if (offer.interval <= 0) return std::nullopt;
    offer.rate = FrameRateOf(offer.interval);
    for (const CameraFormatSize& size : kCameraFormatSizes)
        if (devhost::RangeAdmitsSize(range.ConfigCaps, static_cast<LONG>(size.width), static_cast<LONG>(size.height)))
            offer.sizes.push_back({size.width, size.height});
    std::sort(offer.sizes.begin(), offer.sizes.end(), [](const CameraSize& a, const CameraSize& b) {
        // The widths and heights are multiplied in 64 bits so that large areas cannot overflow.
        return std::uint64_t{a.width} * a.height > std::uint64_t{b.width} * b.height;
    });
    const BITMAPINFOHEADER& preferred = range.VideoInfoHeader.bmiHeader;
    const auto first = std::find(offer.sizes.begin(), offer.sizes.end(),
                                 CameraSize{static_cast<std::uint32_t>(preferred.biWidth),
                                            static_cast<std::uint32_t>(preferred.biHeight)});
    // This moves only the default to the front and keeps the rest in order. For example,
    // 1920x1080, 1280x720 and 640x480 with a default of 1280x720 become 1280x720, 1920x1080,
    // 640x480.
    if (first != offer.sizes.end()) std::rotate(offer.sizes.begin(), first, first + 1);
    if (offer.sizes.empty()) return std::nullopt;
    return offer;
}

}  // namespace

std::optional<CameraOffer> ReadCameraOffer(devhost::HostConnection& connection)
{
    const std::optional<KS_DATARANGE_VIDEO> range = devhost::Rgb24VideoRange(connection);
    return range ? OfferOfRange(*range) : std::nullopt;
}

}  // namespace zv::camerabridge
