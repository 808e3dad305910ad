/*
 * Holds the last frame or still picture sent to the virtual camera, and rewrites it from a watch
 * thread whenever the device reports a size newly in use or nothing has gone out for
 * kRewriteAfter. SendFrame and SendStill write every size in use at once, then replace the held
 * picture; Drop clears it. m_mutex covers the held picture and every write made here, so a rewrite
 * and a new picture never interleave. The watch sleeps on a condition variable between polls, so
 * EndWatch can wake and join it at once.
 */
#include "capture/HeldPicture.h"

#include "capture/OutputFormats.h"
#include "capture/StretchNearest.h"
#include "capture/VirtualCameraChannel.h"
#include "platform/win32/files.h"

#include <array>
#include <cstring>

HeldPicture g_HeldPicture;

namespace {

// The device's flags: one for each size it keeps.
using DeviceFlags = std::array<BYTE, kDriverFormatCount>;

// The device's flags; false when it cannot be read.
bool ReadDeviceFlags(DeviceFlags& flags)
{
    const HANDLE device = g_hDriver.load();
    // Zero-initialised, so a short read leaves the remaining sizes marked not in use; a read of
    // zero bytes counts as failure.
    std::array<BYTE, kFormatCount> read{};
    DWORD bytes = 0;
    if (device == INVALID_HANDLE_VALUE || !ReadFile(device, read.data(), static_cast<DWORD>(read.size()), &bytes, nullptr) ||
        bytes == 0)
        return false;
    std::memcpy(flags.data(), read.data(), flags.size());
    return true;
}

} // namespace

HeldPicture::~HeldPicture()
{
    // The watch thread uses m_mutex and the held picture, so it must be joined before the members
    // are destroyed.
    EndWatch();
}

void HeldPicture::SendFrame(BYTE* bits, const FrameSize& size)
{
    std::lock_guard lock(m_mutex);
    ReadDriverFormatFlags();
    SendInUseFormats(bits, size);
    // With null bits nothing new is held and the earlier picture stays.
    if (bits == nullptr) return;
    const std::uint64_t bytes = FrameBytes(size);
    // A copy is kept because the watch writes it later, outside this call.
    m_frame.resize(bytes);
    std::memcpy(m_frame.data(), bits, bytes);
    m_frameSize = size;
    m_kind = Kind::Frame;
    m_lastSent = std::chrono::steady_clock::now();
}

void HeldPicture::SendStill(CPixImage& picture)
{
    if (!picture.IsValid()) return;
    std::lock_guard lock(m_mutex);
    ReadDriverFormatFlags();
    for (int index = 0; index < kFormatCount; ++index) {
        if (!g_bFormatInUse[index].load()) continue;
        const FrameSize& size = g_FormatSizes[index];
        CPixImage& output = g_FormatImages[index];
        // Sizes the picture cannot be fitted to, or whose image has the wrong format, are skipped.
        if (!picture.Thumbnail(size.width, size.height, 0, &output)) continue;
        if (BYTE* pixels = PixelsOfSize(output, size)) WriteFrameToDriver(g_nFormatBytes[index], pixels, index);
    }
    m_still.Transfer(picture);
    m_kind = Kind::Still;
    m_lastSent = std::chrono::steady_clock::now();
}

void HeldPicture::Drop()
{
    std::lock_guard lock(m_mutex);
    m_kind = Kind::None;
    m_frame = {};
    m_still.Destroy();
}

void HeldPicture::WriteHeld(int index)
{
    const FrameSize& size = g_FormatSizes[index];
    if (m_kind == Kind::Frame) {
        // The held frame keeps its own size, so it is rescaled for each format it is written as.
        m_scaled.resize(FrameBytes(size));
        StretchNearest(m_frame.data(), m_frameSize, m_scaled.data(), size);
        WriteFrameToDriver(g_nFormatBytes[index], m_scaled.data(), index);
    } else if (m_kind == Kind::Still && m_still.Thumbnail(size.width, size.height, 0, &m_fitted)) {
        if (BYTE* pixels = PixelsOfSize(m_fitted, size)) WriteFrameToDriver(g_nFormatBytes[index], pixels, index);
    }
}

void HeldPicture::StartWatch()
{
    // m_watchEnding is reset only after any earlier thread has been joined, so at most one watch
    // runs.
    EndWatch();
    m_watchEnding = false;
    m_watch = std::thread([this] { Watch(); });
}

void HeldPicture::EndWatch()
{
    if (!m_watch.joinable()) return;
    {
        // The flag is set under m_watchMutex so the watch cannot miss it between testing the
        // predicate and waiting.
        std::lock_guard lock(m_watchMutex);
        m_watchEnding = true;
    }
    m_watchWake.notify_all();
    m_watch.join();
}

void HeldPicture::Watch()
{
    DeviceFlags last{};
    std::unique_lock wait(m_watchMutex);
    while (!m_watchWake.wait_for(wait, kFlagsPoll, [this] { return m_watchEnding; })) {
        // m_watchMutex is released during the work so EndWatch can set the flag without waiting
        // for device writes.
        wait.unlock();
        {
            std::lock_guard lock(m_mutex);
            DeviceFlags now{};
            // An unreadable device (a host starting again) counts as one with no size in use, so
            // every size is new once it answers; with nothing held the device is left alone.
            if (m_kind != Kind::None) ReadDeviceFlags(now);
            const bool stale = std::chrono::steady_clock::now() - m_lastSent >= kRewriteAfter;
            bool wrote = false;
            for (int index = 0; index < static_cast<int>(kDriverFormatCount); ++index) {
                // A size reading set now and clear last time is written at once. One set both
                // times is written only when stale; one reading clear is never written.
                if (now[index] == 0 || (last[index] != 0 && !stale)) continue;
                WriteHeld(index);
                wrote = true;
            }
            // m_lastSent is restamped only after a stale rewrite, so writing a newly used size
            // does not postpone the periodic rewrite.
            if (wrote && stale) m_lastSent = std::chrono::steady_clock::now();
            last = now;
        }
        wait.lock();
    }
}
