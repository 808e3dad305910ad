#include "platform/ks/camera_bridge/frame_conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zv::camerabridge {

FrameLayout LayoutOf(PixelFormat format, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t w = width, h = height, chromaWidth = (w + 1) / 2, chromaHeight = (h + 1) / 2;
    std::uint64_t strides[3] = {}, rows[3] = {};
    int planes = 1;
    switch (format) {
    case PixelFormat::YUY2:
        strides[0] = chromaWidth * 4, rows[0] = h;
        break;
    case PixelFormat::NV12:
        planes = 2;
        strides[0] = w, rows[0] = h;
        strides[1] = chromaWidth * 2, rows[1] = chromaHeight;
        break;
    case PixelFormat::I420:
        planes = 3;
        strides[0] = w, rows[0] = h;
        strides[1] = strides[2] = chromaWidth, rows[1] = rows[2] = chromaHeight;
        break;
    case PixelFormat::BGRA:
        strides[0] = w * 4, rows[0] = h;
        break;
    case PixelFormat::BGR:
        strides[0] = w * 3, rows[0] = h;
        break;
    }
    FrameLayout layout;
    std::uint64_t end = 0;
    for (int p = 0; p < planes; ++p) {
        // A picture too large to describe in 32 bits gets no layout, and ConvertFrame leaves it alone.
        if (strides[p] > std::numeric_limits<std::uint32_t>::max() ||
            end + strides[p] * rows[p] > std::numeric_limits<std::uint32_t>::max())
            return {};
        layout.offset[p] = static_cast<std::uint32_t>(end);
        layout.stride[p] = static_cast<std::uint32_t>(strides[p]);
        end += strides[p] * rows[p];
    }
    layout.planes = planes;
    layout.bytes = static_cast<std::uint32_t>(end);
    return layout;
}

