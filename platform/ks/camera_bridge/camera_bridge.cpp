/*
 * Publishes one camera device as a PipeWire camera node, driven entirely by one PipeWire main
 * loop. Run builds the loop, two events that other threads signal, and three timers. The device
 * timer opens a connection to the device's host, reads its offer of sizes, and publishes the node
 * through PipeWireCamera. The camera's FormatChanged, StreamingChanged and ConnectionLost
 * callbacks then open, resize or close a capture pin as a consumer streams. Failed steps retry
 * after Backoff delays. The bridge quits once its device or the machine folder is gone. The pin is
 * shared with UseFrame under m_pinMutex.
 */
#include "platform/ks/camera_bridge/camera_bridge.h"

#include "platform/ks/devhost/video_range.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/zv_root.h"

#include <pipewire/pipewire.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>

namespace zv::camerabridge {

namespace {

// How often the bridge looks whether its device and machine folder are still there.
constexpr std::chrono::milliseconds kWatchInterval{1000};

// Each line is flushed at once, so it appears even when stderr is buffered.
void Log(const std::string& text)
{
    std::fprintf(stderr, "zvcamerabridge: %s\n", text.c_str());
    std::fflush(stderr);
}

// Prints the status as eight hex digits: 0x103 gives "0x00000103".
std::string StatusText(NTSTATUS status)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

}  // namespace

// Letters and digits are lowercased, and any other byte becomes '-', one per byte of a multibyte
// character. For example "USB\VID_1" gives "zelvante_input.usb-vid-1".
std::string NodeNameOf(const std::string& instanceId)
{
    std::string name = "zelvante_input.";
    for (const char c : instanceId) {
        const auto byte = static_cast<unsigned char>(c);
        name += std::isalnum(byte) ? static_cast<char>(std::tolower(byte)) : '-';
    }
    return name;
}

// Returns the current wait and doubles the next one up to kLast: a wait w is followed by 2w, 4w
// and so on, capped there.
std::chrono::milliseconds Backoff::Next()
{
    const std::chrono::milliseconds wait = m_next;
    m_next = std::min(m_next * 2, kLast);
    return wait;
}

// Only the identity is derived here. Nothing is opened until Run.
CameraBridge::CameraBridge(const devhost::DeviceInterfaceRecord& device)
    : m_device(device), m_identity{NodeNameOf(device.instanceId), device.friendlyName}
{
}

// The pin goes first, under the mutex, then the connection the pin was opened on. The camera
// follows, then the loop sources, and the loop last. Sources exist only if Run got as far as the
// loop.
CameraBridge::~CameraBridge()
{
    ReplacePin(nullptr);
    m_connection.reset();
    m_camera.reset();
    if (m_loop != nullptr) {
        for (spa_source* source : {m_lostEvent, m_firstFrameEvent, m_pipeWireTimer, m_deviceTimer, m_watchTimer})
            if (source != nullptr) pw_loop_destroy_source(m_loop, source);
    }
    if (m_mainLoop != nullptr) pw_main_loop_destroy(m_mainLoop);
}

// Returns 1 only when no loop can be made. Otherwise it blocks until Quit and returns 0. The
// signal sources are not stored, so the destructor does not destroy them.
int CameraBridge::Run()
{
    m_mainLoop = pw_main_loop_new(nullptr);
    if (m_mainLoop == nullptr) {
        Log("cannot make a PipeWire loop");
        return 1;
    }
    m_loop = pw_main_loop_get_loop(m_mainLoop);
    const auto quitOnSignal = [](void* data, int) { static_cast<CameraBridge*>(data)->Quit({}); };
    pw_loop_add_signal(m_loop, SIGTERM, quitOnSignal, this);
    pw_loop_add_signal(m_loop, SIGINT, quitOnSignal, this);
    // Signalled from the device connection's thread; handled here.
    m_lostEvent = pw_loop_add_event(m_loop, [](void* data, std::uint64_t) { static_cast<CameraBridge*>(data)->DeviceLost(); }, this);
    // The pin's first-frame callback signals this from its own context, and PaceByClock then runs
    // on the loop thread.
    m_firstFrameEvent =
        pw_loop_add_event(m_loop, [](void* data, std::uint64_t) { static_cast<CameraBridge*>(data)->PaceByClock(); }, this);
    m_pipeWireTimer =
        pw_loop_add_timer(m_loop, [](void* data, std::uint64_t) { static_cast<CameraBridge*>(data)->ConnectPipeWire(); }, this);
    // The pin is only brought up to date once an offer exists. EnsureOffer re-arms this timer
    // itself when it fails.
    m_deviceTimer = pw_loop_add_timer(
        m_loop,
        [](void* data, std::uint64_t) {
            auto* self = static_cast<CameraBridge*>(data);
            if (self->EnsureOffer()) self->UpdatePin();
        },
        this);
    m_watchTimer =
        pw_loop_add_timer(m_loop, [](void* data, std::uint64_t) { static_cast<CameraBridge*>(data)->CheckStillWanted(); }, this);
    // The camera is made after the sources, since its callbacks may arm the timers.
    m_camera = std::make_unique<PipeWireCamera>(m_loop, *this);

    // The watch fires after one second and then every second. The device step runs on the loop's
    // first pass.
    Arm(m_watchTimer, kWatchInterval, kWatchInterval);
    Arm(m_deviceTimer, std::chrono::milliseconds(0));
    pw_main_loop_run(m_mainLoop);
    return 0;
}

// For example, 1500 ms becomes {1 s, 500000000 ns}. A zero repeat stays zero, so the timer fires
// only once. The false flag makes the time relative.
void CameraBridge::Arm(spa_source* timer, std::chrono::milliseconds delay, std::chrono::milliseconds repeat)
{
    // A zero time would disarm the timer: "now" is one nanosecond.
    const auto timespecOf = [](std::chrono::milliseconds time, bool atLeastOne) {
        timespec value{static_cast<time_t>(time.count() / 1000), static_cast<long>(time.count() % 1000) * 1'000'000};
        if (atLeastOne && value.tv_sec == 0 && value.tv_nsec == 0) value.tv_nsec = 1;
        return value;
    };
    timespec value = timespecOf(delay, true);
    timespec interval = timespecOf(repeat, false);
    pw_loop_update_timer(m_loop, timer, &value, &interval, false);
}

// A cached offer returns true at once. An empty offer drops the connection and retries on the
// device backoff. A good offer resets the backoff and publishes the node if it is not published
// yet.
bool CameraBridge::EnsureOffer()
{
    if (m_offer) return true;
    if (!OpenConnection()) return false;
    m_offer = ReadCameraOffer(*m_connection);
    if (!m_offer) {
        Log("the device \"" + m_device.friendlyName + "\" offers no picture size; trying again");
        m_connection.reset();
        Arm(m_deviceTimer, m_deviceBackoff.Next());
        return false;
    }
    m_deviceBackoff.Reset();
    if (!m_camera->Connected()) ConnectPipeWire();
    return true;
}

// Does nothing before an offer exists. A failure retries on the PipeWire backoff, which the first
// success resets.
void CameraBridge::ConnectPipeWire()
{
    std::string why;
    if (!m_offer) return;
    if (!m_camera->Connect(m_identity, *m_offer, &why)) {
        // Said once per absence, not on every retry.
        if (!m_pipeWireMissingSaid) {
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            Log("PipeWire cannot be reached (" + why + ", XDG_RUNTIME_DIR=" + (runtime ? runtime : "unset") +
                "); waiting for it");
            m_pipeWireMissingSaid = true;
        }
        Arm(m_pipeWireTimer, m_pipeWireBackoff.Next());
        return;
    }
    m_pipeWireMissingSaid = false;
    m_pipeWireBackoff.Reset();
    Log("publishing \"" + m_identity.description + "\" as the PipeWire camera " + m_identity.name);
}

void CameraBridge::ConnectionLost(const std::string& why)
{
    Log("PipeWire connection lost: " + why);
    // Not from inside PipeWire's handler: the timer disconnects and connects again.
    Arm(m_pipeWireTimer, m_pipeWireBackoff.Next());
}

// The consumer's choice of size; empty when none is chosen.
void CameraBridge::FormatChanged(const std::optional<ChosenFormat>& format)
{
    m_format = format;
    UpdatePin();
}

void CameraBridge::StreamingChanged(bool streaming)
{
    m_streaming = streaming;
    UpdatePin();
}

// Holds the mutex while use runs, so ReplacePin cannot destroy the pin under it. Returns false
// when no pin is open or no frame is ready. The stride comes from the pin's RGB24 width.
bool CameraBridge::UseFrame(const std::function<void(const std::uint8_t* frame, std::size_t stride)>& use)
{
    std::lock_guard lock(m_pinMutex);
    if (!m_pin) return false;
    const devhost::FrameBuffer* frame = m_pin->Take();
    if (frame == nullptr) return false;
    use(frame->Data(), static_cast<std::size_t>(devhost::Rgb24Stride(m_pin->Format().VideoInfoHeader.bmiHeader.biWidth)));
    m_pin->Release();
    return true;
}

void CameraBridge::ReplacePin(std::unique_ptr<PinReader> pin)
{
    std::lock_guard lock(m_pinMutex);
    m_pin = std::move(pin);
}

// A pin is wanted only while a size is chosen and a consumer streams. An open pin of the same size
// is kept. Otherwise, for example when 640x480 changes to 1280x720, the pin is dropped, the offer
// is read again, and a new format is negotiated at 1280x720.
void CameraBridge::UpdatePin()
{
    const bool wanted = m_format && m_streaming;
    if (!wanted) {
        ClosePin();
        return;
    }
    const BITMAPINFOHEADER* open = m_pin ? &m_pin->Format().VideoInfoHeader.bmiHeader : nullptr;
    if (open && static_cast<std::uint32_t>(open->biWidth) == m_format->size.width &&
        static_cast<std::uint32_t>(open->biHeight) == m_format->size.height)
        return;
    ReplacePin(nullptr);
    if (!OpenConnection()) return;
    // A driver updated since the node was published may offer other sizes: publish them anew.
    const std::optional<CameraOffer> offer = ReadCameraOffer(*m_connection);
    // The node is republished with the new offer through the PipeWire timer on the next loop pass.
    // The consumer's renewed choice then reopens the pin.
    if (offer && !offer->SameFor(*m_offer)) {
        Log("the device's sizes changed; publishing them anew");
        m_offer = offer;
        ClosePin();
        Arm(m_pipeWireTimer, std::chrono::milliseconds(0));
        return;
    }
    const std::optional<KS_DATAFORMAT_VIDEOINFOHEADER> format = devhost::NegotiateRgb24Format(
        *m_connection, m_offer->range, static_cast<LONG>(m_format->size.width),
        static_cast<LONG>(m_format->size.height), m_offer->interval);
    // Stays STATUS_NO_MATCH when negotiation finds no format, so the log still shows a cause.
    NTSTATUS status = STATUS_NO_MATCH;
    if (format) {
        ReplacePin(PinReader::Open(m_connection, *format, m_camera->FrameSignal(),
                                   [loop = m_loop, event = m_firstFrameEvent] { pw_loop_signal_event(loop, event); },
                                   &status));
    }
    if (!m_pin) {
        Log("cannot open a capture pin at " + std::to_string(m_format->size.width) + "x" +
            std::to_string(m_format->size.height) + " (status " + StatusText(status) + "); trying again");
        // Only a lost connection is dropped; a live one is reused on the retry.
        if (m_connection->IsLost()) m_connection.reset();
        Arm(m_deviceTimer, m_deviceBackoff.Next());
        return;
    }
    m_deviceBackoff.Reset();
    Log("a consumer streams: capture pin open at " + std::to_string(m_format->size.width) + "x" +
        std::to_string(m_format->size.height));
}

// A live connection is reused, and a lost one is dropped before reopening.
bool CameraBridge::OpenConnection()
{
    if (m_connection && !m_connection->IsLost()) return true;
    m_connection.reset();
    // Opening a device starts its host in the machine folder: never in one that was removed.
    if (!std::filesystem::exists(zv::win32::ZvRoot())) {
        Quit("the machine folder " + zv::win32::ZvRoot() + " is gone");
        return false;
    }
    DWORD error = ERROR_SUCCESS;
    m_connection = devhost::HostConnection::Open(m_device.devicePath, &error);
    if (m_connection) {
        // The loss is forwarded as an event, so DeviceLost runs on the loop thread.
        m_connection->OnLost([loop = m_loop, event = m_lostEvent] { pw_loop_signal_event(loop, event); });
        return true;
    }
    // File not found means the device itself is gone, so the bridge quits instead of retrying.
    if (error == ERROR_FILE_NOT_FOUND) {
        Quit("the device \"" + m_device.friendlyName + "\" was removed");
        return false;
    }
    Log("cannot reach the device's host (error " + std::to_string(error) + "); trying again");
    Arm(m_deviceTimer, m_deviceBackoff.Next());
    return false;
}

void CameraBridge::ClosePin()
{
    if (m_pin) Log("no consumer streams: the capture pin is closed");
    ReplacePin(nullptr);
    // The host ends once its last client has gone; nobody watches, so nothing keeps it.
    m_connection.reset();
}

// Ignored unless the current connection is the lost one, so a late event after a reopen does
// nothing. A retry is armed only while a consumer still streams.
void CameraBridge::DeviceLost()
{
    if (!m_connection || !m_connection->IsLost()) return;
    Log("the device's host went away; opening the device again");
    ReplacePin(nullptr);
    m_connection.reset();
    if (m_format && m_streaming) Arm(m_deviceTimer, m_deviceBackoff.Next());
}

// Runs under the mutex, so the pin cannot be replaced while it is put on the device's clock.
void CameraBridge::PaceByClock()
{
    std::lock_guard lock(m_pinMutex);
    if (!m_pin) return;
    const NTSTATUS status = m_pin->PaceByClock();
    // The pin goes on delivering at each tick of its timer: twice the frames, each one whole.
    if (status != STATUS_SUCCESS && !m_connection->IsLost())
        Log("cannot put the capture pin on the device's clock (status " + StatusText(status) + ")");
}

// Runs each second. On a failed time read, m_registryWritten is set to the default value, and the
// device is looked up on every tick while the error lasts.
void CameraBridge::CheckStillWanted()
{
    if (!std::filesystem::exists(zv::win32::ZvRoot())) {
        Quit("the machine folder " + zv::win32::ZvRoot() + " is gone");
        return;
    }
    // The registry is read again only once it has changed: reading it costs more than a frame.
    std::error_code error;
    const auto written = std::filesystem::last_write_time(zv::win32::RegistryStorePath(), error);
    if (!error && written == m_registryWritten) return;
    m_registryWritten = error ? std::filesystem::file_time_type() : written;
    if (!devhost::FindDeviceByPath(m_device.devicePath)) Quit("the device \"" + m_device.friendlyName + "\" was removed");
}

// An empty reason, as on SIGTERM or SIGINT, quits without a log line.
void CameraBridge::Quit(const std::string& why)
{
    if (!why.empty()) Log(why + "; ending");
    pw_main_loop_quit(m_mainLoop);
}

}  // namespace zv::camerabridge
