// The window's ports named as network entries in [Ports]: numbered with their address (the port list's
// tooltip), opened through the sio_* seam, RTU frames going to a serial server as they are and to a
// Modbus TCP gateway as MBAP requests, a server that goes away failing like an unplugged adapter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <thread>

#include "protocol/Modbus.h"
#include "serial/NetworkPortLibrary.h"
#include "serial/PortMap.h"
#include "support/FakeSerialLibrary.h"
#include "support/SimProcess.h"

namespace {
// Qt's sockets want an application object.
QCoreApplication& application() {
    // QCoreApplication keeps a reference to argc and the argv pointer, so these have to live as
    // long as the application; hence static, not local.
    static int argc = 1;
    static char name[] = "net_tests";
    static char* argv[] = {name, nullptr};
    // Built at the first call and shared by the tests after it, since Qt allows one application
    // object in a process.
    static QCoreApplication app(argc, argv);
    return app;
}

// What the library gives for port `n` within two seconds, until `size` bytes have come.
ByteArray readUpTo(SerialLibrary& library, int n, std::size_t size) {
    // A read may bring part of a frame or nothing yet, so the pieces are gathered here. Both a
    // failed read and the end of the time give back what has come so far, and the caller sees a
    // short size. A last piece may also carry the result past `size`, so comparing the size
    // exactly catches surplus bytes too.
    ByteArray bytes;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         bytes.size() < size && std::chrono::steady_clock::now() < until;) {
        std::uint8_t chunk[64];
        const int got = library.sio_read(n, chunk, sizeof chunk);
        // A negative result is an error and not a count; it must not reach the insert below.
        if (got < 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return bytes;
}

// The request as an RTU frame to station 1 for eight registers. Its reply takes 21 bytes: station,
// function and byte count, 16 of data, 2 of check.
const ByteArray ReadTemperatures = modbus::encode(modbus::Read(1, 0x0028, 8));
// The last two have to match the COM12 and COM13 keys the test writes to the settings. The first
// has no entry there, and is the one port the fake library agrees to open.
constexpr int Serial = 3, RtuPort = 12, GatewayPort = 13;
}  // namespace

TEST(NetworkPorts, PortsEntriesNameTheNetworkAndTheFramesGoThere) {
    application();
    SimProcess rtu({"--tcp", "127.0.0.1:0", "--temps", "23.5", "--quiet"});
    SimProcess gateway({"--modbus-tcp", "127.0.0.1:0", "--temps", "23.5", "--quiet"});
    QTemporaryDir dir;
    QSettings settings(dir.filePath("tmx810-config.conf"), QSettings::IniFormat);
    // The sims' own addresses go in, since their ports are picked at start. The scheme in front of
    // the address is what tells the two framings apart.
    settings.setValue("Ports/COM12", QString::fromStdString(rtu.device()));
    settings.setValue("Ports/COM13", QString::fromStdString(gateway.device()));
    const PortMap::Named named = PortMap::namedPorts(settings);
    EXPECT_EQ(named.at(RtuPort).toStdString(), rtu.device()) << "the port list's tooltip is the address";
    const PortMap ports(named, {"/dev/ttyUSB0"});

    FakeSerialLibrary devices;
    devices.openable = {Serial};
    NetworkPortLibrary library(ports, devices);
    EXPECT_EQ(library.sio_open(Serial), 0) << "a device's port goes to the serial library";
    for (const int n : {RtuPort, GatewayPort}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(library.sio_open(n), 0);
        EXPECT_EQ(library.sio_ioctl(n, 5, 3), 0);
        // The same RTU bytes are written to both ports. The count returned is that of the caller's
        // frame, also on the gateway port, where a request of another form goes over the network.
        ASSERT_EQ(library.sio_write(n, ReadTemperatures.data(), static_cast<int>(ReadTemperatures.size())),
                  static_cast<int>(ReadTemperatures.size()));
        const ByteArray reply = readUpTo(library, n, 21);
        ASSERT_EQ(reply.size(), 21u);
        EXPECT_TRUE(modbus::HasValidCheck(reply)) << "the gateway's reply comes back as the RTU frame";
        // The one temperature given to the sim, 23.5, stands for all eight channels, and each
        // register holds it in tenths: 235.
        EXPECT_EQ(std::get<modbus::Values>(modbus::parse(modbus::Read(1, 0x0028, 8), reply)).registers,
                  std::vector<std::uint16_t>(8, 235));
    }
}

TEST(NetworkPorts, AServerThatGoesAwayFailsLikeAnUnpluggedAdapterAndOpensAgain) {
    application();
    // Held by pointer so that the server can be ended and started again in the middle of the test.
    auto server = std::make_unique<SimProcess>(std::vector<std::string>{"--tcp", "127.0.0.1:0", "--quiet"});
    // Kept for the restart: the port was picked by the system, and the port map goes on naming
    // this one.
    const std::string address = server->device();
    const PortMap ports({{RtuPort, QString::fromStdString(address)}}, {});
    FakeSerialLibrary devices;
    NetworkPortLibrary library(ports, devices);
    ASSERT_EQ(library.sio_open(RtuPort), 0);
    server.reset();
    std::uint8_t chunk[8];
    int got = 0;
    // Reads give zero or more until the close is noticed, which can take a moment, so up to 100
    // tries are made 10 ms apart. `got` keeps the last result for the check below.
    for (int tries = 0; tries < 100 && (got = library.sio_read(RtuPort, chunk, sizeof chunk)) >= 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LT(got, 0);
    EXPECT_EQ(library.lastError(RtuPort), PortError::Gone);
    // The port is still open to its caller although the server has gone; it is closed first, as a
    // program would before trying again.
    library.sio_close(RtuPort);
    // The two errors are told apart: an open port that loses its server is Gone, one that cannot
    // be opened is Unreachable.
    EXPECT_NE(library.sio_open(RtuPort), 0) << "nothing listens there now";
    EXPECT_EQ(library.lastError(RtuPort), PortError::Unreachable);

    server = std::make_unique<SimProcess>(
        std::vector<std::string>{"--tcp", address.substr(std::string("tcp://").size()), "--quiet"});
    ASSERT_EQ(library.sio_open(RtuPort), 0);
    // The result is not looked at here, because the 21 bytes come back only if the whole request
    // arrived.
    library.sio_write(RtuPort, ReadTemperatures.data(), static_cast<int>(ReadTemperatures.size()));
    EXPECT_EQ(readUpTo(library, RtuPort, 21).size(), 21u);
}
