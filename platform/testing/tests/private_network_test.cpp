/*
 * Tests ProgramListeningOn and PrivateNetwork. The first test holds a TCP socket in this process.
 * It checks that ProgramListeningOn names this process while the socket listens, does not report
 * it when the socket is only bound, and does not report it once the socket is closed. The second
 * test holds a port outside the private network. It then runs a listener on that same port number
 * inside the network, and a connector that must get the listener's reply.
 */
#include "platform/testing/port_listener.h"
#include "platform/testing/private_network.h"
#include "platform/testing/test_process.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <chrono>
#include <string>
#include <thread>

namespace zt = zv::testing;

namespace {

std::string OwnName()
{
    // This is the kernel's short name for the test process, at most 15 characters.
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

struct PortCase {
    const char* name;
    int family;
    bool listens;
};

class ProgramListeningOnTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(ProgramListeningOnTest, NamesThisProgramWhileItListensAndNothingOnceItStops)
{
    // For example, "name (pid 1234)" is what the holder string must contain.
    const std::string self = OwnName() + " (pid " + std::to_string(::getpid()) + ")";
    // The port is kept after the socket's scope ends, so it can be checked again once the socket
    // is closed.
    std::uint16_t port = 0;
    {
        const zt::TcpPort held(GetParam().family, 0, GetParam().listens);
        ASSERT_EQ(held.Error(), "");
        port = held.Port();
        const std::optional<std::string> holder = zt::ProgramListeningOn(port);
        if (GetParam().listens) {
            ASSERT_TRUE(holder.has_value());
            EXPECT_NE(holder->find(self), std::string::npos) << *holder;
        } else {
            EXPECT_FALSE(holder.has_value()) << *holder;
        }
    }
    // After closing, another program may take the port, so the check is only that this process is
    // no longer named.
    const std::optional<std::string> after = zt::ProgramListeningOn(port);
    EXPECT_TRUE(!after || after->find(self) == std::string::npos) << *after;
}

// The lambda turns each case's name field into its test name.
INSTANTIATE_TEST_SUITE_P(Sockets, ProgramListeningOnTest,
                         ::testing::Values(PortCase{"ListeningIPv4", AF_INET, true},
                                           PortCase{"ListeningIPv6", AF_INET6, true},
                                           PortCase{"BoundOnly", AF_INET, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Listens on 127.0.0.1 at the port given and answers one connection with "inside".
constexpr const char* kListener = R"py(import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(1)
print("listening", flush=True)
connection, _ = server.accept()
connection.sendall(b"inside")
connection.close()
)py";

// Connects to 127.0.0.1 at the port given and prints what it is told.
constexpr const char* kConnector = R"py(import socket, sys
client = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
client.settimeout(10)
print(client.recv(16).decode())
)py";

TEST(PrivateNetworkTest, ProgramsInsideShareALoopbackWhereThePortsHeldOutsideAreFree)
{
    const zt::PrivateNetwork network;
    if (!network.Unavailable().empty())
        GTEST_SKIP() << "no private network here: " << network.Unavailable();
    const zt::TcpPort outside(AF_INET, 0);
    ASSERT_EQ(outside.Error(), "");
    const std::string port = std::to_string(outside.Port());

    zt::BackgroundProcess listener;
    // The listener only prints "listening" after listen(), so the connector is started only once
    // connections can be accepted.
    ASSERT_TRUE(listener.Start(network.Wrap({"python3", "-c", kListener, port}), zt::CleanEnvironment()))
        << listener.Output();
    // The wait gives up early if the listener exits, so a failure shows up right away and is not
    // delayed by the full 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (listener.Output().find("listening") == std::string::npos && listener.Running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(listener.Output().find("listening"), std::string::npos) << listener.Output();

    // Connects to the same port number. This succeeds only if it shares the listener's loopback,
    // not the one where `outside` holds the port.
    const zt::RunResult connector = zt::RunProcess(network.Wrap({"python3", "-c", kConnector, port}),
                                                   zt::CleanEnvironment(), std::chrono::seconds(20));
    EXPECT_TRUE(connector.Success()) << connector.Describe();
    // Python's print adds the trailing newline.
    EXPECT_EQ(connector.output, "inside\n");
    // The listener exits by itself after answering one connection.
    EXPECT_TRUE(listener.WaitForExit(std::chrono::seconds(20))) << listener.Output();
    EXPECT_TRUE(listener.Status().Success()) << listener.Output();
}

}  // namespace
