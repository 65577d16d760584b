// tmx810ctl on network ports: every way a network port fails has its message and exit code; mbpoll, an
// independent Modbus TCP client, reads the virtual module as a gateway.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "CtlProcess.h"
#include "LoopbackPeer.h"
#include "support/SimProcess.h"

namespace {
// Returns what the command prints on standard output and drops its exit status. Callers add 2>&1
// so that an error text, even the shell's own about a command it cannot find, shows up in the
// failure message.
std::string run(const std::string& command) {
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe.get())) out += chunk;
    return out;
}

std::string portOf(const std::string& address) { return address.substr(address.rfind(':') + 1); }

// "tcp://127.0.0.1:PORT", built piece by piece (GCC 12's false -Wrestrict at -O3).
std::string loopback(std::uint16_t port) {
    std::string address = "tcp://127.0.0.1:";
    return address += std::to_string(port);
}

// mbpoll's line for a register: "[41]: \t200".
std::string mbpollLine(int reference, int value) {
    std::string line = "[";
    line += std::to_string(reference);
    line += "]: \t";
    return line += std::to_string(value);
}
}  // namespace

TEST(NetCommands, EachNetworkFailureHasItsMessageAndExitCode) {
    SimProcess rtu({"--tcp", "127.0.0.1:0", "--quiet"});
    SimProcess gateway({"--modbus-tcp", "127.0.0.1:0", "--quiet"});
    // Reading the request first makes sure that the client is connected and has sent before the
    // reset arrives; the failure is then a lost connection and not a refused one.
    LoopbackPeer resetting([](int fd) { LoopbackPeer::receive(fd), LoopbackPeer::reset(fd); });
    const FullListener full;
    const std::string unanswered = loopback(full.port());
    const std::string closed = loopback(ClosedPort());
    const std::string resets = loopback(resetting.port());
    // Station 9 is asked for twice on purpose: the plain TCP server stays silent, which ends in a
    // timeout and code 3, while the gateway answers with exception 0B and code 5. The name under
    // .invalid is reserved never to resolve. A port out of range is a usage error, code 1, found
    // without connecting.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"--port", closed}, 2, closed + ": connection refused (is the server running"},
        {{"--port", unanswered},
         2,
         unanswered + ": no connection within the time allowed (3000 ms; is the host up, or does a firewall"},
        {{"--port", "modbus-tcp://no-such-host.invalid:502"},
         2,
         "modbus-tcp://no-such-host.invalid:502: unknown host no-such-host.invalid"},
        {{"--port", "tcp://127.0.0.1:70000"}, 1, "the port is a number from 1 to 65535, not '70000'"},
        {{"--port", resets}, 11, resets + ": connection reset by the far end"},
        {{"--port", rtu.device(), "--station", "9", "--timeout", "100"},
         3,
         "no reply from station 9 within 100 ms"},
        {{"--port", gateway.device(), "--station", "9"},
         5,
         "exception from station 9: gateway target device failed to respond (0B)"},
    };
    for (const auto& c : cases) {
        // Each row begins with "--port", so args[1] is the address and names the failing row.
        SCOPED_TRACE(c.args[1]);
        const CtlResult r = RunCtl(with({"read", "id"}, c.args));
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(NetCommands, WatchGoesOnThroughAServerThatGoesAwayAndComesBack) {
    // Held by pointer so that the server can be ended and started anew in the middle of the test.
    auto sim = std::make_unique<SimProcess>(std::vector<std::string>{"--tcp", "127.0.0.1:0", "--quiet"});
    const std::string address = sim->device();
    CtlProcess watch(
        {"watch", "--port", address, "--interval", "0.2", "--format", "csv", "--timeout", "200"});
    // Waits until the watch has produced output, so that the server is taken away from a running
    // watch and not from one still starting.
    ASSERT_TRUE(watch.waitForLines(3));
    sim.reset();
    // Marks the end of the output so far; "ok" readings before this point must not count as a
    // recovery.
    const std::size_t before = watch.out().size();
    // The new server has to take the same port, as the watch keeps its address. The option wants
    // host and port alone, hence the scheme is cut off.
    sim = std::make_unique<SimProcess>(
        std::vector<std::string>{"--tcp", address.substr(std::string("tcp://").size()), "--quiet"});
    // Up to 100 waits of 50 ms give the watch about 5 seconds to read again, and the loop ends at
    // the first new reading.
    for (int tries = 0; tries < 100 && watch.out().find(",ok,", before) == std::string::npos; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The interrupt ends the watch, whose closing summary on standard error is checked below for
    // the link losses.
    watch.signal(SIGINT);
    const CtlResult r = watch.wait();
    const std::string after = r.out.substr(before);
    EXPECT_NE(r.out.find(",link-lost,"), std::string::npos) << r.out;
    EXPECT_NE(after.find(",ok,"), std::string::npos) << "read again once the server is back:\n" << r.out;
    EXPECT_NE(r.err.find(" link losses"), std::string::npos) << r.err;
}

TEST(NetCommands, MbpollReadsTheVirtualGateway) {
    SimProcess sim({"--modbus-tcp", "127.0.0.1:0", "--address", "1,3", "--temps", "20,21,22,23,24,25,26,27",
                    "--module-temp", "31.5", "--quiet"});
    const std::string port = portOf(sim.device());
    const std::string temps = run("mbpoll -m tcp -p " + port + " -a 3 -r 41 -c 8 -1 127.0.0.1 2>&1");
    // Registers hold tenths of a degree: channel 0 at 20 degrees reads 200 at reference 41, and
    // channel 7 at 27 degrees reads 270 at reference 48.
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_NE(temps.find(mbpollLine(41 + channel, 200 + 10 * channel)), std::string::npos) << temps;
    // The module temperature, 31.5 sent as 315, is read from station 1, so both stations given to
    // the one simulator are reached.
    EXPECT_NE(run("mbpoll -m tcp -p " + port + " -a 1 -r 6 -1 127.0.0.1 2>&1").find(mbpollLine(6, 315)),
              std::string::npos);
}
