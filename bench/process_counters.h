// What a benchmark reads of another process (a device host, the camera bridge): its CPU time and
// its context switches so far.
#pragma once

#include <time.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace zv::bench {

// CPU time of a process in nanoseconds (user and system), to the nanosecond: /proc's figures
// count whole clock ticks, too coarse for a process that works a few milliseconds a second.
inline std::int64_t ProcessCpuNs(int pid)
{
    clockid_t clock;
    timespec used{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) return 0;
    return used.tv_sec * 1'000'000'000LL + used.tv_nsec;
}

// Context switches of a process so far (every thread's, voluntary and not): each one is a wake-up,
// which costs far more than the instructions it runs on a virtual machine.
inline std::int64_t ContextSwitches(int pid)
{
    std::int64_t total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stoll(line.substr(line.find(':') + 1));
    }
    return total;
}

}  // namespace zv::bench
