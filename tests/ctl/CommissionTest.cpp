// Commissioning with tmx810ctl against the virtual module: profiles saved and applied, bad ones refused
// with nothing sent, re-addressing there and back, the bench line over power cycles, calibration.
#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "CtlProcess.h"
#include "FarEnd.h"
#include "protocol/Modbus.h"
#include "protocol/Registers.h"
#include "support/SimProcess.h"

namespace {
using ::testing::HasSubstr;

// Every test shares this one directory under fixed names, so each test must choose file names that
// no other test uses.
std::string path(const std::string& name) { return std::string(TMX_CTL_TEST_DIR) + "/" + name; }

// Replaces whatever the file held. The temporary stream closes at the end of its statement, so the
// text is on disk before the path is returned and a child process opens it.
std::string written(const std::string& name, const std::string& text) {
    std::ofstream(path(name)) << text;
    return path(name);
}

// A file that is missing or empty gives an empty string, so a test notices it through the text it
// expects and not through an error here.
std::string contents(const std::string& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// The row after the header of a csv read.
std::string row(const CtlResult& r) { return r.out.substr(r.out.find('\n') + 1); }

constexpr const char* Header = "[tmx810-profile]\nversion = 1\n";
}  // namespace

TEST(Commission, AProfileSavedFromOneModuleMakesAnotherTheSame) {
    // The offsets include 12.7 and -12.8, the two ends of the documented range, so the apply below
    // also shows that both ends pass without --force.
    SimProcess original({"--types", "K,J,R,S,T,E,B,N", "--offsets", "1.5,-2,0,0.3,-1,12.7,0,-12.8"});
    // Started with no types or offsets given, and running beside the first on a device of its own,
    // so the two can be read in turn and compared.
    SimProcess blank;
    const std::string file = path("saved.ini");
    const CtlResult save = RunCtl({"profile", "save", file, "--port", original.device()});
    // Stops the test here on failure, as everything below depends on the saved file.
    ASSERT_EQ(save.code, 0) << save.err;
    EXPECT_THAT(contents(file), HasSubstr("type2 = J\n"));
    EXPECT_THAT(contents(file), HasSubstr("offset8 = -12.8\n"));
    EXPECT_THAT(contents(file), HasSubstr("[info]\nid = "));

    const CtlResult apply = RunCtl({"apply", file, "--port", blank.device()});
    EXPECT_EQ(apply.code, 0) << apply.err;
    EXPECT_THAT(apply.out, HasSubstr("result     ok\n"));
    // Compares what the two modules themselves return, not what apply says of its own work. The
    // csv rows must match as text, for all channels at once.
    for (const char* what : {"types", "offsets"})
        EXPECT_EQ(row(RunCtl({"read", what, "--format", "csv", "--port", blank.device()})),
                  row(RunCtl({"read", what, "--format", "csv", "--port", original.device()})))
            << what;
}

TEST(Commission, BadProfilesAreRefusedWithTheirLineAndNothingIsSent) {
    SimProcess sim;
    const struct {
        std::string text;
        // Appended to the file's path to form the expected message. Most begin with ":line:", but
        // the range error begins with ": " and names the key instead, as no line number is
        // expected there.
        const char* error;
    } cases[] = {
        {std::string(Header) + "[channels]\ntype1 = K\ntypo2 = J\n", ":5: unknown key 'typo2' in [channels]"},
        {std::string(Header) + "[channels]\ntype3 = Q\n", ":4: type: one of K J R S T E B N, not 'Q'"},
        {std::string(Header) + "[channels]\noffset1 = 20\n",
         ": offset1: offset: 20.0 °C is outside the documented range -12.8 to 12.7 °C; --force writes it"},
        {std::string(Header) + "[channels]\noffset1 = 0.25\n", ":4: offset: 0.25 is finer than 0.1 °C"},
        {std::string(Header) + "[line]\nstation = 248\n",
         ":4: station address: a whole number from 1 to 247"},
        {std::string(Header) + "[line]\nbaud = 43000\n", ":4: baud rate: one of 1200"},
        {"[channels]\ntype1 = K\n", ":1: a profile begins with [tmx810-profile]"},
    };
    for (const auto& c : cases) {
        // The same file is rewritten for each case, which works because RunCtl returns only after
        // the program has ended.
        const std::string file = written("bad.ini", c.text);
        const CtlResult r = RunCtl({"apply", file, "--port", sim.device()});
        EXPECT_EQ(r.code, 1) << c.text;
        EXPECT_THAT(r.err, HasSubstr(file + c.error)) << c.text;
        EXPECT_THAT(r.err, HasSubstr("nothing was sent")) << c.text;
    }
    // A profile that does not exist ends with the same exit code as a malformed one.
    EXPECT_EQ(RunCtl({"apply", path("no-such.ini"), "--port", sim.device()}).code, 1);
    // The log covers the module's whole life, so this one count holds for every case above, the
    // absent file included. A single request from one of them would make it fail.
    EXPECT_EQ(requestsIn(sim.log()), 0) << sim.log();
}

TEST(Commission, ReaddressingToAnotherStationAndRateAndBackFindsTheModule) {
    SimProcess sim({"--seed", "11"});
    const std::string there =
        written("there.ini", std::string(Header) + "[line]\nstation = 9\nbaud = 19200\n");
    // No --station or --baud is given: the module is still at the settings the program uses by
    // default, station 1 at 9600.
    const CtlResult moved = RunCtl({"apply", there, "--port", sim.device(), "--format", "json"});
    EXPECT_EQ(moved.code, 0) << moved.err;
    EXPECT_THAT(
        moved.out,
        HasSubstr(R"("written":"station=9 baud=19200","result":"ok","station":9,"line":"19200 8N1")"));
    // The program's report alone would not prove the change; the module's own log shows that it
    // powered up with the new settings.
    EXPECT_TRUE(sim.waitForLog("power-up: 19200 bit/s 8N1, station 9"));

    const std::string back = written("back.ini", std::string(Header) + "[line]\nstation = 1\nbaud = 9600\n");
    // The module now answers only at station 9 and 19200, so the way back has to name both. The
    // profile says where the module is to go, the options where it is now.
    const CtlResult returned =
        RunCtl({"apply", back, "--port", sim.device(), "--station", "9", "--baud", "19200"});
    EXPECT_EQ(returned.code, 0) << returned.err;
    // Read without options, this succeeds only when the module is back at the default station and
    // rate. The whole output is compared, so a note about a pending setting would fail it too.
    EXPECT_EQ(RunCtl({"read", "station", "--port", sim.device()}).out, "station  1\n");

    // The set command can re-address as well, in one step with --restart. Only the station
    // changes, so the module is expected at 30 with the rate still 9600.
    const CtlResult set = RunCtl({"set", "station", "30", "--restart", "--port", sim.device()});
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_THAT(set.out, HasSubstr("restarted and found at station 30 at 9600 8N1"));
}

TEST(Commission, APendingSettingIsShownAsPendingAndARestartCarriesItThrough) {
    SimProcess sim;
    ASSERT_EQ(RunCtl({"set", "station", "7", "--port", sim.device()}).code, 0);
    // Still sent to the default station and rate: without a restart, the station written just
    // before is stored but not yet in use.
    ASSERT_EQ(RunCtl({"set", "baud", "19200", "--port", sim.device()}).code, 0);
    const CtlResult table = RunCtl({"read", "all", "--port", sim.device()});
    EXPECT_THAT(table.out, HasSubstr("station    7 (at the next restart; answers as 1 now)\n"));
    EXPECT_THAT(table.out,
                HasSubstr("baud       19200 bit/s (at the next restart; answers at 9600 bit/s now)\n"));
    EXPECT_THAT(RunCtl({"read", "all", "--format", "json", "--port", sim.device()}).out,
                HasSubstr(R"("pending":"station=7 baud=19200"})"));
    // The value column gives what the register holds, 7, and the pending column repeats it as a
    // setting that waits for a restart.
    EXPECT_EQ(RunCtl({"read", "station", "--format", "csv", "--port", sim.device()}).out,
              "station,pending\n7,station=7\n");

    // The register already holds 19200: --restart still restarts, as the module does not answer there.
    const CtlResult moved = RunCtl({"set", "baud", "19200", "--restart", "--port", sim.device()});
    EXPECT_EQ(moved.code, 0) << moved.err;
    EXPECT_THAT(moved.out, HasSubstr("restarted and found at station 7 at 19200 8N1"));
    EXPECT_TRUE(sim.waitForLog("power-up: 19200 bit/s 8N1, station 7"));
    // The same read at the new station and rate leaves the pending column empty, as the stored and
    // the active settings now agree.
    EXPECT_EQ(RunCtl({"read", "station", "--format", "csv", "--station", "7", "--baud", "19200", "--port",
                      sim.device()})
                  .out,
              "station,pending\n7,\n");
}

TEST(Commission, AnOffsetFinerThanATenthOrOutsideTheDocumentedRangeIsRefusedUnlessForced) {
    SimProcess sim;
    const struct {
        // Only the arguments that differ between cases; the port is added in the loop, as it is
        // known only at run time.
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {
        {{"set", "offset", "3", "0.05"}, 1, "offset: 0.05 is finer than 0.1 °C"},
        {{"set", "offset", "3", "12.75"}, 1, "offset: 12.75 is finer than 0.1 °C"},
        {{"set", "offset", "1", "99"}, 1, "outside the documented range -12.8 to 12.7 °C; --force writes it"},
    };
    // 12.75 breaks both rules, being finer than a tenth and above 12.7. The expected text fixes
    // which is reported: the fineness.
    for (const auto& c : cases) {
        const CtlResult r = RunCtl(with(c.args, {"--port", sim.device()}));
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.said));
    }
    // Has to come before the forced write below, which does send requests and would spoil the
    // count.
    EXPECT_EQ(requestsIn(sim.log()), 0) << sim.log();
    const CtlResult forced = RunCtl({"set", "offset", "1", "99", "--force", "--port", sim.device()});
    EXPECT_EQ(forced.code, 0) << forced.err;
    // A profile holds every value the module has, the forced offset included, and applies it only forced.
    const std::string file = path("forced.ini");
    ASSERT_EQ(RunCtl({"profile", "save", file, "--port", sim.device()}).code, 0);
    EXPECT_THAT(contents(file), HasSubstr("offset1 = 99.0\n"));
    // Refused although the module already holds this very value: the range check looks at the
    // profile, not at the module.
    EXPECT_EQ(RunCtl({"apply", file, "--port", sim.device()}).code, 1);
    EXPECT_EQ(RunCtl({"apply", file, "--force", "--port", sim.device()}).code, 0);
}

