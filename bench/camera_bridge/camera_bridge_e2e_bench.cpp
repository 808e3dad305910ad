// The camera bridge end to end at 640x480 and 30 frames a second, for each format a consumer may
// take: a writer writes numbered frames to the device as the main program does, the bridge
// publishes the device on a private PipeWire, and a PipeWire consumer in this process reads each
// frame's number back from its pixels. Reported per format: frames delivered per second, the
// bridge's CPU per delivered frame beside one cold copy of a 640x480 frame (and their ratio), and
// the time from the write to the consumer's buffer (median and 99th percentile) in frame
// intervals. Only the steady state counts: a warm-up second passes before the window opens.
#include "bench/process_counters.h"
#include "platform/ks/camera_bridge/camera_bridge.h"
#include "platform/ks/devhost/device_records.h"
#include "platform/ks/devhost/host_connection.h"
#include "platform/testing/private_pipewire.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using zv::bench::ContextSwitches;
using zv::bench::ProcessCpuNs;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t kWidth = 640, kHeight = 480;
constexpr std::size_t kFrameBytes = kWidth * 3 * kHeight;
constexpr unsigned char kFormatIndex = 6;  // 640x480
constexpr auto kInterval = std::chrono::nanoseconds(33'333'333);
constexpr auto kWarmUp = 1s;
constexpr auto kWindow = 4s;
// The frame's number: 16 blocks of 40 x 16 pixels along the picture's top, white for a 1 bit.
constexpr int kBits = 16, kBlockWidth = 40, kBlockRows = 16;

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A frame block as the main program writes it: header, then bottom-up BGR rows with the number.
void Number(std::vector<unsigned char>& block, std::uint32_t number)
{
    for (int bit = 0; bit < kBits; ++bit) {
        const unsigned char value = (number >> bit) & 1 ? 255 : 0;
        for (int row = 0; row < kBlockRows; ++row) {
            unsigned char* line = block.data() + std::size_t(kHeight - 1 - row) * kWidth * 3;  // from the top
            std::memset(line + std::size_t(bit) * kBlockWidth * 3, value, kBlockWidth * 3);
        }
    }
    block[0] = kFormatIndex;
    std::memset(block.data() + 1, 0, 4);
}

struct Format {
    const char* name;
    spa_video_format spa;
    int bytesPerPixel;  // of plane 0, whose first byte of a pixel is read: blue, or luma
};
constexpr Format kFormats[] = {{"YUY2", SPA_VIDEO_FORMAT_YUY2, 2},
                               {"NV12", SPA_VIDEO_FORMAT_NV12, 1},
                               {"I420", SPA_VIDEO_FORMAT_I420, 1},
                               {"BGRA", SPA_VIDEO_FORMAT_BGRA, 4},
                               {"BGR", SPA_VIDEO_FORMAT_BGR, 3}};

// What the consumer saw: the arrival time of each number's first frame.
struct Arrivals {
    std::mutex mutex;
    std::map<std::uint32_t, std::int64_t> firstSeen;
    std::atomic<std::uint64_t> frames{0};
};

class Consumer {
public:
    Consumer(const std::string& node, const Format& format, Arrivals& arrivals) : m_format(format), m_arrivals(arrivals)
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
                table.process = [](void* data) { static_cast<Consumer*>(data)->Process(); };
                return table;
            }();
            pw_stream_add_listener(m_stream, &m_listener, &events, this);
            std::uint8_t buffer[512];
            spa_pod_builder builder;
            spa_pod_builder_init(&builder, buffer, sizeof buffer);
            spa_rectangle size{kWidth, kHeight};
            spa_fraction rate{30, 1};
            const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(format.spa),
                SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
            pw_stream_connect(m_stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                              static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
        }
        pw_thread_loop_unlock(m_loop);
    }
    ~Consumer()
    {
        pw_thread_loop_lock(m_loop);
        if (m_stream != nullptr) pw_stream_destroy(m_stream);
        if (m_core != nullptr) pw_core_disconnect(m_core);
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
        pw_context_destroy(m_context);
        pw_thread_loop_destroy(m_loop);
    }

private:
    void Process()
    {
        pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream);
        if (buffer == nullptr) return;
        const std::int64_t now = NowNs();
        const spa_data& data = buffer->buffer->datas[0];
        if (data.data != nullptr && data.chunk->size > 0) {
            const auto* plane = static_cast<const std::uint8_t*>(data.data) + data.chunk->offset;
            const std::size_t stride = data.chunk->stride > 0 ? std::size_t(data.chunk->stride) : kWidth * std::size_t(m_format.bytesPerPixel);
            std::uint32_t number = 0;
            for (int bit = 0; bit < kBits; ++bit) {
                const std::size_t x = std::size_t(bit) * kBlockWidth + kBlockWidth / 2;
                if (plane[(kBlockRows / 2) * stride + x * std::size_t(m_format.bytesPerPixel)] > 128) number |= 1u << bit;
            }
            ++m_arrivals.frames;
            std::lock_guard lock(m_arrivals.mutex);
            m_arrivals.firstSeen.try_emplace(number, now);
        }
        pw_stream_queue_buffer(m_stream, buffer);
    }

    const Format& m_format;
    Arrivals& m_arrivals;
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

// One cold copy of a frame: sources and destinations rotate among more frames than the caches hold.
double ColdCopyNs()
{
    constexpr std::size_t kFrames = 48;
    std::vector<unsigned char> from(kFrameBytes * kFrames, 1), to(kFrameBytes * kFrames, 2);
    std::vector<double> times;
    for (std::size_t round = 0; round < 4 * kFrames; ++round) {
        const std::size_t frame = round % kFrames;
        const auto start = Clock::now();
        std::memcpy(to.data() + frame * kFrameBytes, from.data() + frame * kFrameBytes, kFrameBytes);
        times.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count()));
    }
    return Percentile(times, 0.5);
}

}  // namespace

