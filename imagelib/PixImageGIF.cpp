// Reading GIF files: the container (screen, colour tables, extensions, frames), frame selection and
// the overlay of frames left in place. The image data decoder is in PixImageGIFDecode.cpp.
#include "imagelib/PixImageGIF.h"

#include "imagelib/PixLittleEndian.h"
#include "imagelib/PixStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kExtensionIntroducer = 0x21;
constexpr int kImageIntroducer = 0x2C;
constexpr int kTrailer = 0x3B;
constexpr int kGraphicControlLabel = 0xF9;
constexpr int kCommentLabel = 0xFE;
constexpr int kApplicationLabel = 0xFF;
// The 6-byte signature plus the 7-byte logical screen descriptor.
constexpr DWORD kScreenBytes = 13;
// The image descriptor after its 0x2C introducer: left, top, width, height and a flags byte.
constexpr DWORD kDescriptorBytes = 9;
constexpr const char* kNoFrame = "No picture in GIF file";

bool ReadExactly(CPixStream* stream, void* buffer, std::size_t bytes)
{
    // A read of zero bytes succeeds without touching the stream.
    return bytes == 0 || stream->Read(buffer, 1, bytes) == bytes;
}

// 1 bpp for a table of at most 2 entries, 4 for up to 16, else 8.
DWORD DepthForEntries(DWORD entries)
{
    // Two entries give 1 bpp, 16 give 4, and 32 to 256 give 8.
    return entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
}

} // namespace

void CPixImageGIF::SetComment(const char* text)
{
    // strncpy copies at most size - 1 characters into the zeroed array, so the last byte always
    // stays a terminator.
    m_comment.fill('\0');
    if (text)
        std::strncpy(m_comment.data(), text, m_comment.size() - 1);
}

bool CPixImageGIF::ReadColorTable(CPixStream* stream, BYTE flags, ColorTable& table)
{
    table.count = 0;
    if (!(flags & 0x80))
        return true;
    // The low three bits give the table size: 0 gives 2 entries and 7 gives 256, read as 3-byte
    // triples.
    table.count = 2u << (flags & 7);
    return ReadExactly(stream, table.triples.data(), 3 * static_cast<std::size_t>(table.count));
}

bool CPixImageGIF::ReadDescriptor(CPixStream* stream, FrameDescriptor& frame)
{
    BYTE raw[kDescriptorBytes];
    if (!ReadExactly(stream, raw, sizeof raw))
        return false;
    frame.left = LoadLE16(raw);
    frame.top = LoadLE16(raw + 2);
    frame.width = LoadLE16(raw + 4);
    frame.height = LoadLE16(raw + 6);
    // Bit 0x80 of the flags marks a local table, 0x40 interlacing, and the low bits the table
    // size.
    frame.flags = raw[8];
    return true;
}

