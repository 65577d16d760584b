// tmx810ctl's one-shot commands against the virtual module, and against a far end that answers wrongly.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "CtlProcess.h"
#include "FarEnd.h"
#include "protocol/Modbus.h"
#include "support/SimProcess.h"

namespace {
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Channel 3 has failed; the temperatures read are the sensors' plus their offsets.
const std::vector<std::string> Module = {"--temps",       "21.5,-3.2,25,0,0.5,30,100,250",
                                         "--offsets",     "1.5,-2,0,0.3,-1,12.7,0,-12.8",
                                         "--types",       "K,J,R,S,T,E,B,N",
                                         "--module-temp", "31.4",
                                         "--fail",        "3",
                                         "--seed",        "7"};

// Each test gets a simulated module of its own, started with the settings above, so what one test
// writes is not there for the next. run() adds that module's port to the arguments; a test that
// needs another port, or names its own, calls RunCtl itself.
class Commands : public ::testing::Test {
  protected:
    SimProcess sim{Module};
    CtlResult run(const std::vector<std::string>& args) {
        return RunCtl(with(args, {"--port", sim.device()}));
    }
};
}  // namespace

TEST_F(Commands, EveryReadIsDecodedWithItsFieldNames) {
    const struct {
        const char* what;
        const char* header;
        const char* row;
    } cases[] = {
        {"temps", "ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8", "23.0,-5.2,fault,0.3,-0.5,42.7,100.0,237.2"},
        {"module-temp", "module", "31.4"},
        {"types", "type1,type2,type3,type4,type5,type6,type7,type8", "K,J,R,S,T,E,B,N"},
        {"offsets", "offset1,offset2,offset3,offset4,offset5,offset6,offset7,offset8",
         "1.5,-2.0,0.0,0.3,-1.0,12.7,0.0,-12.8"},
        {"station", "station,pending", "1,"},
        {"baud", "baud,pending", "9600,"},
        {"parity", "parity,pending", "none,"},
        {"stop-bits", "stop_bits,pending", "1,"},
        {"id", "id", "[0-9]+"},
        {"all",
         "station,baud,parity,stop_bits,id,module,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,offset1,offset2,offset3,"
         "offset4,"
         "offset5,offset6,offset7,offset8,type1,type2,type3,type4,type5,type6,type7,type8,pending",
         "1,9600,none,1,[0-9]+,31\\.4,23\\.0,-5\\.2,fault,.*,K,J,R,S,T,E,B,N,"},
    };
    // The temperatures expected are sensor plus offset: channel 1 gives 21.5 + 1.5 = 23.0 and
    // channel 8 gives 250 - 12.8 = 237.2. Channel 3 shows a fault although a temperature was set
    // for it.
    for (const auto& c : cases) {
        const CtlResult r = run({"read", c.what, "--format", "csv"});
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
        const std::string header = r.out.substr(0, r.out.find('\n'));
        EXPECT_EQ(header, c.header) << c.what;
        // The rows are patterns because the id may be any number. The match covers all that
        // follows the header's line break, not just a part of it.
        EXPECT_THAT(r.out.substr(header.size() + 1), MatchesRegex(std::string(c.row) + "\n")) << c.what;
    }
}

TEST_F(Commands, EachFormatShowsTheFaultAsAFault) {
    const struct {
        const char* format;
        const char* output;
    } cases[] = {
        {"table",
         "ch1  23.0 °C\nch2  -5.2 °C\nch3  fault\nch4  0.3 °C\nch5  -0.5 °C\nch6  42.7 °C\nch7  100.0 °C\n"
         "ch8  237.2 °C\n"},
        {"json",
         "\\{\"ch1\":23.0,\"ch2\":-5.2,\"ch3\":null,\"ch4\":0.3,\"ch5\":-0.5,\"ch6\":42.7,\"ch7\":100.0,"
         "\"ch8\":237.2\\}\n"},
        {"influx",
         "tmx810 ch1=23.0,ch2=-5.2,ch4=0.3,ch5=-0.5,ch6=42.7,ch7=100.0,ch8=237.2,faults=\"ch3\" "
         "[0-9]{19}\n"},
    };
    // A failed channel must not pass for a number: the table says fault, JSON gives null, and the
    // influx line leaves ch3 out of its values and names it under faults.
    for (const auto& c : cases) {
        const CtlResult r = run({"read", "temps", "--format", c.format});
        EXPECT_EQ(r.code, 0) << c.format;
        // The table has nothing that varies and is compared as plain text. The other two are
        // patterns, hence the escaped braces in the JSON; the influx line ends in a time that
        // differs from run to run.
        if (std::string(c.format) == "table")
            EXPECT_EQ(r.out, c.output);
        else
            EXPECT_THAT(r.out, MatchesRegex(c.output)) << c.format;
    }
}