int main(int argc, char** argv)
{
    zv::win32::testing::TempZvRoot root;
    setenv("ZV_DEVHOST_IDLE_MS", "1000", 1);
    zv::testing::PrivatePipeWire desktop;
    if (!desktop.Start()) {
        std::fprintf(stderr, "private PipeWire: %s\n%s", desktop.Error().c_str(), desktop.LogTail().c_str());
        return 1;
    }
    // This process's consumer reaches the private PipeWire; set before PipeWire's threads start.
    for (const auto& [name, value] : desktop.Environment()) setenv(name.c_str(), value.c_str(), 1);
    pw_init(&argc, &argv);
    const std::optional<std::string> path = zv::devhost::CreateVirtualCameraRecord(ZV_DRIVER_PATH);
    const auto device = path ? zv::devhost::FindDeviceByPath(*path) : std::nullopt;
    DWORD error = 0;
    const auto writer = path ? zv::devhost::HostConnection::Open(*path, &error) : nullptr;
    if (!device || !writer) {
        std::fprintf(stderr, "no virtual camera (error %lu)\n", static_cast<unsigned long>(error));
        return 1;
    }
    const std::string node = zv::camerabridge::NodeNameOf(device->instanceId);
    zv::testing::EnvironmentVariables environment = desktop.ClientEnvironment();
    environment["ZV_ROOT"] = root.Path();
    zv::testing::BackgroundProcess bridge;
    if (!bridge.Start({ZV_CAMERA_BRIDGE_PATH}, environment, desktop.LogFolder() + "/bridge.log") ||
        !desktop.WaitForNode(node, 10s)) {
        std::fprintf(stderr, "the bridge did not publish %s:\n%s", node.c_str(), bridge.Output().c_str());
        return 1;
    }

    // The main program's side: a numbered frame every interval, each write's time kept.
    std::mutex writesMutex;
    std::map<std::uint32_t, std::int64_t> writes;
    std::atomic<bool> writing{true};
    std::thread writerThread([&] {
        std::vector<unsigned char> block(kFrameBytes, 90);
        auto due = Clock::now();
        for (std::uint32_t number = 1; writing; ++number) {
            Number(block, number & 0xFFFF);
            ULONG_PTR written = 0;
            {
                std::lock_guard lock(writesMutex);
                writes[number & 0xFFFF] = NowNs();
            }
            writer->DeviceWrite(block.data(), static_cast<ULONG>(block.size()), &written);
            due += kInterval;
            std::this_thread::sleep_until(due);
        }
    });

    const double copyNs = ColdCopyNs();
    std::printf("640x480 at 30 frames a second; one cold copy of a frame: %.1f us\n\n", copyNs / 1000);
    std::printf("%-6s %9s %15s %10s %8s %14s %14s %10s\n", "format", "frames/s", "bridge us/frame", "x copy", "goal",
                "latency p50", "latency p99", "switches");
    const double intervalMs = std::chrono::duration<double, std::milli>(kInterval).count();
    int status = 0;
    for (const Format& format : kFormats) {
        Arrivals arrivals;
        Consumer consumer(node, format, arrivals);
        std::this_thread::sleep_for(kWarmUp);
        const std::uint64_t framesBefore = arrivals.frames;
        const std::int64_t cpuBefore = ProcessCpuNs(bridge.Pid());
        const std::int64_t switchesBefore = ContextSwitches(bridge.Pid());
        const std::int64_t windowStart = NowNs();
        std::this_thread::sleep_for(kWindow);
        const std::int64_t cpuUsed = ProcessCpuNs(bridge.Pid()) - cpuBefore;
        const std::int64_t switches = ContextSwitches(bridge.Pid()) - switchesBefore;
        const std::uint64_t frames = arrivals.frames - framesBefore;
        std::vector<double> latencies;
        {
            std::scoped_lock lock(arrivals.mutex, writesMutex);
            for (const auto& [number, seen] : arrivals.firstSeen) {
                const auto written = writes.find(number);
                if (written != writes.end() && written->second >= windowStart && seen > written->second)
                    latencies.push_back(double(seen - written->second) / 1e6);
            }
        }
        const double perFrame = frames > 0 ? double(cpuUsed) / double(frames) : 0;
        const bool packed = std::strcmp(format.name, "BGRA") == 0 || std::strcmp(format.name, "BGR") == 0;
        const double p50 = Percentile(latencies, 0.5), p99 = Percentile(latencies, 0.99);
        std::printf("%-6s %9.1f %15.1f %10.2f %8s %8.1f ms %4.2f %8.1f ms %4.2f %10.1f\n", format.name,
                    double(frames) / std::chrono::duration<double>(kWindow).count(), perFrame / 1000, perFrame / copyNs,
                    packed ? "<= 1.5" : "<= 3", p50, p50 / intervalMs, p99, p99 / intervalMs,
                    frames > 0 ? double(switches) / double(frames) : 0.0);
        if (frames == 0) status = 1;
    }
    std::printf("\nswitches: the bridge's context switches per delivered frame\nlatency: from the write to the consumer's buffer, in ms and in frame intervals (goals: p50 <= 1, p99 <= 2)\n");
    writing = false;
    writerThread.join();
    bridge.Stop();
    pw_deinit();
    return status;
}
