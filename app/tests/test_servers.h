// The servers of the program in tests: nothing a test starts asks the machine's resolver or
// network for them, and a test points one at a server of its own.
#pragma once

#include "platform/win32/registry_key.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::app::testing {

// The hosts of the program's URLs (login and status, pages, the three update servers).
inline const char* const kServerHosts[] = {"host.zelvante.example", "www.zelvante.example", "update1.zelvante.example",
                                           "update2.zelvante.example", "update3.zelvante.example"};

// Points the program's server `host` at `address` ("name:port") in the machine's profile.
inline void PointServerAt(const std::string& host, const std::string& address)
{
    zv::win32::Key servers = zv::win32::Key::Create(HKEY_CURRENT_USER, "Software\\Kestrova\\Zelvante\\Servers");
    ASSERT_TRUE(servers.SetValue(host.c_str(), REG_SZ, address.c_str(), address.size() + 1)) << host;
}

// Every server of the machine's profile loopback port 0, where nothing can listen (a connection is
// refused at once): nothing a test starts asks the machine's resolver or network until the test
// points a server at one of its own.
inline void PointServersAtNothing()
{
    for (const char* host : kServerHosts)
        PointServerAt(host, "127.0.0.1:0");
}

} // namespace zv::app::testing
