// Netpbm files: P1-P6 read (samples up to 16 bits, big-endian), grey written as P5 and colour as P6.
// A bitmap's 1 is black, so its samples are inverted into a grey picture where 1 is white.
#include "imagelib/jas/JasCodecs.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace jas::detail {
namespace {

    // The raw kinds P4 to P6 hold binary samples, while P1 to P3 spell them as ASCII text. This
    // holds only for a kind already checked to lie in '1' to '6'.
    bool Binary(char kind)
    {
        return kind >= '4';
    }

    // Components carry a precision, not a maxval: a maxval short of a precision's full range (100,
    // as `pamdepth 100` writes) is stretched over 8 bits, or 16 above 255, rounding as Netpbm does.
    std::uint64_t FullRangeFor(std::uint64_t maxval)
    {
        // The test is true only when maxval is 2^n-1: 255 gives 256&255 = 0 and is kept, and so is
        // 1 for bitmaps. For 100 it gives 101&100 = 100, so 100 becomes 255, and 1000 becomes
        // 65535.
        if (((maxval + 1) & maxval) == 0)
            return maxval;
        return maxval > 255 ? 65535 : 255;
    }

} // namespace

// The caller owns the returned picture. Every malformed, oversized or truncated input gives
// nullptr and frees whatever was built.
Image* DecodePnm(const Bytes& file)
{
    if (file.size() < 2 || file[0] != 'P' || file[1] < '1' || file[1] > '6')
        return nullptr;
    const char kind = static_cast<char>(file[1]);
    // Bitmaps carry no maxval in the header, so maxval keeps its value of 1.
    const bool bitmap = kind == '1' || kind == '4';
    const int channels = kind == '3' || kind == '6' ? 3 : 1;
    HeaderReader header(file, 2);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t maxval = 1;
    // Bounding width*height*channels by kMaxSamples caps the total sample count, so a P3 or P6
    // picture may have only a third as many pixels as a grey one.
    if (!header.Number(width, kMaxSamples) || !header.Number(height, kMaxSamples) || width == 0 || height == 0
        || width * height > kMaxSamples / static_cast<std::uint64_t>(channels))
        return nullptr;
    // A maxval of zero is refused, since it is the divisor when samples are stretched below.
    if (!bitmap && (!header.Number(maxval, 65535) || maxval == 0))
        return nullptr;
    char separator = 0;
    // Raw data follows exactly one whitespace byte. Reading a single character, rather than
    // skipping all space, keeps a first data byte that happens to look like whitespace.
    if (Binary(kind) && (!header.Char(separator) || !std::isspace(static_cast<unsigned char>(separator))))
        return nullptr;

    // The samples must be there before any memory is taken for them: at least one byte for each
    // plain sample, their exact size for raw ones.
    const std::size_t bytesPerSample = maxval > 255 ? 2 : 1;
    // P4 rows are padded to whole bytes: a width of 10 takes 2 bytes per row.
    const std::size_t bitmapRow = (width + 7) / 8;
    const std::uint64_t samples = width * height * static_cast<std::uint64_t>(channels);
    // For example, a P6 of 4x3 with maxval 1000 needs 36 samples * 2 = 72 bytes.
    const std::uint64_t needed = kind == '4' ? bitmapRow * height : Binary(kind) ? samples * bytesPerSample : samples;
    if (file.size() - header.Position() < needed)
        return nullptr;

    const std::uint64_t fullRange = FullRangeFor(maxval);
    ComponentParams params[3];
    for (ComponentParams& p : params) {
        p.width = static_cast<int>(width);
        p.height = static_cast<int>(height);
        p.prec = PrecisionFor(fullRange);
    }
    // The unique_ptr frees the picture on each early return below. Only release() at the end hands
    // it over.
    std::unique_ptr<Image> image(ImageCreate(channels, params, channels == 3 ? ColourSpace::Srgb : ColourSpace::Sgray));
    if (!image)
        return nullptr;
    for (int c = 0; c < channels; ++c)
        ImageSetCmptType(image.get(), c, channels == 3 ? kTypeRed + c : kTypeGrey);

    // This is the cursor for P5 and P6 samples. Plain kinds advance the header reader itself, and
    // P4 addresses bytes directly.
    std::size_t at = header.Position();
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                std::uint64_t value = 0;
                if (kind == '4') {
                    // P4 is indexed per row, so the padding bits at the end of each row are
                    // skipped. The header reader does not move during raw reads, so Position()
                    // stays at the start of the data.
                    const std::size_t byte = header.Position() + y * bitmapRow + x / 8;
                    if (byte >= file.size())
                        return nullptr;
                    // The most significant bit comes first: x = 0 reads bit 7.
                    value = (file[byte] >> (7 - x % 8)) & 1;
                } else if (Binary(kind)) {
                    if (at + bytesPerSample > file.size())
                        return nullptr;
                    // Two-byte samples are big-endian, high byte first.
                    value = bytesPerSample == 2 ? (file[at] << 8 | file[at + 1]) : file[at];
                    at += bytesPerSample;
                } else if (kind == '1') {
                    char digit = 0;
                    // Each plain bitmap sample is a single digit, so "0101" with no spaces still
                    // yields four samples.
                    if (!header.SkipSpace(true) || !header.Char(digit) || (digit != '0' && digit != '1'))
                        return nullptr;
                    value = static_cast<std::uint64_t>(digit - '0');
                } else if (!header.Number(value, 65535)) {
                    return nullptr;
                }
                if (bitmap)
                    value = 1 - value;
                // Samples above maxval are clamped before scaling, so the result never exceeds
                // fullRange.
                value = std::min(value, maxval);
                if (fullRange != maxval)
                    value = (value * fullRange + maxval / 2) / maxval;
                image->cmpts[static_cast<std::size_t>(c)].samples[y * width + x] = static_cast<std::int32_t>(value);
            }
    return image.release();
}

// Only one or three components are written. All must share width, height and precision, be
// unsigned and have at most 16 bits, or nothing is written and false is returned.
bool EncodePnm(const Image& image, Bytes& file)
{
    const std::size_t channels = image.cmpts.size();
    if (channels != 1 && channels != 3)
        return false;
    const ComponentParams& first = image.cmpts[0].params;
    for (const Component& c : image.cmpts)
        if (c.params.width != first.width || c.params.height != first.height || c.params.prec != first.prec
            || c.params.sgnd || c.params.prec > 16)
            return false;
    // Precision 8 gives 255 and one byte per sample. Precision 12 gives 4095, which takes two
    // bytes.
    const std::uint32_t maxval = (1u << first.prec) - 1;
    const std::string header = std::string(channels == 3 ? "P6" : "P5") + "\n" + std::to_string(first.width) + " "
        + std::to_string(first.height) + "\n" + std::to_string(maxval) + "\n";
    // assign() drops whatever the buffer held before.
    file.assign(header.begin(), header.end());
    const std::size_t samples = static_cast<std::size_t>(first.width) * static_cast<std::size_t>(first.height);
    // Components are interleaved per pixel, so a P6 writes R, G, B for each pixel in turn.
    for (std::size_t i = 0; i < samples; ++i)
        for (const Component& c : image.cmpts) {
            const auto value = static_cast<std::uint32_t>(
                std::clamp<std::int32_t>(c.samples[i], 0, static_cast<std::int32_t>(maxval)));
            if (maxval > 255)
                file.push_back(static_cast<std::uint8_t>(value >> 8));
            file.push_back(static_cast<std::uint8_t>(value));
        }
    return true;
}

} // namespace jas::detail
