// The virtual camera's one capture range (RGB24 through a video info header) and the formats a
// client agrees with the driver inside it: what every capture client of a device host asks first.
#pragma once

#include "platform/ks/devhost/host_connection.h"
#include "platform/ks/ks_formats.h"

#include <optional>

namespace zv::devhost {

// Bytes in one bottom-up RGB24 row of that width (rows are padded to 4 bytes).
constexpr LONG Rgb24Stride(LONG width) { return ((width * 24 + 31) / 32) * 4; }

// The stream's RGB24 video range; nothing when the driver offers none.
std::optional<KS_DATARANGE_VIDEO> Rgb24VideoRange(HostConnection& connection);

// Inside the range's output sizes, on its granularity.
bool RangeAdmitsSize(const KS_VIDEO_STREAM_CONFIG_CAPS& caps, LONG width, LONG height);

// The driver's format for a size and interval within its range; nothing when it refuses or when
// its answer is not the picture asked for.
std::optional<KS_DATAFORMAT_VIDEOINFOHEADER> NegotiateRgb24Format(HostConnection& connection,
                                                                 const KS_DATARANGE_VIDEO& range, LONG width,
                                                                 LONG height, REFERENCE_TIME interval);

}  // namespace zv::devhost