bool CPixImageGIF::ReadExtension(CPixStream* stream)
{
    const int label = stream->GetC();
    if (label < 0)
        return false;
    BYTE data[256];
    // A zero size read as part of the block is its terminator: nothing is left to skip.
    bool terminated = false;
    if (label == kGraphicControlLabel) {
        // A graphic control block must declare 4 bytes: the packed flags, a 2-byte delay and the
        // transparent index. Its terminator is consumed by the loop below.
        if (stream->GetC() != 4 || !ReadExactly(stream, data, 4))
            return false;
        m_controlFlags = data[0];
        m_controlDelay = LoadLE16(data + 1);
        m_controlTransparent = data[3];
        // The block describes the one frame after it: without the flag that frame has no
        // transparent colour, whatever an earlier block said.
        m_info.transparentIndex = (m_controlFlags & 1) ? m_controlTransparent : -1;
        m_info.frameDelay = m_controlDelay;
        // Bits 2-4 hold the disposal method; 1, leave in place, is what lets Decode lay the next
        // frame over this one.
        m_disposal = static_cast<BYTE>((m_controlFlags >> 2) & 7);
    } else if (label == kCommentLabel) {
        // Only the first sub-block of a comment is kept; the loop below skips any further ones.
        const int size = stream->GetC();
        if (size < 0 || !ReadExactly(stream, data, static_cast<std::size_t>(size)))
            return false;
        std::memcpy(m_comment.data(), data, static_cast<std::size_t>(size));
        m_comment[static_cast<std::size_t>(size)] = '\0';
        terminated = size == 0;
    } else if (label == kApplicationLabel) {
        // Whatever the 11-byte identifier says, bytes 1 and 2 of the first data sub-block are read
        // as the loop count when that sub-block is longer than 2 bytes.
        if (stream->GetC() != 11 || !ReadExactly(stream, data, 11))
            return false;
        const int size = stream->GetC();
        if (size < 0 || !ReadExactly(stream, data, static_cast<std::size_t>(size)))
            return false;
        if (size > 2)
            m_loopCount = LoadLE16(data + 1);
        terminated = size == 0;
    }
    // Skips the remaining sub-blocks up to the zero terminator. A failed read also ends the loop,
    // yet the extension still counts as read.
    while (!terminated) {
        const int size = stream->GetC();
        if (size <= 0 || !ReadExactly(stream, data, static_cast<std::size_t>(size)))
            break;
    }
    return true;
}

bool CPixImageGIF::NextFrame(CPixStream* stream, FrameDescriptor& frame, ColorTable& table)
{
    // Extensions are consumed on the way; any other unknown byte is passed over one at a time
    // until an image descriptor, the trailer or the end of the stream.
    for (;;) {
        const int introducer = stream->GetC();
        if (introducer < 0 || introducer == kTrailer)
            return false;
        if (introducer == kExtensionIntroducer) {
            if (!ReadExtension(stream))
                return false;
            continue;
        }
        if (introducer == kImageIntroducer)
            return ReadDescriptor(stream, frame) && ReadColorTable(stream, frame.flags, table);
    }
}

bool CPixImageGIF::IsShown(const FrameDescriptor& frame, LONG screenWidth, LONG screenHeight)
{
    // Frames of zero size, or reaching past the screen, are not shown: on a 100-wide screen, left
    // 60 with width 50 gives 110 and is excluded.
    return frame.width > 0 && frame.height > 0 && frame.left + frame.width <= screenWidth &&
        frame.top + frame.height <= screenHeight;
}

LONG CPixImageGIF::CountFrames(CPixStream* stream, LONG screenWidth, LONG screenHeight)
{
    const int32_t start = stream->Tell();
    // The blocks met while counting are read again, in order, by the decode that follows.
    const LONG transparentIndex = m_info.transparentIndex;
    const LONG delay = m_info.frameDelay;
    const BYTE disposal = m_disposal;
    LONG count = 0;
    FrameDescriptor frame;
    ColorTable table;
    while (NextFrame(stream, frame, table)) {
        if (IsShown(frame, screenWidth, screenHeight))
            ++count;
        if (!SkipImageData(stream))
            break;
    }
    m_info.transparentIndex = transparentIndex;
    m_info.frameDelay = delay;
    m_disposal = disposal;
    // If the start position cannot be found or returned to, the count is 0, and Decode then
    // rejects any requested frame.
    if (start < 0 || !stream->Seek(start, 0))
        return 0;
    return count;
}