namespace {

// BT.601 limited range in fixed point, in the very steps the vector code takes (16-bit lanes,
// products' high halves) so that every path gives the same bytes.
// Luma: each term is (channel << 8) * k >> 16, in 1/256 of a level.
constexpr std::uint32_t kYB = 6416, kYG = 33039, kYR = 16829;  // 65536 * coefficient / 255
constexpr std::uint32_t kYBias = (16 << 8) + 128 + 1;           // offset, rounding, and what the terms' truncation loses
// Chroma is taken from the sums of the pixels it covers, scaled to four pixels (at most 1020), so
// it is the exact mean's chroma (the mean of the pixels' chroma) rounded once. Each term is
// (sum << 5) * k >> 16, signed, in 1/64 of a level.
constexpr int kUB = 14392, kUG = -9535, kUR = -4857;   // 32768 * coefficient / 255
constexpr int kVB = -2340, kVG = -12052, kVR = 14392;  // each row sums to 0, so greys get exactly 128
constexpr int kUvBias = (128 << 6) + 32 + 1;

std::uint8_t Luma(const std::uint8_t* bgr)
{
    const auto term = [](std::uint32_t channel, std::uint32_t k) { return (channel << 8) * k >> 16; };
    return static_cast<std::uint8_t>((term(bgr[0], kYB) + term(bgr[1], kYG) + term(bgr[2], kYR) + kYBias) >> 8);
}

struct Uv {
    std::uint8_t u, v;
};

// From the sums of blue, green and red scaled to four pixels.
Uv ChromaOf(int b, int g, int r)
{
    const auto term = [](int sum, int k) { return (sum << 5) * k >> 16; };
    return {static_cast<std::uint8_t>((term(b, kUB) + term(g, kUG) + term(r, kUR) + kUvBias) >> 6),
            static_cast<std::uint8_t>((term(b, kVB) + term(g, kVG) + term(r, kVR) + kUvBias) >> 6)};
}

// Two output rows of NV12 or I420 and the chroma row between them. A lone last row is given as both
// rows, and a lone last column is read as both columns of its pair: the doubled sums are then the
// lone pixels' own, scaled to four.
struct Rows420 {
    const std::uint8_t* top;  // source rows
    const std::uint8_t* bottom;
    std::uint8_t* yTop;
    std::uint8_t* yBottom;
    std::uint8_t* u;
    std::uint8_t* v;
    bool interleaved;  // NV12: v is u + 1, the pairs two bytes apart
};

// The portable loops carry on from pixel `x`, an even one, where the vector code stopped.
void Rows420Portable(const Rows420& rows, std::uint32_t x, std::uint32_t width)
{
    const std::size_t step = rows.interleaved ? 2 : 1;
    for (; x < width; x += 2) {
        const std::uint32_t next = std::min(x + 1, width - 1);
        const std::uint8_t* a = rows.top + 3 * std::size_t{x};
        const std::uint8_t* b = rows.top + 3 * std::size_t{next};
        const std::uint8_t* c = rows.bottom + 3 * std::size_t{x};
        const std::uint8_t* d = rows.bottom + 3 * std::size_t{next};
        rows.yTop[x] = Luma(a);
        rows.yTop[next] = Luma(b);
        rows.yBottom[x] = Luma(c);
        rows.yBottom[next] = Luma(d);
        const Uv chroma = ChromaOf(a[0] + b[0] + c[0] + d[0], a[1] + b[1] + c[1] + d[1], a[2] + b[2] + c[2] + d[2]);
        rows.u[x / 2 * step] = chroma.u;
        rows.v[x / 2 * step] = chroma.v;
    }
}

// A lone last pixel fills its pair's second luma with its own.
void Yuy2RowPortable(const std::uint8_t* source, std::uint8_t* out, std::uint32_t x, std::uint32_t width)
{
    for (; x < width; x += 2) {
        const std::uint8_t* a = source + 3 * std::size_t{x};
        const std::uint8_t* b = source + 3 * std::size_t{std::min(x + 1, width - 1)};
        const Uv chroma = ChromaOf(2 * (a[0] + b[0]), 2 * (a[1] + b[1]), 2 * (a[2] + b[2]));
        std::uint8_t* pair = out + 2 * std::size_t{x};
        pair[0] = Luma(a);
        pair[1] = chroma.u;
        pair[2] = Luma(b);
        pair[3] = chroma.v;
    }
}

void BgraRowPortable(const std::uint8_t* source, std::uint8_t* out, std::uint32_t x, std::uint32_t width)
{
    for (; x < width; ++x) {
        std::memcpy(out + 4 * std::size_t{x}, source + 3 * std::size_t{x}, 3);
        out[4 * std::size_t{x} + 3] = 255;
    }
}

// Vector kernels convert the row's first pixels and return how many; the portable loops finish.
// BGR rows are copied whole.
struct Kernels {
    std::uint32_t (*rows420)(const Rows420&, std::uint32_t width);
    std::uint32_t (*yuy2)(const std::uint8_t* source, std::uint8_t* out, std::uint32_t width);
    std::uint32_t (*bgra)(const std::uint8_t* source, std::uint8_t* out, std::uint32_t width);
    void (*bgr)(const std::uint8_t* source, std::uint8_t* out, std::uint32_t width);
};

constexpr Kernels kPortable = {
    [](const Rows420&, std::uint32_t) { return 0u; },
    [](const std::uint8_t*, std::uint8_t*, std::uint32_t) { return 0u; },
    [](const std::uint8_t*, std::uint8_t*, std::uint32_t) { return 0u; },
    [](const std::uint8_t* source, std::uint8_t* out, std::uint32_t width) {
        std::memcpy(out, source, 3 * std::size_t{width});
    },
};

#if defined(__x86_64__)

// Each vector loop covers its pixels in whole steps, the last step moved back to end with the row
// (it rewrites a few pixels the one before wrote, with the same bytes) rather than leave a tail.
// Steps start at even pixels so that chroma pairs stay whole.
constexpr std::uint32_t StepAt(std::uint32_t x, std::uint32_t step, std::uint32_t end)
{
    return std::min(x, end - step);
}

using Mask = std::array<std::uint8_t, 16>;

// Byte shuffle that gathers one channel (0 blue, 1 green, 2 red) of 16 packed BGR pixels from their
// 16-byte part `part` into the pixels' places, clearing the others, so the three parts' shuffles
// are ORed into the channel.
constexpr Mask SplitMask(int channel, int part)
{
    Mask mask{};
    for (int pixel = 0; pixel < 16; ++pixel) {
        const int at = 3 * pixel + channel - 16 * part;
        mask[static_cast<std::size_t>(pixel)] = at >= 0 && at < 16 ? static_cast<std::uint8_t>(at) : 0x80;
    }
    return mask;
}

constexpr Mask kSplit[3][3] = {
    {SplitMask(0, 0), SplitMask(0, 1), SplitMask(0, 2)},
    {SplitMask(1, 0), SplitMask(1, 1), SplitMask(1, 2)},
    {SplitMask(2, 0), SplitMask(2, 1), SplitMask(2, 2)},
};
// U0..U7 V0..V7 into U0 V0 U1 V1 ...
constexpr Mask kInterleave = {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
// Four BGR pixels to BGRA (alpha ORed in after): from the first 12 of 16 bytes, or from the last 12.
constexpr Mask kBgraFirst = {0, 1, 2, 0x80, 3, 4, 5, 0x80, 6, 7, 8, 0x80, 9, 10, 11, 0x80};
constexpr Mask kBgraLast = {4, 5, 6, 0x80, 7, 8, 9, 0x80, 10, 11, 12, 0x80, 13, 14, 15, 0x80};

// A 16-bit constant in every lane; the luma factors above 32767 are meant unsigned.
inline __m128i Splat(int k)
{
    return _mm_set1_epi16(static_cast<short>(k));
}

inline __m128i Load(const Mask& mask)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data()));
}

