// The processes a program started, read from /proc: its helpers (a browser engine's web
// processes, say) are descendants, some of them through a sandbox launcher in between.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zv::testing {

// The web engine's page process (WebKitGTK's), as the kernel names it: cut to 15 characters.
inline constexpr const char* kWebEngineProcess = "WebKitWebProces";

struct ProcessEntry {
    pid_t parent = 0;
    std::string name; // the kernel's short name (its first 15 characters)
};

// Every process now, by id.
inline std::map<pid_t, ProcessEntry> Processes()
{
    std::map<pid_t, ProcessEntry> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue; // ended meanwhile
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size())
            continue;
        ProcessEntry process;
        process.name = line.substr(open + 1, close - open - 1);
        process.parent = static_cast<pid_t>(std::stol(line.substr(close + 4)));
        found[static_cast<pid_t>(std::stol(id))] = process;
    }
    return found;
}

// The descendants of `root` whose short name is `name`.
inline std::vector<pid_t> DescendantsNamed(pid_t root, const std::string& name)
{
    const std::map<pid_t, ProcessEntry> processes = Processes();
    const auto descends = [&](pid_t pid) {
        for (auto at = processes.find(pid); at != processes.end(); at = processes.find(at->second.parent)) {
            if (at->second.parent == root)
                return true;
        }
        return false;
    };
    std::vector<pid_t> found;
    for (const auto& [pid, process] : processes) {
        if (process.name == name && descends(pid))
            found.push_back(pid);
    }
    return found;
}

} // namespace zv::testing