TEST(Commission, AWriteWhoseReplyIsLostIsReadBackAndWhatTheModuleHoldsIsSaid) {
    // A module whose replies to writes are lost on the way back: it takes each write all the same.
    std::map<std::uint16_t, std::uint16_t> registers{{registers::StationAddress.address, 1},
                                                     {registers::BaudCode.address, 5}};
    // Runs on the far end's thread, once for each request. An empty result means that nothing is
    // sent back, which the program sees as a lost reply.
    FarEnd module([&](const ByteArray& frame) {
        const auto request = modbus::decodeRequest(frame);
        if (!request) return ByteArray{};
        // Whatever is not a read counts as a write, of one register or several: the values are
        // stored from the request's address upward, then the reply is withheld.
        if (request->function != modbus::Function::ReadHoldingRegisters) {
            for (std::size_t i = 0; i < request->values.size(); ++i)
                registers[static_cast<std::uint16_t>(request->address + i)] = request->values[i];
            return ByteArray{};
        }
        // A read reply starts with the station, the function and the number of data bytes, two per
        // register: 8 registers give 16. The station is fixed at 1, the one the program is run
        // against.
        ByteArray reply{1, 0x03, static_cast<std::uint8_t>(2 * request->count)};
        // Looking up a register that was never set adds it with the value 0, so reads of other
        // addresses are answered too.
        for (std::uint16_t a = request->address; a < request->address + request->count; ++a) {
            // Modbus sends the high byte of a register first: 0x1234 goes out as 0x12, 0x34.
            reply.push_back(static_cast<std::uint8_t>(registers[a] >> 8));
            reply.push_back(static_cast<std::uint8_t>(registers[a]));
        }
        return modbus::WithCheck(reply);
    });
    const std::string file = written("lost.ini", std::string(Header) + "[channels]\ntype5 = J\n");
    // The short timeout keeps the test quick, as every write here waits it out in full. It also
    // appears in the expected messages.
    const CtlResult r = RunCtl({"apply", file, "--timeout", "200", "--port", module.device()});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_THAT(r.out, HasSubstr("result     no-reply\n"));
    EXPECT_THAT(
        r.out,
        HasSubstr("no reply from station 1 within 200 ms to the write of type5=J; read back: type5=J\n"));
    // The read-back found the new type, so a claim that nothing was written would be false.
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("nothing was written")));

    const CtlResult set = RunCtl({"set", "type", "6", "T", "--timeout", "200", "--port", module.device()});
    EXPECT_EQ(set.code, 3);
    // Compared whole, so no further line may appear. A single set reports on standard error, while
    // apply puts the same finding in its report on standard output.
    EXPECT_EQ(
        set.err,
        "tmx810ctl: no reply from station 1 within 200 ms to the write of type6=T; read back: type6=T\n");
}