bool CPixImageGIF::Decode(CPixStream* stream)
{
    if (!stream)
        return false;
    BYTE screen[kScreenBytes];
    // Only the first four signature bytes are compared. Bytes 6-9 hold the screen size and byte 10
    // the global table flags.
    if (!ReadExactly(stream, screen, sizeof screen) || std::memcmp(screen, "GIF8", 4) != 0)
        return false;
    const LONG screenWidth = LoadLE16(screen + 6);
    const LONG screenHeight = LoadLE16(screen + 8);
    ColorTable global;
    if (!ReadColorTable(stream, screen[10], global)) {
        SetLastErrorText("Error reading GIF file");
        return false;
    }
    // Reasons to take the file for a mosaic of palette tiles: no global table, and a first frame
    // smaller than the screen both ways. Two of them make a 24-bit picture.
    int trueColorReasons = global.count == 0 ? 1 : 0;

    m_info.frameCount = CountFrames(stream, screenWidth, screenHeight);
    // A requested frame outside the counted shown frames fails with no error text set.
    if (m_info.frame < 0 || m_info.frame >= m_info.frameCount)
        return false;
    LONG wanted = m_info.frame;

    CPixImage canvas;
    LONG firstTransparent = -1;
    LONG frameNumber = 0;
    LONG lastTile = 0;
    bool decodedAny = false;
    FrameDescriptor frame;
    ColorTable local;
    for (;;) {
        if (m_info.escape)
            return false;
        if (!NextFrame(stream, frame, local))
            break;
        if (!IsShown(frame, screenWidth, screenHeight)) {
            // Not shown and not counted; its data is passed over whole.
            if (!SkipImageData(stream))
                break;
            continue;
        }
        // The first shown frame must differ from the screen in both width and height to count.
        if (frameNumber == 0 && frame.width != screenWidth && frame.height != screenHeight)
            ++trueColorReasons;

        // A frame is laid over the picture so far only if it is not the first frame, the latest
        // control block asked to leave in place, tile mode is off, and a picture exists.
        // `previous` keeps a copy because DecodeFrame replaces this image.
        const bool overlay = frameNumber > 0 && m_disposal == 1 && trueColorReasons < 2 && IsValid();
        CPixImage previous;
        if (overlay && !previous.Copy(*this, true, false, false)) {
            SetLastErrorText(previous.GetLastErrorText());
            return false;
        }
        // The first frame's transparency is reapplied to every combined picture.
        if (frameNumber == 0)
            firstTransparent = m_info.transparentIndex;

        // A local table belongs to its frame alone; later frames go back to the global one.
        if (!DecodeFrame(stream, frame, local.count ? local : global))
            return false;
        decodedAny = true;
        if (m_info.escape)
            return false;

        if (overlay) {
            if (!OverlayOnto(previous, frame, firstTransparent)) {
                SetLastErrorText(previous.GetLastErrorText());
                return false;
            }
            // The combined picture becomes this image.
            Transfer(previous);
            m_info.transparentIndex = firstTransparent;
        }
        if (trueColorReasons >= 2) {
            // In tile mode `wanted` is -1, which no frame number matches, so every frame is
            // decoded and painted. The canvas is created once, at screen size and 24 bits.
            wanted = -1; // every tile goes onto the canvas
            if (!canvas.IsValid()) {
                canvas.CopyInfo(*this);
                if (!canvas.Create(static_cast<DWORD>(screenWidth), static_cast<DWORD>(screenHeight), 24, PIXIMAGE_GIF)) {
                    SetLastErrorText(canvas.GetLastErrorText());
                    return false;
                }
            }
            PaintOnto(canvas, frame);
            lastTile = frameNumber;
        }
        // Frames after the requested one are never read.
        if (frameNumber == wanted)
            break;
        ++frameNumber;
    }
    if (!decodedAny) {
        SetLastErrorText(kNoFrame);
        return false;
    }

    // The transparent colour is looked up in the last frame's palette before Transfer replaces it.
    // The canvas then reports the last tile as its frame, with no offsets, and index 0 marks that
    // a transparent colour exists.
    if (canvas.IsValid()) {
        const LONG lastTransparent = m_info.transparentIndex;
        const PixColor transparentColor =
            lastTransparent >= 0 ? (GetPaletteEntry(static_cast<BYTE>(lastTransparent)) & 0xFFFFFF) : 0;
        const CPixImageInfo info = m_info;
        Transfer(canvas);
        m_info.frameCount = info.frameCount;
        m_info.frame = lastTile;
        m_info.frameDelay = info.frameDelay;
        m_info.xOffset = 0;
        m_info.yOffset = 0;
        m_info.transparentIndex = lastTransparent >= 0 ? 0 : -1;
        if (lastTransparent >= 0)
            SetTransparentColor(transparentColor);
    }
    return true;
}

