/*
 * Finds the driver's RGB24 capture range through a HostConnection and agrees a concrete format
 * inside it. Rgb24VideoRange keeps the first data range that has exactly the size of
 * KS_DATARANGE_VIDEO and carries the video, RGB24 and video-info identifiers. NegotiateRgb24Format
 * checks a size and interval against that range's caps and fills a copy of the range with them. It
 * then asks the driver to intersect the copy and accepts the answer only if it matches what was
 * asked.
 */
#include "platform/ks/devhost/video_range.h"

#include <cstring>
#include <vector>

namespace zv::devhost {

std::optional<KS_DATARANGE_VIDEO> Rgb24VideoRange(HostConnection& connection)
{
    std::vector<std::vector<unsigned char>> ranges;
    ULONG instances = 0;
    if (connection.GetDataRanges(0, &ranges, &instances) != STATUS_SUCCESS) return std::nullopt;
    for (const std::vector<unsigned char>& bytes : ranges) {
        // Ranges of any other size are skipped, since only an exact match can be copied into the
        // struct below.
        if (bytes.size() != sizeof(KS_DATARANGE_VIDEO)) continue;
        KS_DATARANGE_VIDEO range;
        std::memcpy(&range, bytes.data(), sizeof range);
        if (range.DataRange.MajorFormat == KSDATAFORMAT_TYPE_VIDEO && range.DataRange.SubFormat == MEDIASUBTYPE_RGB24 &&
            range.DataRange.Specifier == KSDATAFORMAT_SPECIFIER_VIDEOINFO)
            return range;
    }
    return std::nullopt;
}

bool RangeAdmitsSize(const KS_VIDEO_STREAM_CONFIG_CAPS& caps, LONG width, LONG height)
{
    const auto fits = [](LONG value, LONG low, LONG high, int step) {
        // Example: with min 160, max 640 and step 8, 320 passes because (320-160)%8 is 0, and 324
        // fails; a step of 0 or 1 puts no grid on the size.
        return value >= low && value <= high && (step <= 1 || (value - low) % step == 0);
    };
    return fits(width, caps.MinOutputSize.cx, caps.MaxOutputSize.cx, caps.OutputGranularityX) &&
           fits(height, caps.MinOutputSize.cy, caps.MaxOutputSize.cy, caps.OutputGranularityY);
}

std::optional<KS_DATAFORMAT_VIDEOINFOHEADER> NegotiateRgb24Format(HostConnection& connection,
                                                                 const KS_DATARANGE_VIDEO& range, LONG width,
                                                                 LONG height, REFERENCE_TIME interval)
{
    const KS_VIDEO_STREAM_CONFIG_CAPS& caps = range.ConfigCaps;
    if (!RangeAdmitsSize(caps, width, height)) return std::nullopt;
    if (interval < caps.MinFrameInterval || interval > caps.MaxFrameInterval) return std::nullopt;
    KS_DATARANGE_VIDEO wanted = range;
    BITMAPINFOHEADER& bitmap = wanted.VideoInfoHeader.bmiHeader;
    bitmap.biWidth = width;
    bitmap.biHeight = height;
    // Example: width 641 gives a stride of ((641*24+31)/32)*4 = 1924 bytes, so 480 rows need
    // 923520 bytes.
    bitmap.biSizeImage = static_cast<DWORD>(Rgb24Stride(width)) * static_cast<DWORD>(height);
    wanted.DataRange.SampleSize = bitmap.biSizeImage;
    wanted.VideoInfoHeader.AvgTimePerFrame = interval;
    std::vector<unsigned char> bytes;
    if (connection.Intersect(0, &wanted.DataRange, &bytes) != STATUS_SUCCESS ||
        bytes.size() < sizeof(KS_DATAFORMAT_VIDEOINFOHEADER))
        return std::nullopt;
    KS_DATAFORMAT_VIDEOINFOHEADER format;
    std::memcpy(&format, bytes.data(), sizeof format);
    const BITMAPINFOHEADER& agreed = format.VideoInfoHeader.bmiHeader;
    // The pictures must be the ones asked for, and fill the buffers sized for them.
    if (agreed.biWidth != width || agreed.biHeight != height || agreed.biBitCount != 24 ||
        agreed.biCompression != BI_RGB || agreed.biSizeImage != bitmap.biSizeImage)
        return std::nullopt;
    return format;
}

}  // namespace zv::devhost
