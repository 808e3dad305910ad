/*
 * Defines the state the frame road shares with other threads and runs each live frame through it.
 * OnVideoFrame first settles the frame's size from the graph's record or from the sample length,
 * then paints the overlay, deinterlaces and zooms in place. It stops there unless the source kind
 * is a device or a video file; otherwise colour levels, snapshot, virtual-camera output, peer
 * picture and preview hand-off follow in that order on the same buffer, so each later stage sees
 * what the earlier ones made. The peer and preview stages test their event or lock without waiting
 * and skip the frame when it is busy.
 */
#include "capture/FrameCallback.h"

#include "capture/ColourStage.h"
#include "capture/Deinterlace.h"
#include "capture/HeldPicture.h"
#include "capture/StretchNearest.h"
#include "capture/TextOverlay.h"
#include "capture/VirtualCameraChannel.h"
#include "capture/ZoomSource.h"
#include "platform/user/messages.h"
#include "platform/win32/events.h"
#include "platform/win32/waits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

std::atomic<std::int32_t> g_nSourceKind{1};
std::atomic<BYTE> g_bSnapshotRequest{0};
std::atomic<HANDLE> g_hFrameReadyEvent{nullptr};
std::atomic<HWND> g_hWndMain{nullptr};
std::atomic<ColourLevelTable*> g_pColourLevels{nullptr};
std::atomic<IZoomSource*> g_pZoomSource{nullptr};
CPixImage g_FrameImage;
CPixImage g_ZoomImage;
SnapshotCopy g_Snapshot;
BYTE g_PreviewFrame[kPreviewFrameBytes];
FrameSize g_PreviewFrameSize{0, 0};
std::mutex g_PreviewFrameLock;

namespace {

void PostToMain(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    if (const HWND window = g_hWndMain.load()) PostMessageA(window, message, wParam, lParam);
}

bool OverlayEnabled()
{
    EnterCriticalSection(&g_TextOverlay.lock);
    const bool enabled = g_TextOverlay.enabled != 0;
    LeaveCriticalSection(&g_TextOverlay.lock);
    return enabled;
}

// The zoom image replaces the frame only when it has exactly the frame's size.
void ApplyZoom(BYTE* bits, const FrameSize& size)
{
    IZoomSource* zoom = g_pZoomSource.load();
    // With no zoom source, or a zoom fraction of exactly 0, the frame stays as it is and
    // g_FrameImage is not rebuilt.
    if (zoom == nullptr || zoom->ZoomFraction() == 0.0) return;
    // The frame is loaded into g_FrameImage, the zoom's source, before ComputeZoomCrop builds
    // g_ZoomImage. When the result is not a 24-bit image of the frame's size, PixelsOfSize gives
    // null and the frame stays unzoomed.
    if (!g_FrameImage.CreateFromArray(bits, static_cast<DWORD>(size.width), static_cast<DWORD>(size.height), 24,
                                      static_cast<DWORD>(FrameStride(size.width)), false))
        return;
    zoom->ComputeZoomCrop();
    if (const BYTE* zoomed = PixelsOfSize(g_ZoomImage, size)) std::memcpy(bits, zoomed, FrameBytes(size));
}

void ApplyColourLevels(BYTE* bits, const FrameSize& size, std::int32_t kind)
{
    ColourLevels levels;
    if (ColourLevelTable* table = g_pColourLevels.load()) levels = LevelsOfKind(*table, kind);
    if (kind == SourceVideoFile) PostToMain(VideoPositionMessage);
    const ColourStage stage(levels, kind);
    stage.Apply(bits, size);
}

void TakeSnapshot(const BYTE* bits, std::uint64_t n, const FrameSize& size)
{
    // exchange reads and clears the request in one step, so a request is answered by exactly one
    // frame.
    if (g_bSnapshotRequest.exchange(0) == 0) return;
    {
        std::lock_guard lock(g_Snapshot.lock);
        // The old copy is freed before the new one is allocated; when allocation fails, bits stays
        // null and no SnapshotMessage is posted.
        g_Snapshot.bits.reset();
        g_Snapshot.bits.reset(new (std::nothrow) BYTE[n]);
        if (!g_Snapshot.bits) return;
        g_Snapshot.length = n;
        g_Snapshot.width = size.width;
        g_Snapshot.height = size.height;
        if (n != 0) std::memcpy(g_Snapshot.bits.get(), bits, n);
    }
    PostToMain(SnapshotMessage);
}

// Fills the peer picture only while the sender is idle (its event not set), then wakes it.
void FeedPeer(const BYTE* bits, const FrameSize& size)
{
    const HANDLE ready = g_hFrameReadyEvent.load();
    // A zero-timeout wait only tests the event. When the event is set, or the wait fails, the
    // sender still owns g_PeerImage and this frame is not given to it.
    if (ready == nullptr || WaitForSingleObject(ready, 0) != WAIT_TIMEOUT) return;
    if (bits != nullptr) {
        const FrameSize& peer = g_FormatSizes[kPeerFormat];
        StretchNearest(bits, size, PixelsOfSize(g_PeerImage, peer), peer);
    }
    // With null bits the event is still set, but the peer picture is not refreshed.
    SetEvent(ready);
}

void HandToPreview(const BYTE* bits, std::uint64_t n, const FrameSize& size)
{
    std::unique_lock lock(g_PreviewFrameLock, std::try_to_lock);
    if (!lock) return; // the window is reading the previous frame; it gets the next one
    const FrameSize shown = PreviewSizeFor(size);
    if (shown.width == size.width && shown.height == size.height) {
        if (n != 0) std::memcpy(g_PreviewFrame, bits, n);
    } else {
        StretchNearest(bits, size, g_PreviewFrame, shown);
    }
    // The size is written before the lock is released, so the window never reads a size that does
    // not match the buffer.
    g_PreviewFrameSize = shown;
    lock.unlock();
    // The message carries only addresses, so the window must take g_PreviewFrameLock before
    // reading through them.
    PostToMain(FrameReadyMessage, reinterpret_cast<WPARAM>(g_PreviewFrame),
               reinterpret_cast<LPARAM>(&g_PreviewFrameSize));
}

} // namespace

