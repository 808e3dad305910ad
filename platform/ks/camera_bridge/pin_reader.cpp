#include "platform/ks/camera_bridge/pin_reader.h"

#include <array>
#include <cstring>

namespace zv::camerabridge {

namespace {

// One frame being filled by the host, one waiting, one being converted.
constexpr std::size_t kBuffers = 3;

// Put at the start of every buffer before its read. A written frame starts with the header of its
// block, whose first byte is a size's index (below 8), so it never starts like this.
constexpr std::array<unsigned char, 8> kUnwrittenMark = {0xFF, 0x5A, 0x56, 0x00, 0xFF, 0xA5, 0x00, 0x5A};

bool StillMarked(const devhost::FrameBuffer& buffer)
{
    return buffer.Size() >= kUnwrittenMark.size() &&
           std::memcmp(buffer.Data(), kUnwrittenMark.data(), kUnwrittenMark.size()) == 0;
}

}  // namespace

std::unique_ptr<PinReader> PinReader::Open(std::shared_ptr<devhost::HostConnection> connection,
                                           const KS_DATAFORMAT_VIDEOINFOHEADER& format,
                                           std::function<void()> frameReady, std::function<void()> firstFrame,
                                           NTSTATUS* status)
{
    std::vector<std::unique_ptr<devhost::FrameBuffer>> buffers;
    const std::size_t bytes = format.VideoInfoHeader.bmiHeader.biSizeImage;
    for (std::size_t i = 0; i < kBuffers; ++i) {
        std::unique_ptr<devhost::FrameBuffer> buffer = devhost::FrameBuffer::Create(bytes);
        if (!buffer || !connection->Register(*buffer)) {
            for (const auto& registered : buffers) connection->Unregister(*registered);
            *status = connection->IsLost() ? STATUS_DEVICE_NOT_CONNECTED : STATUS_INSUFFICIENT_RESOURCES;
            return nullptr;
        }
        buffers.push_back(std::move(buffer));
    }
    std::unique_ptr<devhost::CapturePinClient> pin = connection->OpenPin(0, &format.DataFormat, status);
    if (pin) *status = pin->SetState(KSSTATE_PAUSE);
    if (!pin || *status != STATUS_SUCCESS) {
        pin.reset();
        for (const auto& registered : buffers) connection->Unregister(*registered);
        return nullptr;
    }
    std::unique_ptr<PinReader> reader(new PinReader(connection, std::move(pin), format, std::move(buffers),
                                                    std::move(frameReady), std::move(firstFrame)));
    {
        std::lock_guard lock(reader->m_mutex);
        for (std::size_t slot = 0; slot < kBuffers; ++slot) {
            if (!reader->Submit(slot)) {
                *status = connection->IsLost() ? STATUS_DEVICE_NOT_CONNECTED : STATUS_UNSUCCESSFUL;
                return nullptr;
            }
        }
    }
    if ((*status = reader->m_pin->SetState(KSSTATE_RUN)) != STATUS_SUCCESS) return nullptr;
    return reader;
}

PinReader::PinReader(std::shared_ptr<devhost::HostConnection> connection, std::unique_ptr<devhost::CapturePinClient> pin,
                     const KS_DATAFORMAT_VIDEOINFOHEADER& format,
                     std::vector<std::unique_ptr<devhost::FrameBuffer>> buffers, std::function<void()> frameReady,
                     std::function<void()> firstFrame)
    : m_connection(std::move(connection)), m_pin(std::move(pin)), m_format(format), m_buffers(std::move(buffers)),
      m_frameReady(std::move(frameReady)), m_firstFrame(std::move(firstFrame)), m_readIds(m_buffers.size(), 0),
      m_lastPicture(std::chrono::steady_clock::now())
{
}

PinReader::~PinReader()
{
    std::vector<std::uint32_t> inFlight;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        inFlight = m_readIds;
    }
    // A lost host answers nothing; the connection has completed every read already.
    if (!m_connection->IsLost()) {
        m_pin->SetState(KSSTATE_PAUSE);
        if (m_clocked) m_pin->PauseClock();
        m_pin->SetState(KSSTATE_STOP);
        if (m_clocked) m_pin->DetachClock();
        for (const std::uint32_t id : inFlight)
            if (id != 0) m_pin->CancelRead(id);
    }
    m_pin.reset();  // waits for the last completions
    for (const auto& buffer : m_buffers) m_connection->Unregister(*buffer);
}

NTSTATUS PinReader::PaceByClock()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_frameOut || m_clocked) return STATUS_SUCCESS;
    }
    m_clocked = true;
    // Reads in flight stay queued while paused; the run starts the pacing from the clock's time.
    NTSTATUS status = m_pin->SetState(KSSTATE_PAUSE);
    if (status == STATUS_SUCCESS) status = m_pin->AttachClock();
    if (status == STATUS_SUCCESS) status = m_pin->RunClock();
    const NTSTATUS run = m_pin->SetState(KSSTATE_RUN);
    return status == STATUS_SUCCESS ? run : status;
}

const devhost::FrameBuffer* PinReader::Take()
{
    std::lock_guard lock(m_mutex);
    if (!m_waiting || m_taken) return nullptr;
    m_taken = m_waiting;
    m_waiting.reset();
    return m_buffers[*m_taken].get();
}

void PinReader::Release()
{
    std::lock_guard lock(m_mutex);
    if (!m_taken) return;
    const std::size_t slot = *m_taken;
    m_taken.reset();
    if (!m_stopping) Submit(slot);
}

bool PinReader::Submit(std::size_t slot)
{
    devhost::FrameBuffer& buffer = *m_buffers[slot];
    if (buffer.Size() >= kUnwrittenMark.size()) std::memcpy(buffer.Data(), kUnwrittenMark.data(), kUnwrittenMark.size());
    // The completion cannot run before the id is recorded: it waits for m_mutex, which we hold.
    m_readIds[slot] = m_pin->SubmitRead(*m_buffers[slot], 0, m_format.VideoInfoHeader.bmiHeader.biSizeImage,
                                        [this, slot](const devhost::ReadCompletion& done) { Completed(slot, done); });
    return m_readIds[slot] != 0;
}

void PinReader::Completed(std::size_t slot, const devhost::ReadCompletion& done)
{
    bool ready = false;
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_readIds[slot] == done.readId) m_readIds[slot] = 0;
        // A failed or cancelled read is not repeated: the pin is closing or the host is gone.
        if (m_stopping || done.status != STATUS_SUCCESS) return;
        if (done.header.DataUsed < m_format.VideoInfoHeader.bmiHeader.biSizeImage) {
            Submit(slot);
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!StillMarked(*m_buffers[slot])) {
            m_lastPicture = now;
        } else if (now - m_lastPicture < kUnwrittenGrace) {
            Submit(slot);
            return;
        } else {
            std::memset(m_buffers[slot]->Data(), 0, m_buffers[slot]->Size());
        }
        // The frame nobody took in time goes back to the reads.
        if (m_waiting) Submit(*m_waiting);
        m_waiting = slot;
        ready = true;
        first = !m_frameOut;
        m_frameOut = true;
    }
    if (ready) m_frameReady();
    if (first) m_firstFrame();
}

}  // namespace zv::camerabridge
