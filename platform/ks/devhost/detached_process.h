// Programs that outlive the process that starts them (the device host, the camera bridge): started
// in a session of their own with their output in a log, and found and stopped later through the
// lock file each holds for its whole life (its pid written inside).
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zv::devhost {

// Starts `arguments` (the program first) detached from this process: its own session, reparented
// away, stdin on /dev/null, stdout and stderr appended to `logPath`, signals at their defaults.
// Returns its pid, or -1.
pid_t SpawnDetached(const std::vector<std::string>& arguments, const std::string& logPath);

// A process that has left: gone, or a zombie its new parent has not reaped yet.
bool ProcessGone(pid_t pid);

// True while some process holds the lock file.
bool LockHeld(const std::string& lockPath);

// Sends the holder of the lock `signal` (SIGTERM: end) and waits until it has gone (or let go of
// the lock). False when nobody held it or it did not go within `limit`.
bool SignalLockHolder(const std::string& lockPath, int signal, std::chrono::milliseconds limit);

// Program `name` for a companion program: $`variable` when set, else `name` beside this program,
// else `builtPath` (where this build made it; may be empty). Empty when none is found.
std::string FindCompanionProgram(const char* variable, const char* name, const char* builtPath);

}  // namespace zv::devhost
