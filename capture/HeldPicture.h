// The picture the virtual camera shows now, kept so that a client gets it from its first frame:
// also at a size nobody used before, and also while nothing new is processed (a paused video, a
// still picture, a slow source).
//
// The device marks a size in use only when a client asks for a frame of it, and a writer may fill
// only sizes in use; a client closing anywhere empties every size. So a watch thread reads the
// in-use flags every few milliseconds and writes the held picture at each size that has just come
// into use, and writes it again at every size in use while no new picture has gone out for a while
// (a size emptied and asked for again between two reads looks unchanged). The frame road and the
// still pictures send through here, so the watch never writes an older picture over a newer one.
//
// One instance, g_HeldPicture: the streaming thread sends frames, the user-interface thread still
// pictures and the start and end of the watch; the watch runs on a thread of its own.
#pragma once

#include "capture/FrameSize.h"
#include "imagelib/PixImage.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class HeldPicture {
public:
    HeldPicture() = default;
    ~HeldPicture();
    HeldPicture(const HeldPicture&) = delete;
    HeldPicture& operator=(const HeldPicture&) = delete;

    // Reads the flags and sends a processed frame to every size in use; the frame is held.
    void SendFrame(BYTE* bits, const FrameSize& size);
    // Reads the flags and sends a still picture, fitted to each size in use with a black canvas;
    // the picture is taken over and held. Invalid pictures are ignored.
    void SendStill(CPixImage& picture);
    // Nothing is held any more (the source stopped): the device keeps what it has.
    void Drop();

    // Starts and ends the watch of the device g_hDriver names; End waits for the thread.
    void StartWatch();
    void EndWatch();

    // How often the flags are read, and how long the camera may go without a picture before the
    // held one is written again.
    static constexpr std::chrono::milliseconds kFlagsPoll{10};
    static constexpr std::chrono::milliseconds kRewriteAfter{250};

private:
    enum class Kind { None, Frame, Still };

    // Under m_mutex: writes the held picture as format `index`.
    void WriteHeld(int index);
    void Watch();

    std::mutex m_mutex;  // the held picture, and every write through it
    Kind m_kind = Kind::None;
    std::vector<BYTE> m_frame;  // Kind::Frame: bottom-up 24-bit rows of m_frameSize
    FrameSize m_frameSize{0, 0};
    CPixImage m_still;          // Kind::Still
    std::vector<BYTE> m_scaled; // the watch's own output picture
    CPixImage m_fitted;         // the watch's own fitted still
    std::chrono::steady_clock::time_point m_lastSent{};

    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_watchEnding = false;
    std::thread m_watch;
};

extern HeldPicture g_HeldPicture;
