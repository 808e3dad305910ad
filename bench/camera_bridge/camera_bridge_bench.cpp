// ConvertFrame on 640 x 480 frames for every output format, by each path, beside a memcpy of the
// source frame. Sources and destinations rotate among enough frames to overflow the caches: a
// camera frame arrives every 33 ms and finds its memory cold. After the runs the program prints
// each case's time per frame and its multiple of the copy's.
#include "platform/ks/camera_bridge/frame_conversion.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zv::camerabridge;

constexpr std::uint32_t kWidth = 640, kHeight = 480;
constexpr std::size_t kSourceBytes = kWidth * 3 * kHeight;
// 59 MB of sources and as much again and more of destinations: far past a 32 MB L3.
constexpr std::size_t kFrames = 64;
constexpr std::size_t kPage = 4096;

struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using Block = std::unique_ptr<std::uint8_t[], FreeDeleter>;

// Page-aligned frames, as the shared memory of the device host and PipeWire's buffers are.
struct Frames {
    std::size_t spacing;
    Block bytes;

    Frames(std::size_t frameBytes, std::uint8_t seed)
        : spacing((frameBytes + kPage - 1) / kPage * kPage),
          bytes(static_cast<std::uint8_t*>(std::aligned_alloc(kPage, spacing * kFrames)))
    {
        for (std::size_t i = 0; i < spacing * kFrames; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 1920 + seed);
    }
    std::uint8_t* operator[](std::size_t frame) const { return bytes.get() + frame * spacing; }
};

const Frames& Sources()
{
    static const Frames frames(kSourceBytes, 1);
    return frames;
}

const Frames& Destinations()
{
    static const Frames frames(LayoutOf(PixelFormat::BGRA, kWidth, kHeight).bytes, 2);
    return frames;
}

void Copy(benchmark::State& state)
{
    const Frames& sources = Sources();
    const Frames& destinations = Destinations();
    std::size_t frame = 0;
    for (auto _ : state) {
        std::memcpy(destinations[frame], sources[frame], kSourceBytes);
        benchmark::ClobberMemory();
        frame = (frame + 1) % kFrames;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSourceBytes));
}

void Convert(benchmark::State& state, PixelFormat format, ConversionPath path)
{
    const Frames& sources = Sources();
    const Frames& destinations = Destinations();
    const FrameLayout layout = LayoutOf(format, kWidth, kHeight);
    std::size_t frame = 0;
    for (auto _ : state) {
        ConvertFrame(format, sources[frame], kWidth * 3, kWidth, kHeight, destinations[frame], layout, path);
        benchmark::ClobberMemory();
        frame = (frame + 1) % kFrames;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSourceBytes));
}

// Prints each case's time per frame and its multiple of the copy's once all runs are in; with
// repetitions, of the medians.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A median, when there is one, arrives after the runs it sums up and replaces them.
            const bool counted = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
            if (counted && run.iterations > 0) {
                m_order.try_emplace(run.run_name.function_name, m_order.size());
                m_seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::vector<std::string> names(m_order.size());
        for (const auto& [name, index] : m_order) names[index] = name;
        const auto copy = m_seconds.find("Copy");
        for (const std::string& name : names) {
            const double seconds = m_seconds[name];
            std::printf("%-26s %9.0f ns/frame", name.c_str(), seconds * 1e9);
            if (copy != m_seconds.end()) std::printf("  %5.2f x the copy", seconds / copy->second);
            std::printf("\n");
        }
    }

private:
    std::map<std::string, std::size_t> m_order;
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    const struct {
        PixelFormat format;
        const char* name;
    } formats[] = {{PixelFormat::YUY2, "YUY2"}, {PixelFormat::NV12, "NV12"}, {PixelFormat::I420, "I420"},
                   {PixelFormat::BGRA, "BGRA"}, {PixelFormat::BGR, "BGR"}};
    const struct {
        ConversionPath path;
        const char* name;
    } paths[] = {{ConversionPath::Fastest, "fastest"}, {ConversionPath::Ssse3, "ssse3"}, {ConversionPath::Portable, "portable"}};

    benchmark::RegisterBenchmark("Copy", Copy);
    for (const auto& format : formats)
        for (const auto& path : paths)
            benchmark::RegisterBenchmark((std::string("Convert/") + format.name + "/" + path.name).c_str(), Convert,
                                         format.format, path.path);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
