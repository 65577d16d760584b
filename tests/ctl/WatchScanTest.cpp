// tmx810ctl's long-running commands against the virtual module: watch in every format, through an
// outage, a failed sensor, a module that goes away and Ctrl-C; scan over rates and stations.
#include <gmock/gmock.h>
#include <signal.h>

#include <sstream>

#include "CtlProcess.h"
#include "FarEnd.h"
#include "protocol/Modbus.h"
#include "support/SimProcess.h"

namespace {
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Set once tmx810-sim plays several stations on one line (--address 1,5,9).
constexpr bool SimPlaysSeveralStations = true;

// Channel 2 is negative, channel 4 is zero and channel 3 has failed. The patterns of the format
// test spell these values out, so a change here needs one there.
const std::vector<std::string> Module = {
    "--temps", "21.5,-3.2,25,0,0.5,30,100,250", "--module-temp", "31.4", "--fail", "3"};

// A last line without its newline is returned like a whole one: "a\nb" and "a\nb\n" both give two
// lines. Whoever needs complete lines must check the final byte as well.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Waits until the output after its first `skip` lines holds a line with `text`.
bool waitForLineWith(const CtlProcess& watch, const std::string& text, std::size_t skip = 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
        // The output is fetched and split afresh in each pass because it grows meanwhile. With
        // `skip` at or past its end, the inner loop does nothing and the wait goes on.
        const auto lines = linesOf(watch.out());
        for (std::size_t i = skip; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// MatchesRegex must match the whole line, so patterns built on this one have to cover everything
// after the time too.
const std::string Time = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z";
}  // namespace

TEST(Watch, EachFormatHasItsPinnedFieldsAndASummary) {
    SimProcess sim(Module);
    // csv and table begin with a heading, so two samples make three lines there and two in json
    // and influx. The failed channel 3 reads "fault" in csv and table and null in json; influx
    // leaves the field out and names it in faults.
    const struct {
        const char* format;
        std::vector<std::string> lines;  // patterns
    } cases[] = {
        {"csv",
         {"time,station,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8,module,status,detail",
          Time + ",1,21\\.5,-3\\.2,fault,0\\.0,0\\.5,30\\.0,100\\.0,250\\.0,31\\.4,ok,",
          Time + ",1,21\\.5,.*,ok,"}},
        {"json",
         {"\\{\"time\":\"" + Time +
              "\",\"station\":1,\"ch1\":21\\.5,\"ch2\":-3\\.2,\"ch3\":null,\"ch4\":0\\.0,\"ch5\":0\\.5,"
              "\"ch6\":30\\.0,\"ch7\":100\\.0,\"ch8\":250\\.0,\"module\":31\\.4,\"status\":\"ok\"\\}",
          "\\{.*\\}"}},
        {"influx",
         {"tmx810,station=1 ch1=21\\.5,ch2=-3\\.2,ch4=0\\.0,ch5=0\\.5,ch6=30\\.0,ch7=100\\.0,ch8=250\\.0,"
          "module=31\\.4,status=\"ok\",faults=\"ch3\" [0-9]{19}",
          "tmx810,station=1 .*"}},
        {"table",
         {"time +station +ch1 °C +ch2 °C +ch3 °C +ch4 °C +ch5 °C +ch6 °C +ch7 °C +ch8 °C +module °C +status "
          "+detail",
          Time + " +1 +21\\.5 +-3\\.2 +fault +0\\.0 +0\\.5 +30\\.0 +100\\.0 +250\\.0 +31\\.4 +ok", ".* ok"}},
    };
    for (const auto& c : cases) {
        const CtlResult r = RunCtl(
            {"watch", "--count", "2", "--interval", "0.1", "--format", c.format, "--port", sim.device()});
        EXPECT_EQ(r.code, 0) << c.format << ": " << r.err;
        const auto lines = linesOf(r.out);
        // An assertion and not an expectation, since the loop below indexes the patterns by the
        // number of the output line.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.format << ":\n" << r.out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_THAT(lines[i], MatchesRegex(c.lines[i])) << c.format;
        // Compared as a whole, so anything else said on standard error fails the case.
        EXPECT_EQ(r.err, "station 1: 2 samples, 0 timeouts, 0 bad replies, 0 exceptions\n") << c.format;
    }
}

TEST(Watch, AModuleThatStopsAnsweringIsSaidLineByLineAndTheWatchRecovers) {
    SimProcess sim(Module);
    CtlProcess watch(
        {"watch", "--interval", "0.2", "--timeout", "200", "--format", "csv", "--port", sim.device()});
    ASSERT_TRUE(watch.waitForLines(3));
    ::kill(sim.pid(), SIGSTOP);
    // A stopped process keeps its pseudo-terminal open, so the module is silent but its device is
    // still there. The result is stored and asserted after SIGCONT, because an ASSERT in between
    // would leave the test with the simulator stopped.
    const bool silenceSaid = waitForLineWith(watch, ",no-reply,no reply from station 1 within 200 ms");
    ::kill(sim.pid(), SIGCONT);
    ASSERT_TRUE(silenceSaid) << watch.out();
    // Counted after the module runs again, so the good rows from before the silence cannot satisfy
    // the wait for recovery.
    const std::size_t before = linesOf(watch.out()).size();
    EXPECT_TRUE(waitForLineWith(watch, ",ok,", before)) << watch.out();

    sim.fail(5);  // a sensor fails: the watch shows it as a fault
    // The pattern covers channels 3 to 6: the fault present from the start, 0.0, the new fault in
    // place of 0.5, and 30.0.
    EXPECT_TRUE(waitForLineWith(watch, ",fault,0.0,fault,30.0,", linesOf(watch.out()).size())) << watch.out();

    watch.signal(SIGINT);
    const CtlResult r = watch.wait();
    // At least one timeout is required. The bad replies are left open, since an answer that comes
    // late after the stop may be counted as one.
    EXPECT_THAT(r.err, MatchesRegex("station 1: [0-9]+ samples, [1-9][0-9]* timeouts, [0-9]+ bad replies, 0 "
                                    "exceptions\n"));
}

TEST(Watch, AModuleThatGoesAwayGivesFailedLinesAndTheWatchGoesOn) {
    // A link of this run's own: the pseudo-terminal's number may go to another test's module meanwhile.
    const std::string link = std::string(TMX_CTL_TEST_DIR) + "/goes-away-" + std::to_string(::getpid());
    std::vector<std::string> options = Module;
    options.insert(options.end(), {"--link", link});
    auto sim = std::make_unique<SimProcess>(options);
    CtlProcess watch({"watch", "--interval", "0.1", "--timeout", "100", "--format", "csv", "--port", link});
    ASSERT_TRUE(watch.waitForLines(2));
    sim->command("quit");
    // The simulator must have exited before the silence is awaited; otherwise the rows could still
    // come from a module on its way out.
    ASSERT_TRUE(sim->waitForExit(std::chrono::seconds(5)));
    ASSERT_TRUE(waitForLineWith(watch, ",no-reply,")) << watch.out();
    const std::size_t lines = linesOf(watch.out()).size();
    EXPECT_TRUE(watch.waitForLines(lines + 3));  // it keeps asking
    watch.signal(SIGINT);
    // Good samples at the start do not make up for those without a reply: the watch ends with 3
    // and not 0.
    EXPECT_EQ(watch.wait().code, 3);
}

TEST(Watch, CtrlCLeavesOnlyCompleteLines) {
    SimProcess sim(Module);
    for (const char* format : {"csv", "json", "influx"}) {
        // Interval 0 samples without a pause, which makes it likely that the signal arrives while
        // a line is being written.
        CtlProcess watch({"watch", "--interval", "0", "--format", format, "--port", sim.device()});
        ASSERT_TRUE(watch.waitForLines(5));
        watch.signal(SIGINT);
        const CtlResult r = watch.wait();
        EXPECT_EQ(r.code, 0) << format << ": " << r.err;
        // back() on an empty string is undefined, so the test must stop here if nothing was
        // written.
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), '\n') << format;
        const auto lines = linesOf(r.out);
        // Starts at 1 for csv to pass over the heading, which does not match the pattern of a
        // sample; the other two formats have none.
        for (std::size_t i = std::string(format) == "csv" ? 1 : 0; i < lines.size(); ++i)
            EXPECT_THAT(lines[i],
                        MatchesRegex(std::string(format) == "csv"    ? Time + ",1,.*,31\\.4,ok,"
                                     : std::string(format) == "json" ? "\\{\"time\".*\"status\":\"ok\"\\}"
                                                                     : "tmx810,station=1 .* [0-9]{19}"))
                << format << " line " << i;
        EXPECT_THAT(r.err, HasSubstr("station 1: ")) << format;
    }
}

