// A network of a test's own for the programs a gui test starts, so that the addresses and ports
// they use are the test's alone: made where the test may make one and the X display can be reached
// from inside (through its socket on the file system; its abstract socket lies in the machine's
// network). Include before program_screen_fixture.h: Xlib's macros would spoil this header.
#pragma once

#include "platform/testing/private_network.h"
#include "platform/testing/test_process.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zv::app::testing {

class ProgramNetwork {
public:
    ProgramNetwork() : m_network(std::make_unique<zv::testing::PrivateNetwork>())
    {
        m_unavailable = m_network->Unavailable();
        if (m_unavailable.empty()) {
            const zv::testing::RunResult display =
                zv::testing::RunProcess(m_network->Wrap({"xdotool", "getdisplaygeometry"}),
                                        zv::testing::CurrentEnvironment(), std::chrono::seconds(20));
            if (!display.Success())
                m_unavailable = "the X display cannot be reached from it: " + display.Describe();
        }
        if (m_unavailable.empty())
            m_launcher = m_network->Wrap({});
        else
            m_network.reset();
    }

    // Whether the network was made; else the programs run in the machine's, and Unavailable()
    // says why.
    bool Made() const { return m_network != nullptr; }
    const std::string& Unavailable() const { return m_unavailable; }
    // The command line (a prefix) that runs a program inside; empty when not made.
    const std::vector<std::string>& Launcher() const { return m_launcher; }

private:
    std::unique_ptr<zv::testing::PrivateNetwork> m_network;
    std::string m_unavailable;
    std::vector<std::string> m_launcher;
};

} // namespace zv::app::testing