inline __m128i Load(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Frames are written around the caches, which could not keep them anyway and would first read in
// every line written. Rows aligned to 8 bytes only (I420's chroma rows, unless the width is a
// multiple of 32) are streamed 8 bytes at a time: a line written partly the usual way is read in
// after all. Only rows of odd sizes go the usual way.
inline void StoreLow(std::uint8_t* p, __m128i bytes)
{
    if (reinterpret_cast<std::uintptr_t>(p) % 8 == 0)
        _mm_stream_si64(reinterpret_cast<long long*>(p), _mm_cvtsi128_si64(bytes));
    else
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
}

inline void Store(std::uint8_t* p, __m128i bytes)
{
    if (reinterpret_cast<std::uintptr_t>(p) % 16 == 0) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), bytes);
    } else if (reinterpret_cast<std::uintptr_t>(p) % 8 == 0) {
        StoreLow(p, bytes);
        StoreLow(p + 8, _mm_unpackhi_epi64(bytes, bytes));
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
    }
}

// A row of BGR as it is, its whole aligned 16-byte blocks streamed.
void CopyRow(const std::uint8_t* source, std::uint8_t* out, std::uint32_t width)
{
    const std::size_t bytes = 3 * std::size_t{width};
    const std::size_t head = std::min(bytes, (16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16);
    std::memcpy(out, source, head);
    std::size_t at = head;
    for (; at + 16 <= bytes; at += 16) Store(out + at, Load(source + at));
    std::memcpy(out + at, source + at, bytes - at);
}

// --- SSSE3: 16 pixels a step -------------------------------------------------------------------

struct Channels {
    __m128i b, g, r;  // a byte each of 16 pixels
};

__attribute__((target("ssse3"))) inline __m128i Gather(const __m128i* parts, int channel)
{
    const __m128i first = _mm_shuffle_epi8(parts[0], Load(kSplit[channel][0]));
    const __m128i second = _mm_shuffle_epi8(parts[1], Load(kSplit[channel][1]));
    const __m128i third = _mm_shuffle_epi8(parts[2], Load(kSplit[channel][2]));
    return _mm_or_si128(_mm_or_si128(first, second), third);
}

// Reads exactly 16 pixels' 48 bytes.
__attribute__((target("ssse3"))) inline Channels Split16(const std::uint8_t* bgr)
{
    const __m128i parts[3] = {Load(bgr), Load(bgr + 16), Load(bgr + 32)};
    return {Gather(parts, 0), Gather(parts, 1), Gather(parts, 2)};
}

// Eight pixels' channels in the high bytes of 16-bit lanes.
inline __m128i Luma8(__m128i b, __m128i g, __m128i r)
{
    const __m128i blueGreen = _mm_add_epi16(_mm_mulhi_epu16(b, Splat(kYB)), _mm_mulhi_epu16(g, Splat(kYG)));
    const __m128i red = _mm_add_epi16(_mm_mulhi_epu16(r, Splat(kYR)), Splat(kYBias));
    return _mm_srli_epi16(_mm_add_epi16(blueGreen, red), 8);
}

inline __m128i Luma(const Channels& c)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = Luma8(_mm_unpacklo_epi8(zero, c.b), _mm_unpacklo_epi8(zero, c.g), _mm_unpacklo_epi8(zero, c.r));
    const __m128i high = Luma8(_mm_unpackhi_epi8(zero, c.b), _mm_unpackhi_epi8(zero, c.g), _mm_unpackhi_epi8(zero, c.r));
    return _mm_packus_epi16(low, high);
}