TEST_F(Commands, EverySettingIsWrittenAndReadBack) {
    const struct {
        std::vector<std::string> set;
        const char* read;
        const char* value;  // the csv row of the read afterwards
    } cases[] = {
        {{"type", "2", "n"}, "types", "K,N,R,S,T,E,B,N"},
        {{"type", "all", "J"}, "types", "J,J,J,J,J,J,J,J"},
        {{"offset", "4", "-0.5"}, "offsets", "1.5,-2.0,0.0,-0.5,-1.0,12.7,0.0,-12.8"},
        {{"offset", "all", "1.2"}, "offsets", "1.2,1.2,1.2,1.2,1.2,1.2,1.2,1.2"},
        // Line settings are held for the next power-up: pending until then.
        {{"station", "17"}, "station", "17,station=17"},
        {{"baud", "19200"}, "baud", "19200,baud=19200"},
        {{"parity", "even"}, "parity", "even,parity=even"},
        {{"stop-bits", "2"}, "stop-bits", "2,stop-bits=2"},
    };
    // The order of the cases matters, as all write to the same module: the single type and offset
    // are checked against the starting values of the other channels, and only then are all
    // channels overwritten. The reads keep using the old station and line settings, which stay in
    // force while the new ones are pending.
    for (const auto& c : cases) {
        const CtlResult set = run(with({"set"}, c.set));
        EXPECT_EQ(set.code, 0) << c.set[0] << ": " << set.err;
        EXPECT_THAT(set.out, HasSubstr("verified  yes")) << c.set[0];
        const CtlResult read = run({"read", c.read, "--format", "csv"});
        EXPECT_EQ(read.out.substr(read.out.find('\n') + 1), std::string(c.value) + "\n") << c.set[0];
    }
    // Line settings wait for the next power-up, and say so.
    EXPECT_THAT(run({"set", "baud", "19200"}).out, HasSubstr("takes effect at the next power-up"));
    // The restart brings the four pending line settings into force together.
    EXPECT_EQ(run({"restart"}).code, 0);
    // Wait for the module to report its new settings, or the read below could reach it while it is
    // still restarting.
    ASSERT_TRUE(sim.waitForLog("power-up: 19200 bit/s 8E2, station 17"));
    // The module has left station 1 and 9600 bit/s, so the read has to name the new settings to be
    // answered.
    EXPECT_EQ(run({"read", "station", "--station", "17", "--baud", "19200", "--stop-bits", "2"}).out,
              "station  17\n");
}

TEST_F(Commands, BadValuesAreRefusedBeforeAnythingIsSent) {
    const std::vector<std::vector<std::string>> cases{
        {"set", "offset", "3", "abc"},
        {"set", "offset", "9", "1"},
        {"set", "offset", "3", "3276.8"},
        {"set", "type", "1", "X"},
        {"set", "type", "1"},
        {"set", "station", "0"},
        {"set", "station", "248"},
        {"set", "station", "1.5"},
        {"set", "baud", "43000"},
        {"set", "baud", "600"},
        {"set", "parity", "mark"},
        {"set", "stop-bits", "3"},
        {"set", "colour", "red"},
        {"read", "temps", "--station", "300"},
        {"read", "temps", "--station", "1,2"},
        {"read", "temps", "--baud", "43000"},
        {"read", "temps", "--parity", "space"},
        {"read", "temperature"},
        {"read", "temps", "--format", "xml"},
        {"watch", "--station", "0,1"},
        {"watch", "--interval", "-1"},
        {"reset-comm", "--wait", "-2"},
        {"scan", "--baud", "9600,300"},
        {"frobnicate"},
    };
    // Several cases sit just outside a limit: Modbus stations run from 1 to 247, so 0 and 248 are
    // refused, and 3276.8 is 32768 tenths, one more than a signed 16-bit register can hold.
    for (const auto& args : cases) {
        const CtlResult r = run(args);
        EXPECT_EQ(r.code, 1) << args[0] << " " << args[1] << ": " << r.err;
        EXPECT_FALSE(r.err.empty()) << args[0] << " " << args[1];
    }
    // The module's own log is the evidence, read once after all the commands: a single request
    // from any of them would make the count differ from zero.
    EXPECT_EQ(requestsIn(sim.log()), 0) << sim.log();
}

