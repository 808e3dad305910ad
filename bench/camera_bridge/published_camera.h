// The test bed of the camera benches: a virtual camera in a machine folder of its own, published by
// the bridge on a private PipeWire, and PipeWire consumers in this process that see each buffer.
#pragma once

#include "platform/ks/camera_bridge/camera_bridge.h"
#include "platform/ks/devhost/device_records.h"
#include "platform/testing/private_pipewire.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace zv::bench {

inline std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A stream of the node in one format and size, on a thread loop of its own. `frame` runs on that
// loop for every buffer with data, with the buffer's plane 0 and the time it was taken.
class PipeWireConsumer {
public:
    using FrameSeen = std::function<void(const spa_data& plane, std::int64_t nowNs)>;

    PipeWireConsumer(const std::string& node, spa_video_format format, std::uint32_t width, std::uint32_t height,
                     FrameSeen frame)
        : m_frame(std::move(frame))
    {
        m_loop = pw_thread_loop_new("bench-consumer", nullptr);
        pw_thread_loop_lock(m_loop);
        pw_thread_loop_start(m_loop);
        m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
        m_core = pw_context_connect(m_context, nullptr, 0);
        if (m_core != nullptr) {
            m_stream = pw_stream_new(m_core, "bench-consumer",
                                     pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                       PW_KEY_TARGET_OBJECT, node.c_str(), nullptr));
            static const pw_stream_events events = [] {
                pw_stream_events table{};
                table.version = PW_VERSION_STREAM_EVENTS;
                table.process = [](void* data) { static_cast<PipeWireConsumer*>(data)->Process(); };
                return table;
            }();
            pw_stream_add_listener(m_stream, &m_listener, &events, this);
            std::uint8_t buffer[512];
            spa_pod_builder builder;
            spa_pod_builder_init(&builder, buffer, sizeof buffer);
            spa_rectangle size{width, height};
            spa_fraction rate{30, 1};
            const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(format),
                SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
            pw_stream_connect(m_stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                              static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
        }
        pw_thread_loop_unlock(m_loop);
    }
    ~PipeWireConsumer()
    {
        pw_thread_loop_lock(m_loop);
        if (m_stream != nullptr) pw_stream_destroy(m_stream);
        if (m_core != nullptr) pw_core_disconnect(m_core);
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
        pw_context_destroy(m_context);
        pw_thread_loop_destroy(m_loop);
    }
    PipeWireConsumer(const PipeWireConsumer&) = delete;
    PipeWireConsumer& operator=(const PipeWireConsumer&) = delete;

private:
    void Process()
    {
        pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream);
        if (buffer == nullptr) return;
        const spa_data& data = buffer->buffer->datas[0];
        if (data.data != nullptr && data.chunk->size > 0) m_frame(data, NowNs());
        pw_stream_queue_buffer(m_stream, buffer);
    }

    FrameSeen m_frame;
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
};

// The virtual camera of the built driver, published by the bridge on a private PipeWire that this
// process's consumers reach.
class PublishedCamera {
public:
    // False, with the reason on standard error, when any part of it cannot be had.
    bool Start(int argc, char** argv)
    {
        setenv("ZV_DEVHOST_IDLE_MS", "1000", 1);
        if (!m_desktop.Start()) {
            std::fprintf(stderr, "private PipeWire: %s\n%s", m_desktop.Error().c_str(), m_desktop.LogTail().c_str());
            return false;
        }
        // Set before PipeWire's threads start.
        for (const auto& [name, value] : m_desktop.Environment()) setenv(name.c_str(), value.c_str(), 1);
        pw_init(&argc, &argv);
        m_pipeWireUp = true;
        const std::optional<std::string> path = zv::devhost::CreateVirtualCameraRecord(ZV_DRIVER_PATH);
        const auto device = path ? zv::devhost::FindDeviceByPath(*path) : std::nullopt;
        if (!device) {
            std::fprintf(stderr, "no virtual camera\n");
            return false;
        }
        m_devicePath = *path;
        m_node = zv::camerabridge::NodeNameOf(device->instanceId);
        zv::testing::EnvironmentVariables environment = m_desktop.ClientEnvironment();
        environment["ZV_ROOT"] = m_root.Path();
        if (!m_bridge.Start({ZV_CAMERA_BRIDGE_PATH}, environment, m_desktop.LogFolder() + "/bridge.log") ||
            !m_desktop.WaitForNode(m_node, std::chrono::seconds(10))) {
            std::fprintf(stderr, "the bridge did not publish %s:\n%s", m_node.c_str(), m_bridge.Output().c_str());
            return false;
        }
        return true;
    }
    ~PublishedCamera()
    {
        m_bridge.Stop();
        if (m_pipeWireUp) pw_deinit();
    }

    const std::string& DevicePath() const { return m_devicePath; }
    const std::string& Node() const { return m_node; }
    zv::testing::BackgroundProcess& Bridge() { return m_bridge; }

private:
    zv::win32::testing::TempZvRoot m_root;
    zv::testing::PrivatePipeWire m_desktop;
    std::string m_devicePath;
    std::string m_node;
    zv::testing::BackgroundProcess m_bridge;
    bool m_pipeWireUp = false;
};

}  // namespace zv::bench