void SizeFromLength(std::int32_t length, FrameSize& size)
{
    // Only formats 0 to 7 are tried, and the first whose byte count equals the length wins. The
    // 64-bit comparison keeps a negative length from matching any count.
    for (int index = 0; index < 8; ++index) {
        if (static_cast<std::int64_t>(g_nFormatBytes[static_cast<std::size_t>(index)]) == length) {
            size = g_FormatSizes[static_cast<std::size_t>(index)];
            return;
        }
    }
}

FrameSize PreviewSizeFor(const FrameSize& size)
{
    // Example: 1920 x 1080 needs 5760 x 1080 = 6220800 bytes, which is too many. The scale is
    // sqrt(5760000 / 6220800) ≈ 0.962, giving 1039 rows and 1847 columns (5544 bytes per row,
    // 5760216 in all), still too many. One row less gives 1845 x 1038 = 5746368 bytes, which is
    // returned.
    if (FrameBytes(size) <= kPreviewFrameBytes) return size;
    // Area grows with the square of the linear scale. Rounding and row padding can leave the
    // estimate slightly too large, hence the loop.
    const double scale = std::sqrt(static_cast<double>(kPreviewFrameBytes) / static_cast<double>(FrameBytes(size)));
    // From the estimate down, row by row, the width following the height's proportion.
    for (std::int32_t height = std::max(1, static_cast<std::int32_t>(size.height * scale));; --height) {
        FrameSize fit{std::max<std::int32_t>(1, static_cast<std::int32_t>(std::int64_t{size.width} * height / size.height)), height};
        // A very wide frame can overflow the buffer even at one row. Capping at (5760000 - 3) / 3
        // = 1919999 pixels gives a padded row of exactly 5760000 bytes, so the loop always ends by
        // height 1.
        if (height == 1) fit.width = std::min<std::int32_t>(fit.width, (kPreviewFrameBytes - 3) / 3);
        if (FrameBytes(fit) <= kPreviewFrameBytes) return fit;
    }
}

std::int32_t OnVideoFrame(double, BYTE* bits, std::int32_t length, FrameSize* size)
{
    if (size == nullptr) return 0;
    // A null buffer or a non-positive length counts as zero bytes available, so no non-empty size
    // passes the fit test.
    const std::uint64_t available = bits != nullptr && length > 0 ? static_cast<std::uint64_t>(length) : 0;
    if (size->width == 0) SizeFromLength(length, *size);
    // A cleared record that matches no format stays {0, 0} in the graph, so the next frame derives
    // its size from the length again.
    if (size->width < 0 || size->height < 0 || FrameBytes(*size) > available) {
        *size = {0, 0};
        SizeFromLength(length, *size);
        if (size->width == 0 || FrameBytes(*size) > available) return 0;
    }
    const FrameSize frame = *size;
    const std::uint64_t n = FrameBytes(frame);
    // A zero-byte frame (a record with height 0, say) skips the in-place stages but still goes
    // through the rest.
    if (n != 0 && OverlayEnabled()) ApplyTextOverlay(&frame, bits, static_cast<LONG>(n));
    if (n != 0) {
        Deinterlace(bits, n, frame);
        ApplyZoom(bits, frame);
    }
    const std::int32_t kind = g_nSourceKind.load();
    // Other source kinds are overlaid, deinterlaced and zoomed, but never coloured, snapshotted,
    // sent or shown.
    if (kind != SourceDevice && kind != SourceVideoFile) return 0;
    ApplyColourLevels(bits, frame, kind);
    TakeSnapshot(bits, n, frame);
    g_HeldPicture.SendFrame(bits, frame);
    FeedPeer(bits, frame);
    HandToPreview(bits, n, frame);
    return 0;
}