inline __m128i ChromaTerm(__m128i b, __m128i g, __m128i r, int kb, int kg, int kr)
{
    const __m128i blueGreen = _mm_add_epi16(_mm_mulhi_epi16(b, Splat(kb)), _mm_mulhi_epi16(g, Splat(kg)));
    const __m128i red = _mm_add_epi16(_mm_mulhi_epi16(r, Splat(kr)), Splat(kUvBias));
    return _mm_srai_epi16(_mm_add_epi16(blueGreen, red), 6);
}

// U0..U7 V0..V7 from eight sums of each channel, scaled to four pixels and shifted left by 5.
inline __m128i ChromaBytes(__m128i b, __m128i g, __m128i r)
{
    return _mm_packus_epi16(ChromaTerm(b, g, r, kUB, kUG, kUR), ChromaTerm(b, g, r, kVB, kVG, kVR));
}

// The sums of neighbouring pixels' bytes, in 16-bit lanes.
__attribute__((target("ssse3"))) inline __m128i PairSums(__m128i bytes)
{
    return _mm_maddubs_epi16(bytes, _mm_set1_epi8(1));
}

// The chroma of the 2 x 2 blocks of two rows.
__attribute__((target("ssse3"))) inline __m128i BlockChroma(const Channels& top, const Channels& bottom)
{
    return ChromaBytes(_mm_slli_epi16(_mm_add_epi16(PairSums(top.b), PairSums(bottom.b)), 5),
                       _mm_slli_epi16(_mm_add_epi16(PairSums(top.g), PairSums(bottom.g)), 5),
                       _mm_slli_epi16(_mm_add_epi16(PairSums(top.r), PairSums(bottom.r)), 5));
}

// The chroma of a row's pairs: their sums doubled are scaled to four pixels.
__attribute__((target("ssse3"))) inline __m128i PairChroma(const Channels& row)
{
    return ChromaBytes(_mm_slli_epi16(PairSums(row.b), 6), _mm_slli_epi16(PairSums(row.g), 6),
                       _mm_slli_epi16(PairSums(row.r), 6));
}

__attribute__((target("ssse3"))) std::uint32_t Rows420Ssse3(const Rows420& rows, std::uint32_t width)
{
    const std::uint32_t end = width & ~1u;
    if (end < 16) return 0;
    for (std::uint32_t x = 0; x < end; x += 16) {
        const std::uint32_t at = StepAt(x, 16, end);
        const Channels top = Split16(rows.top + 3 * std::size_t{at});
        const Channels bottom = Split16(rows.bottom + 3 * std::size_t{at});
        Store(rows.yTop + at, Luma(top));
        Store(rows.yBottom + at, Luma(bottom));
        const __m128i uv = BlockChroma(top, bottom);
        if (rows.interleaved) {
            Store(rows.u + at, _mm_shuffle_epi8(uv, Load(kInterleave)));
        } else {
            StoreLow(rows.u + at / 2, uv);
            StoreLow(rows.v + at / 2, _mm_srli_si128(uv, 8));
        }
    }
    return end;
}

