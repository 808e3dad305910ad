// The lock that keeps one copy of a program per place (a host per device, a camera bridge per
// machine folder): an exclusive flock held for the program's whole life, with the holder's pid
// written into the file.
#pragma once

#include <string>

#include "platform/ks/devhost/wire/wire_socket.h"

namespace zv::devhost {

enum class LockResult { Acquired, HeldByAnother, Failed };

class LockFile {
public:
    LockResult Acquire(const std::string& path, std::string* error);

private:
    UniqueFd m_fd;
};

}  // namespace zv::devhost