TEST(Commission, AModuleThatDoesNotComeBackFromItsRestartIsReportedWhereItWasLastSeen) {
    SimProcess sim;
    sim.command("vanish");
    // The module must have taken the command before apply restarts it; otherwise it could come
    // back and the test would fail by chance.
    ASSERT_TRUE(sim.waitForLog("gone at its next power-up"));
    // Only the station is changed, which is enough to need a restart; the rate stays at 9600.
    const std::string there = written("gone.ini", std::string(Header) + "[line]\nstation = 9\n");
    // Limits the search for the module to a short time, as it is certain to fail here.
    const CtlResult r = RunCtl({"apply", there, "--port", sim.device(), "--find-within", "1"});
    EXPECT_EQ(r.code, 8) << r.err;
    EXPECT_THAT(r.out, HasSubstr("lost"));
    EXPECT_THAT(r.out, HasSubstr("nor at its old settings station 1 at 9600 8N1; last seen at station 1 at "
                                 "9600 8N1 before the restart"));
    EXPECT_TRUE(sim.waitForLog("gone: it does not come back"));
}

TEST(Commission, TheBenchLineAppliesEachNewModuleOnceAndAppendsItsReport) {
    SimProcess sim({"--seed", "5"});
    const std::string profile =
        written("line.ini", std::string(Header) + "[channels]\ntype1 = J\noffset1 = -0.5\n");
    const std::string report = path("bench.csv");
    // The report is appended to, so one left by an earlier run would add its rows to the count at
    // the end.
    std::filesystem::remove(report);
    {
        // A module that stays on the bench is applied once, however long it stays.
        CtlProcess line(
            {"apply", profile, "--line", "--report", report, "--port", sim.device(), "--format", "csv"});
        // The header and one row: the module has been handled once before the pause starts.
        ASSERT_TRUE(line.waitForLines(2));
        // Leaves time for a wrong second application, which would show as more than one module
        // tried.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        // Without --count the bench line runs until it is interrupted, and an interrupt is a
        // normal end with exit code 0.
        line.signal(SIGINT);
        const CtlResult r = line.wait();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_THAT(r.err, HasSubstr("modules tried: 1, applied: 1, failed: 0"));
    }
    // Each power-up is a new module (a new identifier): three in turn.
    CtlProcess line({"apply", profile, "--line", "--count", "3", "--report", report, "--port", sim.device()});
    // Waits for a module's row before cycling the power, so that its work is not cut short. Two
    // cycles make three modules, and --count 3 then ends the program by itself.
    for (std::size_t seen = 1; seen <= 2; ++seen) {
        ASSERT_TRUE(line.waitForLines(seen + 1));  // header and rows
        sim.powerCycle();
    }
    const CtlResult r = line.wait();
    EXPECT_EQ(r.code, 0) << r.err;

    std::istringstream rows(contents(report));
    std::string header;
    std::getline(rows, header);
    EXPECT_EQ(header, "time,id,written,result,station,line,id_now,last_seen,detail");
    // A set keeps one copy of each identifier, so its size is the number of different modules,
    // however many rows they have.
    std::set<std::string> identifiers;
    int lines = 0;
    for (std::string row; std::getline(rows, row); ++lines) {
        EXPECT_THAT(row, HasSubstr(",type1=J offset1=-0.5,ok,1,9600 8N1,")) << row;
        // Takes the second column, the text between the first two commas. In "t,ab,x" they are at
        // 1 and 4, so it starts at 2 and is 4 - 1 - 1 = 2 characters long.
        identifiers.insert(
            row.substr(row.find(',') + 1, row.find(',', row.find(',') + 1) - row.find(',') - 1));
    }
    EXPECT_EQ(lines, 1 + 3);  // appended under the one header
    EXPECT_EQ(identifiers.size(),
              3u);  // the module of the first run (applied again by the second) and two more
}

