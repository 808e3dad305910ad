// The camera bridge end to end at 640x480 and 30 frames a second, for each format a consumer may
// take: a writer writes numbered frames to the device as the main program does, the bridge
// publishes the device on a private PipeWire, and a PipeWire consumer in this process reads each
// frame's number back from its pixels. Reported per format: frames delivered per second, the
// bridge's CPU per delivered frame beside one cold copy of a 640x480 frame (and their ratio), and
// the time from the write to the consumer's buffer (median and 99th percentile) in frame
// intervals. Only the steady state counts: a warm-up second passes before the window opens.
#include "bench/camera_bridge/published_camera.h"
#include "bench/process_counters.h"
#include "platform/ks/camera_channel_formats.h"
#include "platform/ks/devhost/host_connection.h"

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
using zv::bench::NowNs;
using zv::bench::ProcessCpuNs;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned char kFormatIndex = 6;  // 640x480
constexpr std::uint32_t kWidth = kCameraFormatSizes[kFormatIndex].width, kHeight = kCameraFormatSizes[kFormatIndex].height;
constexpr std::size_t kFrameBytes = kCameraFormatSizes[kFormatIndex].FrameBytes();
constexpr auto kInterval = std::chrono::nanoseconds(33'333'333);
constexpr auto kWarmUp = 1s;
constexpr auto kWindow = 4s;
// The frame's number: 16 blocks of 40 x 16 pixels along the picture's top, white for a 1 bit.
constexpr int kBits = 16, kBlockWidth = 40, kBlockRows = 16;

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
    FrameWriteHeader{kFormatIndex, 0}.WriteTo(block.data());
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

    // A buffer of the consumer's: the number read from its pixels.
    void Seen(const Format& format, const spa_data& data, std::int64_t now)
    {
        const auto* plane = static_cast<const std::uint8_t*>(data.data) + data.chunk->offset;
        const std::size_t stride =
            data.chunk->stride > 0 ? std::size_t(data.chunk->stride) : kWidth * std::size_t(format.bytesPerPixel);
        std::uint32_t number = 0;
        for (int bit = 0; bit < kBits; ++bit) {
            const std::size_t x = std::size_t(bit) * kBlockWidth + kBlockWidth / 2;
            if (plane[(kBlockRows / 2) * stride + x * std::size_t(format.bytesPerPixel)] > 128) number |= 1u << bit;
        }
        ++frames;
        std::lock_guard lock(mutex);
        firstSeen.try_emplace(number, now);
    }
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
    zv::bench::PublishedCamera camera;
    if (!camera.Start(argc, argv)) return 1;
    DWORD error = 0;
    const auto writer = zv::devhost::HostConnection::Open(camera.DevicePath(), &error);
    if (!writer) {
        std::fprintf(stderr, "cannot open the virtual camera (error %lu)\n", static_cast<unsigned long>(error));
        return 1;
    }
    zv::testing::BackgroundProcess& bridge = camera.Bridge();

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
        zv::bench::PipeWireConsumer consumer(camera.Node(), format.spa, kWidth, kHeight,
                                             [&](const spa_data& data, std::int64_t now) { arrivals.Seen(format, data, now); });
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
    return status;
}