bool CPixImageGIF::DecodeFrame(CPixStream* stream, const FrameDescriptor& frame, const ColorTable& table)
{
    if (!Create(static_cast<DWORD>(frame.width), static_cast<DWORD>(frame.height), DepthForEntries(table.count),
                PIXIMAGE_GIF))
        return false;
    m_info.xOffset = frame.left;
    m_info.yOffset = frame.top;
    if (table.count != 0) {
        // With a transparent index the palette is widened to 256 entries, the missing ones white:
        // a 16-entry table with transparent index 200 gets entries 16-255 as white.
        if (m_info.transparentIndex >= 0 && table.count < 256) {
            // Entries the table lacks are white.
            std::array<BYTE, 3 * 256> padded;
            padded.fill(255);
            std::copy_n(table.triples.begin(), 3 * table.count, padded.begin());
            SetPaletteTriples(padded.data(), 256);
        } else {
            SetPaletteTriples(table.triples.data(), table.count);
        }
    }

    // Interlace state for the row sequence: pass 0 visits every eighth row from row 0.
    m_interlaced = (frame.flags & 0x40) != 0;
    m_nextRow = 0;
    m_rowStep = 8;
    m_pass = 0;
    m_frameHeight = frame.height;
    BeginData();
    int badCodes = 0;
    // Whatever the decoder reports, the frame keeps the rows it received.
    LzwDecode(stream, frame.width, badCodes);
    SkipSubBlocks(stream);
    if (!EndData(stream)) {
        SetLastErrorText("Error reading GIF file");
        return false;
    }
    return true;
}

template <class Visit>
void CPixImageGIF::ForEachShownPixel(const CPixImage& previous, const FrameDescriptor& frame, Visit visit) const
{
    const LONG height = GetHeight();
    for (LONG y = 0; y < height; ++y) {
        // Both pictures are bottom-up. Frame row y, counted from the top, lands on row previous
        // height - 1 - (top + y): with a height of 100 and top 10, row 0 goes to row 89. Pixels
        // outside `previous` or of the transparent index are passed over.
        const LONG targetRow = previous.GetHeight() - 1 - (frame.top + y);
        for (LONG x = 0; x < GetWidth(); ++x) {
            const LONG targetX = frame.left + x;
            const BYTE index = GetIndexAt(x, height - 1 - y);
            if (previous.IsInside(targetX, targetRow) && index != m_info.transparentIndex)
                visit(targetX, targetRow, index);
        }
    }
}