__attribute__((target("ssse3"))) std::uint32_t Yuy2Ssse3(const std::uint8_t* source, std::uint8_t* out, std::uint32_t width)
{
    const std::uint32_t end = width & ~1u;
    if (end < 16) return 0;
    for (std::uint32_t x = 0; x < end; x += 16) {
        const std::uint32_t at = StepAt(x, 16, end);
        const Channels pixels = Split16(source + 3 * std::size_t{at});
        const __m128i luma = Luma(pixels);
        const __m128i pairs = _mm_shuffle_epi8(PairChroma(pixels), Load(kInterleave));
        Store(out + 2 * std::size_t{at}, _mm_unpacklo_epi8(luma, pairs));
        Store(out + 2 * std::size_t{at} + 16, _mm_unpackhi_epi8(luma, pairs));
    }
    return end;
}

__attribute__((target("ssse3"))) std::uint32_t BgraSsse3(const std::uint8_t* source, std::uint8_t* out, std::uint32_t width)
{
    if (width < 16) return 0;
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i first = Load(kBgraFirst);
    for (std::uint32_t x = 0; x < width; x += 16) {
        const std::uint32_t at = StepAt(x, 16, width);
        const std::uint8_t* from = source + 3 * std::size_t{at};
        std::uint8_t* to = out + 4 * std::size_t{at};
        const __m128i a = Load(from), b = Load(from + 16), c = Load(from + 32);
        Store(to, _mm_or_si128(_mm_shuffle_epi8(a, first), alpha));
        Store(to + 16, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), first), alpha));
        Store(to + 32, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), first), alpha));
        Store(to + 48, _mm_or_si128(_mm_shuffle_epi8(c, Load(kBgraLast)), alpha));
    }
    return width;
}

constexpr Kernels kSsse3 = {Rows420Ssse3, Yuy2Ssse3, BgraSsse3, CopyRow};

// --- AVX2: 32 pixels a step, the low lane taking the first 16, the high lane the next 16 -------

struct WideChannels {
    __m256i b, g, r;
};

__attribute__((target("avx2"))) inline __m256i LoadLanes(const std::uint8_t* low, const std::uint8_t* high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load(low)), Load(high), 1);
}

__attribute__((target("avx2"))) inline __m256i WideSplat(int k)
{
    return _mm256_set1_epi16(static_cast<short>(k));
}

__attribute__((target("avx2"))) inline __m256i Broadcast(const Mask& mask)
{
    return _mm256_broadcastsi128_si256(Load(mask));
}

__attribute__((target("avx2"))) inline void Store(std::uint8_t* p, __m256i bytes)
{
    if (reinterpret_cast<std::uintptr_t>(p) % 32 == 0) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), bytes);
    } else {
        Store(p, _mm256_castsi256_si128(bytes));
        Store(p + 16, _mm256_extracti128_si256(bytes, 1));
    }
}

__attribute__((target("avx2"))) inline __m256i Gather(const __m256i* parts, int channel)
{
    const __m256i first = _mm256_shuffle_epi8(parts[0], Broadcast(kSplit[channel][0]));
    const __m256i second = _mm256_shuffle_epi8(parts[1], Broadcast(kSplit[channel][1]));
    const __m256i third = _mm256_shuffle_epi8(parts[2], Broadcast(kSplit[channel][2]));
    return _mm256_or_si256(_mm256_or_si256(first, second), third);
}

// Reads exactly 32 pixels' 96 bytes.
__attribute__((target("avx2"))) inline WideChannels Split32(const std::uint8_t* bgr)
{
    const __m256i parts[3] = {LoadLanes(bgr, bgr + 48), LoadLanes(bgr + 16, bgr + 64), LoadLanes(bgr + 32, bgr + 80)};
    return {Gather(parts, 0), Gather(parts, 1), Gather(parts, 2)};
}

__attribute__((target("avx2"))) inline __m256i Luma16(__m256i b, __m256i g, __m256i r)
{
    const __m256i blueGreen = _mm256_add_epi16(_mm256_mulhi_epu16(b, WideSplat(kYB)), _mm256_mulhi_epu16(g, WideSplat(kYG)));
    const __m256i red = _mm256_add_epi16(_mm256_mulhi_epu16(r, WideSplat(kYR)), WideSplat(kYBias));
    return _mm256_srli_epi16(_mm256_add_epi16(blueGreen, red), 8);
}

