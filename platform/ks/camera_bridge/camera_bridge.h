// The bridge between one virtual camera device and PipeWire: a capture client of the device like
// any other, and the device's PipeWire node. The node is published while PipeWire runs (and again
// after it restarts); a capture pin is open only while a consumer streams, at the consumer's size,
// so the main program writes nothing for a camera nobody watches. When the device's host goes
// away (killed, or restarted for a new driver) the pin is opened again on a new host while the
// consumer keeps its stream. The bridge ends on SIGTERM or SIGINT, when its device is removed, or
// when its machine folder (ZV_ROOT) is gone.
#pragma once

#include "platform/ks/camera_bridge/camera_offer.h"
#include "platform/ks/camera_bridge/pin_reader.h"
#include "platform/ks/camera_bridge/pipewire_camera.h"
#include "platform/ks/devhost/device_records.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct pw_main_loop;
struct pw_loop;
struct spa_source;

namespace zv::camerabridge {

// node.name of a device's node: "zelvante_input." and its instance id, lower-cased, with every
// character other than a letter or digit made '-'.
std::string NodeNameOf(const std::string& instanceId);

// Waits that grow from a tenth of a second to one second: retries that never spin, and that find
// PipeWire back within about a second of its return.
class Backoff {
public:
    std::chrono::milliseconds Next();
    void Reset() { m_next = kFirst; }

private:
    static constexpr std::chrono::milliseconds kFirst{100};
    static constexpr std::chrono::milliseconds kLast{1000};
    std::chrono::milliseconds m_next = kFirst;
};

class CameraBridge final : public PipeWireCamera::Listener {
public:
    explicit CameraBridge(const devhost::DeviceInterfaceRecord& device);
    ~CameraBridge();
    CameraBridge(const CameraBridge&) = delete;
    CameraBridge& operator=(const CameraBridge&) = delete;

    // Serves until the bridge's end; 0 for an orderly end, 1 when it could not start.
    int Run();

private:
    // PipeWireCamera::Listener, on the loop's thread.
    void FormatChanged(const std::optional<ChosenFormat>& format) override;
    void StreamingChanged(bool streaming) override;
    bool UseFrame(const std::function<void(const std::uint8_t* frame, std::size_t stride)>& use) override;
    void ConnectionLost(const std::string& why) override;

    void ConnectPipeWire();
    // Reads the device's offer when not known yet; false (a retry planned) when it cannot.
    bool EnsureOffer();
    // Opens or closes the pin as the consumers' format and state want it.
    void UpdatePin();
    bool OpenConnection();
    void ClosePin();
    void DeviceLost();
    // The pin's first frame went out: from now on it runs on the host's clock.
    void PaceByClock();
    void CheckStillWanted();
    void Quit(const std::string& why);
    void Arm(spa_source* timer, std::chrono::milliseconds delay, std::chrono::milliseconds repeat = {});
    // The pin changes under m_pinMutex: PipeWire's data thread reads its frames.
    void ReplacePin(std::unique_ptr<PinReader> pin);

    const devhost::DeviceInterfaceRecord m_device;
    const NodeIdentity m_identity;
    pw_main_loop* m_mainLoop = nullptr;
    pw_loop* m_loop = nullptr;
    spa_source* m_lostEvent = nullptr;
    spa_source* m_firstFrameEvent = nullptr;
    spa_source* m_pipeWireTimer = nullptr;
    spa_source* m_deviceTimer = nullptr;
    spa_source* m_watchTimer = nullptr;
    std::unique_ptr<PipeWireCamera> m_camera;
    Backoff m_pipeWireBackoff;
    Backoff m_deviceBackoff;
    bool m_pipeWireMissingSaid = false;
    std::filesystem::file_time_type m_registryWritten;  // when the device was last looked for

    std::optional<CameraOffer> m_offer;
    std::optional<ChosenFormat> m_format;
    bool m_streaming = false;
    std::shared_ptr<devhost::HostConnection> m_connection;
    std::mutex m_pinMutex;
    std::unique_ptr<PinReader> m_pin;
};

}  // namespace zv::camerabridge
