/*
 * Keeps the latest frame of each served format in nonpaged pool. The main program fills it in
 * blocks and pins read from it, with one spin lock guarding flags, pointers and contents on every
 * path. CopyStoredFrame marks a format in use, and StoreFrameBlock accepts blocks only for formats
 * marked in use, allocating the buffer on the first one. ClearFrameStore and the last
 * DetachDeviceFromFrameStore drop the flags and, when called below DISPATCH_LEVEL, take the
 * buffers out under the lock and free them after releasing it; at raised level the buffers stay.
 * InitializeFrameStore must run before any other call, since every path takes the lock.
 */
#include "driver/FrameStore.h"

// As a global it starts zeroed: no buffers, no flags, no devices.
FrameStore g_frameStore;

namespace {

// Frees the frames taken out of the store, after its lock is released.
void FreeFrames(UCHAR* const* frames)
{
    // Formats that held no frame are null and are skipped.
    for (ULONG format = 0; format < kStoredFormats; ++format) {
        if (frames[format] != nullptr) {
            ExFreePool(frames[format]);
        }
    }
}

bool BlockFits(LONG offset, ULONG length, ULONG frameBytes)
{
    // The subtraction form avoids the overflow that offset + length could cause. With 100 frame
    // bytes, offset 90 fits a length of 10 but not 11. The length includes the block's header,
    // since the block is stored whole.
    return offset >= 0 && static_cast<ULONG>(offset) <= frameBytes && length <= frameBytes - static_cast<ULONG>(offset);
}

}  // namespace

void InitializeFrameStore() { KeInitializeSpinLock(&g_frameStore.lock); }

void AttachDeviceToFrameStore()
{
    KIRQL irql = KfAcquireSpinLock(&g_frameStore.lock);
    // The post-increment compares the old count, so only the first device clears the flags.
    if (g_frameStore.devicesInUse++ == 0) {
        RtlZeroMemory(g_frameStore.FormatInUseFlags, sizeof g_frameStore.FormatInUseFlags);
    }
    KfReleaseSpinLock(&g_frameStore.lock, irql);
}

void DetachDeviceFromFrameStore()
{
    UCHAR* frames[kStoredFormats] = {};
    // Read before acquiring, because acquiring raises to DISPATCH_LEVEL and would hide the
    // caller's level.
    const KIRQL callerIrql = KeGetCurrentIrql();
    KIRQL irql = KfAcquireSpinLock(&g_frameStore.lock);
    // At raised level only the count drops; the buffers stay for a later call below
    // DISPATCH_LEVEL.
    if (--g_frameStore.devicesInUse == 0 && callerIrql < DISPATCH_LEVEL) {
        RtlCopyMemory(frames, g_frameStore.buffers, sizeof frames);
        RtlZeroMemory(g_frameStore.buffers, sizeof g_frameStore.buffers);
    }
    KfReleaseSpinLock(&g_frameStore.lock, irql);
    FreeFrames(frames);
}

bool FindStoredFormat(ULONG width, ULONG height, ULONG* format, ULONG* start)
{
    for (ULONG index = 0; index < kStoredFormats; ++index) {
        if (kCameraFormatSizes[index].width == width && kCameraFormatSizes[index].height == height) {
            *format = index;
            *start = 0;
            return true;
        }
    }
    // Of the formats of this width, the tallest; the table lists heights in rising order.
    for (ULONG index = kStoredFormats; index-- > 0;) {
        const CameraFormatSize& stored = kCameraFormatSizes[index];
        if (stored.width == width) {
            if (height >= stored.height) {
                return false;
            }
            *format = index;
            *start = (stored.height - height) * width * 3;
            return true;
        }
    }
    return false;
}