bool CPixImageGIF::MapColorsOnto(CPixImage& previous, const FrameDescriptor& frame, std::array<int, 256>& entryOf) const
{
    // A 24-bit picture takes colours directly and needs no entries.
    if (previous.GetBpp() == 24)
        return true;
    std::array<bool, 256> shown{};
    ForEachShownPixel(previous, frame, [&shown](LONG, LONG, BYTE index) { shown[index] = true; });
    const LONG reserved = previous.GetTransparentIndex();
    // Entries the previous picture's pixels use, or its transparent one; counted once a colour
    // needs an entry of its own.
    std::array<bool, 256> taken{};
    bool takenCounted = false;
    entryOf.fill(-1);
    for (int index = 0; index < 256; ++index) {
        if (!shown[static_cast<std::size_t>(index)])
            continue;
        const PixColor color = GetPaletteEntry(static_cast<BYTE>(index)) & 0xFFFFFF;
        const auto holds = [&](DWORD entry) {
            return static_cast<LONG>(entry) != reserved &&
                (previous.GetPaletteEntry(static_cast<BYTE>(entry)) & 0xFFFFFF) == color;
        };
        // The same index where the tables agree, so like tables keep their indices.
        DWORD entries = previous.GetHeader().biClrUsed;
        DWORD entry = static_cast<DWORD>(index);
        if (entry >= entries || !holds(entry))
            entry = 0;
        while (entry < entries && !holds(entry))
            ++entry;
        if (entry == entries) {
            // Entries already in use are worked out once, and only when some colour needs a new
            // entry, since this scans every pixel of the previous picture.
            if (!takenCounted) {
                for (LONG y = 0; y < previous.GetHeight(); ++y)
                    for (LONG x = 0; x < previous.GetWidth(); ++x)
                        taken[previous.GetIndexAt(x, y)] = true;
                if (reserved >= 0 && reserved < 256)
                    taken[static_cast<std::size_t>(reserved)] = true;
                takenCounted = true;
            }
            entry = 0;
            for (;;) {
                while (entry < entries && taken[entry])
                    ++entry;
                if (entry < entries)
                    break;
                // A full 256-entry palette turns the picture to 24 bits and stops mapping;
                // OverlayOnto then writes colours instead of indices.
                if (entries == 256)
                    return previous.IncreaseBpp(24);
                // Growing to 8 bits adds free entries; the search resumes from where it stopped,
                // with the new count.
                if (!previous.IncreaseBpp(8))
                    return false;
                entries = previous.GetHeader().biClrUsed;
            }
            previous.SetPaletteEntry(static_cast<BYTE>(entry), color);
        }
        // Marking the entry taken keeps two new colours from landing in the same free entry.
        taken[entry] = true;
        entryOf[static_cast<std::size_t>(index)] = static_cast<int>(entry);
    }
    return true;
}

bool CPixImageGIF::OverlayOnto(CPixImage& previous, const FrameDescriptor& frame, LONG previousTransparent) const
{
    // The frame's colours are its own table's: each gets an entry of the previous picture's palette,
    // or the picture becomes 24-bit when they do not fit.
    previous.SetTransparentIndex(previousTransparent);
    std::array<int, 256> entryOf{};
    if (!MapColorsOnto(previous, frame, entryOf))
        return false;
    // Read after the mapping, which may have turned the picture to 24 bits.
    const bool trueColor = previous.GetBpp() == 24;
    ForEachShownPixel(previous, frame, [&](LONG x, LONG row, BYTE index) {
        if (trueColor)
            previous.SetColorAt(x, row, GetPaletteEntry(index), false);
        else
            previous.SetIndexAt(x, row, static_cast<BYTE>(entryOf[index]));
    });
    return true;
}

void CPixImageGIF::PaintOnto(CPixImage& canvas, const FrameDescriptor& frame) const
{
    // Paints every pixel of the frame as a 24-bit colour at its offset, with the same bottom-up
    // row mapping as ForEachShownPixel.
    const LONG height = GetHeight();
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < GetWidth(); ++x)
            canvas.SetColorAt(frame.left + x, canvas.GetHeight() - 1 - (frame.top + y),
                              GetPaletteEntry(GetIndexAt(x, height - 1 - y)), false);
}

PixFormat PixGifFormat()
{
    PixFormat format;
    format.create = []() -> std::unique_ptr<CPixImage> {
        // With nothrow, a failed allocation gives an empty pointer instead of throwing.
        return std::unique_ptr<CPixImage>(new (std::nothrow) CPixImageGIF);
    };
    // The cast relies on the image coming from `create` above; the LONG argument is not used.
    format.decode = [](CPixImage& image, CPixStream* stream, LONG) {
        return static_cast<CPixImageGIF&>(image).Decode(stream);
    };
    format.encode = [](CPixImage& image, CPixStream* stream, LONG) {
        return static_cast<CPixImageGIF&>(image).Encode(stream);
    };
    format.multiFrame = true;
    return format;
}