TEST(Scan, FindsTheModuleAtItsRateAndStation) {
    SimProcess sim({"--baud", "19200", "--address", "7"});
    const CtlResult r = RunCtl(
        {"scan", "--port", sim.device(), "--baud", "9600,19200", "--station", "1-10", "--format", "csv"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, MatchesRegex("port,baud,parity,stop_bits,station,id,seen,detail\n" + sim.device() +
                                    ",19200,none,1,7,[0-9]+,module,\n"));
    // Two rates times ten stations make 20 probes. The scan goes through all of them although the
    // module answers at just one.
    EXPECT_THAT(r.err, HasSubstr("20 probes, 1 modules found"));

    const CtlResult any = RunCtl({"scan", "--any", "--port", sim.device(), "--format", "json"});
    EXPECT_EQ(any.code, 0) << any.err;
    EXPECT_THAT(any.out,
                MatchesRegex("\\{\"port\":\"" + sim.device() +
                             "\",\"baud\":19200,\"parity\":\"none\",\"stop_bits\":\"1\",\"station\":7,"
                             "\"id\":[0-9]+,\"seen\":\"module\"\\}\n"));

    const CtlResult none = RunCtl({"scan", "--port", sim.device(), "--baud", "9600", "--station", "1-5"});
    EXPECT_EQ(none.code, 3);
    // With nothing found, standard output stays empty, without even the table's heading, and code
    // 3 tells a script so.
    EXPECT_EQ(none.out, "");
}

// Two modules brought to one station, and a far end that refuses everything: each is listed with what
// it showed. Progress and the time the scan will take are on standard error.
TEST(Scan, StationsThatAnswerWronglyAreListedWithWhatWasSeen) {
    SimProcess sim({"--address", "3,7"});
    // Without --restart the module stores the new station but still answers at 7, so the power
    // cycle below addresses it by its old number. The wait for the log line makes sure that both
    // modules are at 3 before the scan begins.
    ASSERT_EQ(RunCtl({"set", "station", "3", "--station", "7", "--port", sim.device()}).code, 0);
    sim.command("station 7 power-cycle");
    ASSERT_TRUE(sim.waitForLog("power-up: 9600 bit/s 8N1, station 3"));
    const CtlResult r = RunCtl(
        {"scan", "--port", sim.device(), "--baud", "9600,19200", "--station", "1-5", "--format", "csv"});
    // Code 4 tells wrong answers apart from code 3, a scan that found nothing.
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_THAT(r.out, HasSubstr(",9600,none,1,3,,collision,\"two modules answer at once"));
    EXPECT_THAT(r.err, HasSubstr("scan of 10 probes (1 port, 2 line settings, 5 stations): about 0.3 s"));
    EXPECT_THAT(r.err, HasSubstr("scanning " + sim.device() + " at 9600 8N1: 0/10 probes, 0 found\n"));
    // The five probes at 9600 are done by now. The collision counts as found in the progress line,
    // while the final summary lists it under wrong answers and not as a module.
    EXPECT_THAT(r.err, HasSubstr("scanning " + sim.device() + " at 19200 8N1: 5/10 probes, 1 found\n"));
    EXPECT_THAT(r.err, HasSubstr("10 probes, 0 modules found, 1 stations that answered wrongly"));

    // A Modbus exception reply from station 2: 0x83 is function 3 with the high bit set, and 0x0B
    // is the exception code the detail gives in words and as (0B).
    FarEnd refusing([](const ByteArray&) { return modbus::WithCheck({0x02, 0x83, 0x0B}); });
    const CtlResult refused =
        RunCtl({"scan", "--port", refusing.device(), "--station", "2", "--baud", "9600", "--format", "csv"});
    EXPECT_THAT(refused.out, HasSubstr(",9600,none,1,2,,exception,answers only with an exception: gateway "
                                       "target device failed to respond (0B)"));
}

// However long the port's name, the table's columns stay aligned under their headings.
TEST(Scan, TheTableStaysAlignedWithALongPortName) {
    const std::string link =
        std::string(TMX_CTL_TEST_DIR) + "/a-long-name-for-the-module-device-" + std::to_string(::getpid());
    SimProcess sim({"--link", link});
    const CtlResult r = RunCtl({"scan", "--port", link, "--baud", "9600", "--station", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // Words start under their headings, numbers end under theirs.
    EXPECT_EQ(lines[0].find("parity"), lines[1].find("none")) << r.out;
    // Searched from the end in the row because the port's name itself contains "module", which a
    // search from the start would find first.
    EXPECT_EQ(lines[0].find("seen"), lines[1].rfind("module")) << r.out;
    // Compares the ends of the two texts: the heading "baud bit/s" is 10 characters long and the
    // value "9600" is 4.
    EXPECT_EQ(lines[0].find("baud bit/s") + 10, lines[1].find("9600") + 4) << r.out;
}

TEST(Scan, AWholeBusOfDeadAddressesAt9600TakesWellUnderAMinute) {
    SimProcess sim({"--baud", "19200"});  // deaf at 9600
    const auto start = std::chrono::steady_clock::now();
    // Without --station the scan covers the 247 addresses Modbus allows. To stay under 60 s, a
    // dead address may cost no more than about 240 ms.
    const CtlResult r = RunCtl({"scan", "--port", sim.device(), "--baud", "9600"});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.code, 3);
    EXPECT_THAT(r.err, HasSubstr("247 probes, 0 modules found"));
    EXPECT_LT(took, std::chrono::seconds(60));
}

TEST(SeveralStations, ScanFindsEachAndWatchSamplesEach) {
    if (!SimPlaysSeveralStations) GTEST_SKIP() << "tmx810-sim plays one station";
    SimProcess sim({"--address", "1,5,9"});
    const CtlResult scan = RunCtl({"scan", "--port", sim.device(), "--baud", "9600", "--format", "csv"});
    EXPECT_EQ(scan.code, 0) << scan.err;
    const auto hits = linesOf(scan.out);
    // The csv heading and one row for each of the three modules, which is why the loop reads
    // hits[i + 1].
    ASSERT_EQ(hits.size(), 4u) << scan.out;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_THAT(hits[i + 1], MatchesRegex(".*,9600,none,1," +
                                              std::string(i == 0   ? "1"
                                                          : i == 1 ? "5"
                                                                   : "9") +
                                              ",[0-9]+,module,"));

    const CtlResult watch = RunCtl({"watch", "--station", "1,5-9", "--count", "2", "--timeout", "100",
                                    "--format", "csv", "--port", sim.device()});
    const auto lines = linesOf(watch.out);
    // "1,5-9" stands for the six stations 1, 5, 6, 7, 8 and 9. Two samples of each give 12 rows,
    // and the heading makes 13.
    ASSERT_EQ(lines.size(), 1u + 2 * 6) << watch.out;
    EXPECT_THAT(lines[1], MatchesRegex(Time + ",1,.*,ok,"));
    EXPECT_THAT(lines[2], MatchesRegex(Time + ",5,.*,ok,"));
    // Rows follow the order of the stations within a round, so 6 comes third and 9 sixth. A silent
    // station keeps its columns: nine empty fields stand for the eight channels and the module
    // temperature.
    EXPECT_THAT(lines[3], MatchesRegex(Time + ",6,,,,,,,,,,no-reply,.*"));
    EXPECT_THAT(lines[6], MatchesRegex(Time + ",9,.*,ok,"));
    EXPECT_THAT(watch.err, HasSubstr("station 6: 2 samples, 2 timeouts, 0 bad replies, 0 exceptions"));
    // Stations 6 to 8 have no module, and their silence sets the code even though 1, 5 and 9
    // answered.
    EXPECT_EQ(watch.code, 3);
}
