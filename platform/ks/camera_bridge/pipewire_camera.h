// The virtual camera as one PipeWire node, the way a real camera is one: a Video/Source with the
// role Camera, offering every size of the device in the formats consumers take (YUY2 first, then
// NV12, I420, BGRA and BGR; one EnumFormat entry per size and format), at the device's frame rate.
// The node is its graph's driver: a cycle runs when a frame of the device arrives, so consumers
// get frames at the device's rate and none waits in a queue. Each frame is converted once, straight
// into the consumer's buffer.
//
// Everything here runs on the thread of the PipeWire loop it was made with, but for the delivery of
// frames: a frame's signal and its conversion run on PipeWire's data thread, so that a frame costs
// no wake-up of this loop.
#pragma once

#include "platform/ks/camera_bridge/camera_offer.h"
#include "platform/ks/camera_bridge/frame_conversion.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct pw_loop;

namespace zv::camerabridge {

struct NodeIdentity {
    std::string name;         // node.name: what consumers target
    std::string description;  // node.description: what people see ("Zelvante Capture")
};

struct ChosenFormat {
    PixelFormat format;
    CameraSize size;
};

// The formats of the node, in the order offered.
inline constexpr PixelFormat kOfferedFormats[] = {PixelFormat::YUY2, PixelFormat::NV12, PixelFormat::I420,
                                                  PixelFormat::BGRA, PixelFormat::BGR};

class PipeWireCamera {
public:
    class Listener {
    public:
        // The consumers' format, or nothing once it is cleared (the node suspended, or the last
        // consumer gone).
        virtual void FormatChanged(const std::optional<ChosenFormat>& format) = 0;
        // Whether the node streams to a consumer.
        virtual void StreamingChanged(bool streaming) = 0;
        // Runs `use` with the newest frame of the device (bottom-up BGR rows `stride` bytes apart,
        // at the chosen size) when one waits, and keeps the frame for it until it returns; false
        // when none waits. Called on PipeWire's data thread.
        virtual bool UseFrame(const std::function<void(const std::uint8_t* frame, std::size_t stride)>& use) = 0;
        // PipeWire went away or failed the node. Called from PipeWire's own handlers: the listener
        // disconnects the camera later, not from inside this call.
        virtual void ConnectionLost(const std::string& why) = 0;

    protected:
        ~Listener() = default;
    };

    PipeWireCamera(pw_loop* loop, Listener& listener);
    ~PipeWireCamera();
    PipeWireCamera(const PipeWireCamera&) = delete;
    PipeWireCamera& operator=(const PipeWireCamera&) = delete;

    // Connects to the PipeWire of this environment (XDG_RUNTIME_DIR, PIPEWIRE_REMOTE) and
    // publishes the node. False with the reason when PipeWire cannot be reached.
    bool Connect(const NodeIdentity& identity, const CameraOffer& offer, std::string* why);
    void Disconnect();
    bool Connected() const;

    // What tells the node that a new frame waits, from any thread: a cycle of the graph on
    // PipeWire's data thread then delivers it (nothing unless streaming). Valid for the camera's life.
    std::function<void()> FrameSignal() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zv::camerabridge