// Unpacking and packing both stay within lanes, so the bytes come out in the pixels' order.
__attribute__((target("avx2"))) inline __m256i Luma(const WideChannels& c)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low =
        Luma16(_mm256_unpacklo_epi8(zero, c.b), _mm256_unpacklo_epi8(zero, c.g), _mm256_unpacklo_epi8(zero, c.r));
    const __m256i high =
        Luma16(_mm256_unpackhi_epi8(zero, c.b), _mm256_unpackhi_epi8(zero, c.g), _mm256_unpackhi_epi8(zero, c.r));
    return _mm256_packus_epi16(low, high);
}

__attribute__((target("avx2"))) inline __m256i ChromaTerm(__m256i b, __m256i g, __m256i r, int kb, int kg, int kr)
{
    const __m256i blueGreen = _mm256_add_epi16(_mm256_mulhi_epi16(b, WideSplat(kb)), _mm256_mulhi_epi16(g, WideSplat(kg)));
    const __m256i red = _mm256_add_epi16(_mm256_mulhi_epi16(r, WideSplat(kr)), WideSplat(kUvBias));
    return _mm256_srai_epi16(_mm256_add_epi16(blueGreen, red), 6);
}

// Each lane: U0..U7 V0..V7 of its 16 pixels.
__attribute__((target("avx2"))) inline __m256i ChromaBytes(__m256i b, __m256i g, __m256i r)
{
    return _mm256_packus_epi16(ChromaTerm(b, g, r, kUB, kUG, kUR), ChromaTerm(b, g, r, kVB, kVG, kVR));
}

__attribute__((target("avx2"))) inline __m256i PairSums(__m256i bytes)
{
    return _mm256_maddubs_epi16(bytes, _mm256_set1_epi8(1));
}

__attribute__((target("avx2"))) inline __m256i BlockChroma(const WideChannels& top, const WideChannels& bottom)
{
    return ChromaBytes(_mm256_slli_epi16(_mm256_add_epi16(PairSums(top.b), PairSums(bottom.b)), 5),
                       _mm256_slli_epi16(_mm256_add_epi16(PairSums(top.g), PairSums(bottom.g)), 5),
                       _mm256_slli_epi16(_mm256_add_epi16(PairSums(top.r), PairSums(bottom.r)), 5));
}

__attribute__((target("avx2"))) inline __m256i PairChroma(const WideChannels& row)
{
    return ChromaBytes(_mm256_slli_epi16(PairSums(row.b), 6), _mm256_slli_epi16(PairSums(row.g), 6),
                       _mm256_slli_epi16(PairSums(row.r), 6));
}

__attribute__((target("avx2"))) std::uint32_t Rows420Avx2(const Rows420& rows, std::uint32_t width)
{
    const std::uint32_t end = width & ~1u;
    if (end < 32) return 0;
    for (std::uint32_t x = 0; x < end; x += 32) {
        const std::uint32_t at = StepAt(x, 32, end);
        const WideChannels top = Split32(rows.top + 3 * std::size_t{at});
        const WideChannels bottom = Split32(rows.bottom + 3 * std::size_t{at});
        Store(rows.yTop + at, Luma(top));
        Store(rows.yBottom + at, Luma(bottom));
        const __m256i uv = BlockChroma(top, bottom);
        if (rows.interleaved) {
            Store(rows.u + at, _mm256_shuffle_epi8(uv, Broadcast(kInterleave)));
        } else {
            // The lanes' U halves together, then their V halves.
            const __m256i planar = _mm256_permute4x64_epi64(uv, _MM_SHUFFLE(3, 1, 2, 0));
            Store(rows.u + at / 2, _mm256_castsi256_si128(planar));
            Store(rows.v + at / 2, _mm256_extracti128_si256(planar, 1));
        }
    }
    return end;
}