TEST(Commission, TheBenchLineAtStationZeroReportsTheModulesOwnStationAndCountsWhatFailed) {
    SimProcess sim({"--address", "5"});
    const std::string profile = written("any.ini", std::string(Header) + "[channels]\ntype1 = J\n");
    // Station 0 is given because the operator need not know the address; the module is in fact at
    // 5.
    const CtlResult r = RunCtl({"apply", profile, "--line", "--count", "1", "--station", "0", "--port",
                                sim.device(), "--format", "csv"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The row has to show 5, the station the module holds, and not the 0 from the command line.
    EXPECT_THAT(row(r), HasSubstr(",type1=J,ok,5,9600 8N1,"));
    EXPECT_THAT(r.err, HasSubstr("modules tried: 1, applied: 1, failed: 0"));
}

TEST(Commission, CalibrationBringsChannelsToTheirReferencesAndReportsAFaultChannel) {
    // A reading is the temperature plus the stored offset: channel 3 starts at -0.4 - 0.5 = -0.9.
    SimProcess sim(
        {"--temps", "0.7,99.2,-0.4,20,20,20,20,20", "--offsets", "0,0,-0.5,0,0,0,0,0", "--fail", "4"});
    const CtlResult r = RunCtl({"calibrate", "--reference", "1=0,2=100,3=0,4=0", "--interval", "0.1",
                                "--port", sim.device(), "--format", "csv"});
    // One channel that fails decides the exit code, yet the other three are still calibrated.
    EXPECT_EQ(r.code, 9) << r.err;  // channel 4 could not be calibrated
    // The new offset is the old one plus reference minus reading. For channel 3 that is -0.5 + (0
    // - (-0.9)) = 0.4, which brings its reading to -0.4 + 0.4 = 0.0. The faulty channel has no new
    // values, so those columns stay empty.
    EXPECT_EQ(r.out,
              "channel,reference,before,offset_before,offset_after,after,result,detail\n"
              "1,0.0,0.7,0.0,-0.7,0.0,calibrated,\n"
              "2,100.0,99.2,0.0,0.8,100.0,calibrated,\n"
              "3,0.0,-0.9,-0.5,0.4,0.0,calibrated,\n"
              "4,0.0,fault,0.0,,,fault,the sensor shows the fault mark: not calibrated\n");
    // Read back from the module: channel 4 kept its offset, and channels 5 to 8, which had no
    // reference, were not touched.
    EXPECT_EQ(row(RunCtl({"read", "offsets", "--format", "csv", "--port", sim.device()})),
              "-0.7,0.8,0.4,0.0,0.0,0.0,0.0,0.0\n");
}

// Ice bath, then boiling water: the readings scatter by ±0.2 °C around the reference; the offset brings
// their mean to it.
TEST(Commission, CalibrationWithNoisyReadingsAt0And100Degrees) {
    SimProcess sim({"--temps", "0.6", "--noise", "0.2", "--seed", "4"});
    for (const std::string reference : {"0", "100"}) {
        SCOPED_TRACE(reference);
        if (reference == "100") {
            sim.command("temps 101.1");  // read as 100.5 with the offset of the first calibration
            // Calibration must not start before the new temperature is in force, or it would
            // measure the old one.
            ASSERT_TRUE(sim.waitForLog("channel temperatures 101.1"));
        }
        // A reference without a channel number applies to all eight. Noise of ±0.2 lets readings
        // lie up to 0.4 apart, which is within the 0.5 given as the spread.
        const CtlResult r = RunCtl({"calibrate", "--reference", reference, "--spread", "0.5", "--interval",
                                    "0.1", "--port", sim.device(), "--format", "csv"});
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        std::istringstream rows(r.out);
        std::string line;
        // Drops the header, so that the loop counts channel rows only.
        std::getline(rows, line);
        int calibrated = 0;
        for (; std::getline(rows, line); ++calibrated) EXPECT_THAT(line, HasSubstr(",calibrated,")) << line;
        EXPECT_EQ(calibrated, 8);
    }
}

TEST(Commission, AnImplausibleCorrectionIsRefusedUnlessForced) {
    // Bringing 12 to 0 takes a correction of -12.0. That is within the documented offset range, so
    // it is the separate limit of 10.0 on a correction that refuses it.
    SimProcess sim({"--temps", "12"});
    const std::vector<std::string> args{"calibrate", "--reference", "1=0",       "--interval",
                                        "0.1",       "--port",      sim.device()};
    const CtlResult refused = RunCtl(args);
    EXPECT_EQ(refused.code, 9);
    EXPECT_THAT(refused.out, HasSubstr("refused"));
    EXPECT_THAT(refused.out, HasSubstr("beyond the limit of 10.0 °C"));
    // The same arguments with only --force added, so nothing else can explain the different
    // outcome.
    const CtlResult forced = RunCtl(with(args, {"--force"}));
    EXPECT_EQ(forced.code, 0) << forced.out;
    // The refused run left no trace: the offset is -12.0, a single correction counted from 0.
    EXPECT_EQ(row(RunCtl({"read", "offsets", "--format", "csv", "--port", sim.device()})),
              "-12.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0\n");
}