void CopyStoredFrame(ULONG format, ULONG start, UCHAR* destination, ULONG bytes)
{
    // `start` comes from FindStoredFormat, so it is at most the frame size, and `available` is at
    // least 0.
    const ULONG available = kCameraFormatSizes[format].FrameBytes() - start;
    KIRQL irql = KfAcquireSpinLock(&g_frameStore.lock);
    // Set even when nothing is stored yet: this flag is what makes StoreFrameBlock accept the
    // writer's next block for this format.
    g_frameStore.FormatInUseFlags[format] = 1;
    const ULONG copied = bytes < available ? bytes : available;
    if (g_frameStore.buffers[format] != nullptr && copied != 0) {
        RtlCopyMemory(destination, g_frameStore.buffers[format] + start, copied);
    }
    KfReleaseSpinLock(&g_frameStore.lock, irql);
}

void StoreFrameBlock(const UCHAR* block, ULONG length)
{
    if (length < FrameWriteHeader::kBytes) {
        return;
    }
    // The block lies in memory its writer still maps: its header is read exactly once.
    const FrameWriteHeader header = FrameWriteHeader::ReadFrom(block);
    const ULONG format = header.index;
    // Header indexes beyond the served formats are dropped.
    if (format >= kStoredFormats) {
        return;
    }
    const ULONG frameBytes = kCameraFormatSizes[format].FrameBytes();
    const LONG offset = header.offset;
    // Tested before any allocation: a block that cannot land leaves no frame behind.
    if (!BlockFits(offset, length, frameBytes)) {
        return;
    }
    KIRQL irql = KfAcquireSpinLock(&g_frameStore.lock);
    // Blocks for formats no pin has asked for are dropped.
    if (g_frameStore.FormatInUseFlags[format] == 0) {
        KfReleaseSpinLock(&g_frameStore.lock, irql);
        return;
    }
    UCHAR* spare = nullptr;
    if (g_frameStore.buffers[format] == nullptr) {
        KfReleaseSpinLock(&g_frameStore.lock, irql);
        // Allocated with the lock released, so the flag and the pointer are checked again once it
        // is taken back. The pool tag is the format number.
        auto* fresh = static_cast<UCHAR*>(ExAllocatePoolWithTag(NonPagedPool, frameBytes, format));
        if (fresh == nullptr) {
            return;
        }
        // Clients get the rows no block has reached yet as black, not as old pool contents.
        RtlZeroMemory(fresh, frameBytes);
        irql = KfAcquireSpinLock(&g_frameStore.lock);
        if (g_frameStore.FormatInUseFlags[format] == 0) {
            // A close cleared the store meanwhile: the block is no longer wanted.
            spare = fresh;
        } else if (g_frameStore.buffers[format] != nullptr) {
            spare = fresh;  // another write installed one first
        } else {
            g_frameStore.buffers[format] = fresh;
        }
    }
    // Checked again because a clear may have run during the allocation. If another write installed
    // a buffer first, the block goes into that buffer.
    if (g_frameStore.FormatInUseFlags[format] != 0) {
        RtlCopyMemory(g_frameStore.buffers[format] + offset, block, length);
    }
    KfReleaseSpinLock(&g_frameStore.lock, irql);
    if (spare != nullptr) {
        ExFreePool(spare);
    }
}

void ReadFormatFlags(UCHAR* flags)
{
    KIRQL irql = KfAcquireSpinLock(&g_frameStore.lock);
    RtlCopyMemory(flags, g_frameStore.FormatInUseFlags, kStoredFormats);
    KfReleaseSpinLock(&g_frameStore.lock, irql);
}

// The flags are cleared at any level, so writes stop being stored at once; buffers are released
// only below DISPATCH_LEVEL.
void ClearFrameStore(KIRQL callerIrql)
{
    UCHAR* frames[kStoredFormats] = {};
    KIRQL irql = KfAcquireSpinLock(&g_frameStore.lock);
    RtlZeroMemory(g_frameStore.FormatInUseFlags, sizeof g_frameStore.FormatInUseFlags);
    if (callerIrql < DISPATCH_LEVEL) {
        RtlCopyMemory(frames, g_frameStore.buffers, sizeof frames);
        RtlZeroMemory(g_frameStore.buffers, sizeof g_frameStore.buffers);
    }
    KfReleaseSpinLock(&g_frameStore.lock, irql);
    FreeFrames(frames);
}