__attribute__((target("avx2"))) std::uint32_t Yuy2Avx2(const std::uint8_t* source, std::uint8_t* out, std::uint32_t width)
{
    const std::uint32_t end = width & ~1u;
    if (end < 32) return 0;
    for (std::uint32_t x = 0; x < end; x += 32) {
        const std::uint32_t at = StepAt(x, 32, end);
        const WideChannels pixels = Split32(source + 3 * std::size_t{at});
        const __m256i luma = Luma(pixels);
        const __m256i pairs = _mm256_shuffle_epi8(PairChroma(pixels), Broadcast(kInterleave));
        // Within lanes: low = pixels 0-7 | 16-23, high = 8-15 | 24-31.
        const __m256i low = _mm256_unpacklo_epi8(luma, pairs);
        const __m256i high = _mm256_unpackhi_epi8(luma, pairs);
        std::uint8_t* to = out + 2 * std::size_t{at};
        Store(to, _mm256_permute2x128_si256(low, high, 0x20));
        Store(to + 32, _mm256_permute2x128_si256(low, high, 0x31));
    }
    return end;
}

// BGRA and BGR are bound by memory already with SSSE3.
constexpr Kernels kAvx2 = {Rows420Avx2, Yuy2Avx2, BgraSsse3, CopyRow};

const Kernels& KernelsFor(ConversionPath path)
{
    // Asked on first use, which may come before libgcc's own constructor has looked.
    static const bool ssse3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3") != 0);
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    if (path == ConversionPath::Portable || !ssse3) return kPortable;
    return path == ConversionPath::Fastest && avx2 ? kAvx2 : kSsse3;
}

#else

const Kernels& KernelsFor(ConversionPath)
{
    return kPortable;
}

#endif

// The prefetcher loses track of the source when two rows are read at once: rows a little ahead
// are asked for as the conversion goes.
void Prefetch(const std::uint8_t* from, std::size_t bytes)
{
    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(from + at);
}

}  // namespace

void ConvertFrame(PixelFormat format, const std::uint8_t* source, std::size_t sourceStride, std::uint32_t width,
                  std::uint32_t height, std::uint8_t* destination, const FrameLayout& layout, ConversionPath path)
{
    if (width == 0 || height == 0 || layout.planes == 0) return;
    const Kernels& kernels = KernelsFor(path);
    // Row y counted from the picture's top, which is the last row in memory. The rows are converted
    // from the picture's bottom up: the source is then read forwards, which the prefetcher follows
    // (backwards, row by row, it does not), while the streamed stores go out in any order.
    const auto sourceRow = [&](std::uint32_t y) { return source + (height - 1 - y) * sourceStride; };
    const auto planeRow = [&](int plane, std::uint32_t y) {
        return destination + layout.offset[plane] + std::size_t{y} * layout.stride[plane];
    };
    switch (format) {
    case PixelFormat::YUY2:
        for (std::uint32_t y = height; y-- > 0;) {
            const std::uint32_t done = kernels.yuy2(sourceRow(y), planeRow(0, y), width);
            Yuy2RowPortable(sourceRow(y), planeRow(0, y), done, width);
        }
        break;
    case PixelFormat::NV12:
    case PixelFormat::I420:
        for (std::uint32_t pair = (height + 1) / 2; pair-- > 0;) {
            const std::uint32_t y = 2 * pair, below = std::min(y + 1, height - 1);
            if (y >= 4) Prefetch(sourceRow(y - 3), sourceStride + 3 * std::size_t{width});  // the pair after next
            const bool nv12 = format == PixelFormat::NV12;
            std::uint8_t* u = planeRow(1, pair);
            const Rows420 rows = {sourceRow(y), sourceRow(below), planeRow(0, y),
                                  planeRow(0, below), u, nv12 ? u + 1 : planeRow(2, pair), nv12};
            Rows420Portable(rows, kernels.rows420(rows, width), width);
        }
        break;
    case PixelFormat::BGRA:
        for (std::uint32_t y = height; y-- > 0;) {
            const std::uint32_t done = kernels.bgra(sourceRow(y), planeRow(0, y), width);
            BgraRowPortable(sourceRow(y), planeRow(0, y), done, width);
        }
        break;
    case PixelFormat::BGR:
        for (std::uint32_t y = height; y-- > 0;) kernels.bgr(sourceRow(y), planeRow(0, y), width);
        break;
    }
#if defined(__x86_64__)
    // Streamed stores are weakly ordered: whoever is told of the frame after this sees all of it.
    _mm_sfence();
#endif
}

}  // namespace zv::camerabridge
