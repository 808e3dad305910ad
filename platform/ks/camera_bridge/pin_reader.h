// One capture pin of the virtual camera, read for the camera's consumer: reads stay in flight in a
// few shared frame buffers, and the newest complete frame waits, kept out of the reads, until the
// consumer's side takes it. A newer frame that arrives first replaces it (the older one goes back
// to the reads), so the consumer always gets the latest picture and the pin never waits for it.
//
// The device hands a read back reported full also when it has no picture of the pin's size (none
// written yet, or every size emptied by a client's closing): the buffer is then untouched. Such a
// read is not a frame: the reader marks each buffer before it goes out and reads again while the
// mark is still there, so the consumer keeps its last picture until the writer fills the size.
// Only once no picture has come for kUnwrittenGrace does an untouched read go out, as black: the
// camera of a program that writes nothing.
//
// A size comes into use with the device's first delivery at it, and the writer fills it only
// then: the consumer's first picture is the delivery after that. On the host's clock the first
// delivery comes one and a half frame intervals after the run; without a clock the pin delivers
// at each tick of its timer, half an interval apart. So the pin starts without a clock, and once
// its first frame has gone out it runs on the clock, a frame each interval (PaceByClock).
#pragma once

#include "platform/ks/devhost/frame_buffer.h"
#include "platform/ks/devhost/host_connection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zv::camerabridge {

class PinReader {
public:
    // Opens a pin in `format` and runs it, without a clock. `frameReady` runs on the connection's
    // receive thread each time a newer frame waits, `firstFrame` once with the first; neither may
    // call back into the reader. Null with the host's status when the pin or its buffers cannot
    // be had.
    static std::unique_ptr<PinReader> Open(std::shared_ptr<devhost::HostConnection> connection,
                                           const KS_DATAFORMAT_VIDEOINFOHEADER& format,
                                           std::function<void()> frameReady, std::function<void()> firstFrame,
                                           NTSTATUS* status);
    // Stops and closes the pin; its reads complete before this returns.
    ~PinReader();
    PinReader(const PinReader&) = delete;
    PinReader& operator=(const PinReader&) = delete;

    // The newest frame not taken yet (bottom-up RGB24 rows), kept until Release; null when none
    // waits. One frame is taken at a time.
    const devhost::FrameBuffer* Take();
    void Release();

    const KS_DATAFORMAT_VIDEOINFOHEADER& Format() const { return m_format; }

    // Once the first frame has gone out, puts the pin on the host's clock (a pause and a run, which
    // restart its pacing); does nothing before that or when it is done. Not on the connection's
    // receive thread: it waits for the host's answers.
    NTSTATUS PaceByClock();

    static constexpr std::chrono::milliseconds kUnwrittenGrace{500};

private:
    PinReader(std::shared_ptr<devhost::HostConnection> connection, std::unique_ptr<devhost::CapturePinClient> pin,
              const KS_DATAFORMAT_VIDEOINFOHEADER& format, std::vector<std::unique_ptr<devhost::FrameBuffer>> buffers,
              std::function<void()> frameReady, std::function<void()> firstFrame);
    // Under m_mutex.
    bool Submit(std::size_t slot);
    // On the connection's receive thread.
    void Completed(std::size_t slot, const devhost::ReadCompletion& done);

    std::shared_ptr<devhost::HostConnection> m_connection;
    std::unique_ptr<devhost::CapturePinClient> m_pin;
    const KS_DATAFORMAT_VIDEOINFOHEADER m_format;
    std::vector<std::unique_ptr<devhost::FrameBuffer>> m_buffers;
    const std::function<void()> m_frameReady;
    const std::function<void()> m_firstFrame;
    bool m_clocked = false;  // on the thread that paces it and the destructor

    std::mutex m_mutex;
    std::vector<std::uint32_t> m_readIds;   // per slot; 0 while no read is in flight
    std::optional<std::size_t> m_waiting;   // the newest complete frame
    std::optional<std::size_t> m_taken;     // the frame the consumer's side holds
    std::chrono::steady_clock::time_point m_lastPicture;  // of the last written frame, or the open
    bool m_stopping = false;
    bool m_frameOut = false;
};

}  // namespace zv::camerabridge