TEST_F(Commands, ExitCodesSayWhatWentWrong) {
    // A far end that answers reads with `read` and echoes writes.
    const auto farEnd = [](std::function<ByteArray(const ByteArray&)> read) {
        // Byte 1 is the function code. A write of a single register (0x06) is answered with the
        // request itself, so a set command gets past its write and meets the chosen answer when it
        // reads back.
        return [read](const ByteArray& request) {
            if (request[1] == 0x06) return request;
            return read(request);
        };
    };
    // A well-formed one-register reply except for its last two bytes, which are not the check of
    // the five before them.
    FarEnd badCheck(
        farEnd([](const ByteArray&) { return ByteArray{0x01, 0x03, 0x02, 0x00, 0x05, 0x00, 0x00}; }));
    // 0x83 is the read function 0x03 with its top bit set, which marks an exception; 0x02 is its
    // code, illegal data address.
    FarEnd refusing(farEnd([](const ByteArray&) { return modbus::WithCheck({0x01, 0x83, 0x02}); }));
    // Takes every write but reads back 0, which stands for type K. Writing J therefore ends in
    // code 6, while the same command with --no-verify does no read-back and ends in 0.
    FarEnd forgetful(farEnd([](const ByteArray&) {
        return modbus::WithCheck({0x01, 0x03, 0x02, 0x00, 0x00});
    }));
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"read", "module-temp", "--port", sim.device()}, 0, ""},
        {{"read", "module-temp", "--port", "/dev/tmx810-no-such-port"}, 2, "does not exist"},
        {{"read", "module-temp", "--port", "COM77"}, 2, "COM77 names no device"},
        {{"read", "module-temp", "--port", sim.device(), "--station", "9", "--timeout", "200"},
         3,
         "no reply from station 9 within 200 ms"},
        {{"read", "module-temp", "--port", badCheck.device()}, 4, "bad reply from station 1: bad check"},
        {{"read", "module-temp", "--port", refusing.device()},
         5,
         "exception from station 1: illegal data address (02)"},
        {{"set", "type", "1", "J", "--port", forgetful.device()}, 6, "wrote type1=J, read back type1=K"},
        {{"set", "type", "1", "J", "--no-verify", "--port", forgetful.device()}, 0, ""},
    };
    // RunCtl is used here, not run(), because each row already names its port.
    for (const auto& c : cases) {
        const CtlResult r = RunCtl(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[3] << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.says)) << c.args[3];
    }
}

TEST_F(Commands, APortInUseSaysSo) {
    CtlProcess watch({"watch", "--port", sim.device()});
    // Output from the watch shows that it has the port open. Without this wait the read could get
    // to the port first and succeed.
    ASSERT_TRUE(watch.waitForLines(2));
    const CtlResult r = run({"read", "temps"});
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("is in use by another program"));
}

TEST_F(Commands, TraceShowsEveryFrameWithItsTimeAndDirection) {
    const CtlResult r = run({"read", "module-temp", "--trace"});
    EXPECT_EQ(r.code, 0);
    // The trace goes to the error stream. The request asks station 1 for one register from address
    // 5; the reply's 01 3A is 314, the module's 31.4 in tenths. The reply's two check bytes are
    // left open.
    EXPECT_THAT(r.err, MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z -> "
                                    "01 03 00 05 00 01 94 0B\n"
                                    "[-0-9T:.]+Z <- 01 03 02 01 3A [0-9A-F]{2} [0-9A-F]{2}\n"));
}

TEST_F(Commands, RestartAndResetWithinTheModulesWindow) {
    // Starts away from station 1 and 9600 bit/s, so that a reset which changes nothing cannot pass
    // for one that worked.
    SimProcess module({"--baud", "19200", "--address", "5"});
    const std::vector<std::string> line{"--port", module.device(), "--baud", "19200", "--station", "5"};
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past the 2 s after power-up
    // Outside the window the module does not answer the reset, so the command ends as it does for
    // no reply.
    EXPECT_EQ(RunCtl(with({"reset-comm", "--timeout", "200"}, line)).code, 3);

    CtlProcess reset(with({"reset-comm", "--wait", "20", "--timeout", "200"}, line));
    ASSERT_TRUE(module.waitForLog("communication reset ignored"));
    // Power-up opens the window again, and the reset command, still running because of --wait, has
    // to land in it.
    module.powerCycle();
    const CtlResult r = reset.wait();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("9600 8N1"));
    // No line settings are given: an answer from station 1 shows that the module has left station
    // 5 and 19200 bit/s.
    EXPECT_EQ(RunCtl({"read", "station", "--port", module.device()}).out, "station  1\n");
}

TEST_F(Commands, PortsAreNumberedAsInTheWindow) {
    const std::string dir = CtlProcess::configHome() + "/tmx810-config";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the commands below read it.
    std::ofstream(dir + "/tmx810-config.conf") << "[Ports]\nCOM7=" << sim.device() << "\n";
    const CtlResult ports = RunCtl({"ports", "--format", "csv"});
    // Lower case on purpose: the name has to find the COM7 entry all the same.
    const CtlResult read = RunCtl({"read", "station", "--port", "com7"});
    // Removed as soon as both commands have run: configHome() does not belong to this test's
    // fixture, and an entry left behind could name a port for later commands.
    std::filesystem::remove(dir + "/tmx810-config.conf");

    EXPECT_EQ(ports.code, 0);
    EXPECT_EQ(ports.out.substr(0, ports.out.find('\n')), "port,device,description");
    // The line breaks at both ends make this a whole row, not a piece of a longer one.
    EXPECT_THAT(ports.out, HasSubstr("\nCOM7," + sim.device() + ",named in [Ports]\n"));
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.out, "station  1\n");
}

// Uses no fixture: neither option needs a module or a port.
TEST(CommandLine, VersionAndHelpWithTheExitCodes) {
    const CtlResult version = RunCtl({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "tmx810ctl " + std::string(TMX_PROJECT_VERSION) + "\n");
    const CtlResult help = RunCtl({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* line :
         {"0  done", "1  bad usage or value (nothing was sent)", "2  the port did not open", "3  no reply",
          "4  bad reply (check, length, station)", "5  exception reply (named)",
          "6  read-back differs from what was written"})
        EXPECT_THAT(help.out, HasSubstr(line));
}
