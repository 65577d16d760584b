// What a script can trust of tmx810ctl: numbers in options checked before the port opens, output that
// cannot be written ended with a code of its own, files read up to a bound, signals that wait for a
// re-addressing, and each command's help naming the options it takes.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "CtlProcess.h"
#include "support/SimProcess.h"

namespace {
using namespace std::string_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// The name is joined as it stands, so it has to be relative. What is put here outlives the test,
// which is why a test that needs a fresh entry removes the old one first.
std::string path(const std::string& name) { return std::string(TMX_CTL_TEST_DIR) + "/" + name; }

// The temporary stream is destroyed at the end of its statement, so the file is flushed and closed
// before its path is handed to a child process. Binary mode and a std::string keep NUL bytes in
// the text.
std::string written(const std::string& name, const std::string& text) {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
}

constexpr const char* Header = "[tmx810-profile]\nversion = 1\n";
// The exit code for a failed write to standard output as well as to the --report file; the help
// text checked below states the same 10.
constexpr int OutputLost = 10;
}  // namespace

TEST(Scripting, NumbersInOptionsAreCheckedBeforeThePortOpens) {
    SimProcess sim;
    // NaN compares false with every bound, so a plain test for "too small or too large" would let
    // it through; 1e400 is beyond the largest double, about 1.8e308. In "3=0,all=5" the word all
    // covers channel 3 again, so it counts as naming it twice, just as "1=0,1=5" does.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"read", "temps", "--timeout", "0"}, "--timeout: a whole number of ms from 1 to 60000, not '0'"},
        {{"read", "temps", "--timeout", "-5"}, "not '-5'"},
        {{"read", "temps", "--timeout", "2.5"}, "not '2.5'"},
        {{"watch", "--interval", "nan"}, "--interval: a number of seconds from 0 to 86400, not 'nan'"},
        {{"watch", "--interval", "inf"}, "not 'inf'"},
        {{"watch", "--duration", "nan"}, "--duration: a number of seconds above 0 up to 604800, not 'nan'"},
        {{"watch", "--duration", "0"}, "not '0'"},
        {{"watch", "--count", "0"}, "--count: a whole number from 1 to 1000000000, not '0'"},
        {{"watch", "--count", "1e400"}, "not '1e400'"},
        {{"reset-comm", "--wait", "-1"}, "--wait: a number of seconds from 0"},
        {{"set", "station", "5", "--restart", "--find-within", "nan"}, "--find-within"},
        {{"calibrate", "--reference", "0", "--limit", "nan"}, "--limit: a number of °C from 0 to 3276.7"},
        {{"calibrate", "--reference", "0", "--within", "nan"}, "--within"},
        {{"calibrate", "--reference", "0", "--spread", "nan"}, "--spread"},
        {{"calibrate", "--reference", "0", "--spread", "0"}, "--spread: a number of °C above 0"},
        {{"calibrate", "--reference", "0", "--samples", "1"}, "--samples: a whole number from 2 to 1000"},
        {{"calibrate", "--reference", "1=0,1=5"}, "--reference names channel 1 twice"},
        {{"calibrate", "--reference", "3=0,all=5"}, "--reference names channel 3 twice"},
    };
    for (const auto& c : cases) {
        const CtlResult r = RunCtl(with(c.args, {"--port", sim.device()}));
        // The failure text indexes args[1] and args[2], so a new row needs at least three
        // arguments.
        EXPECT_EQ(r.code, 1) << c.args[1] << " " << c.args[2] << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.says)) << c.args[2];
        EXPECT_LT(r.err.size(), 200u) << r.err;  // the range in words, not a 309-digit bound
    }
    // Looked at once after the loop: the log spans all cases, so a single request sent by one of
    // them fails the test.
    EXPECT_EQ(requestsIn(sim.log()), 0) << sim.log();
}

TEST(Scripting, OutputThatCannotBeWrittenEndsTheCommandWithItsOwnCode) {
    SimProcess sim;
    const std::string port = " --port " + sim.device();
    // Every write to /dev/full fails with ENOSPC. The redirection needs a shell, hence RunShell
    // instead of RunCtl.
    const CtlResult read = RunShell("\"$CTL\" read all" + port + " > /dev/full");
    EXPECT_EQ(read.code, OutputLost);
    EXPECT_THAT(read.err, HasSubstr("cannot write standard output: No space left on device"));

    // The watch ends at its first sample instead of polling on into nowhere.
    const CtlResult watch = RunShell("\"$CTL\" watch --count 5 --interval 0.1" + port + " > /dev/full");
    EXPECT_EQ(watch.code, OutputLost);
    // One sample counted out of the five asked for shows that the loop stopped at the first failed
    // write. The summary still arrives because it goes to standard error.
    EXPECT_THAT(watch.err, HasSubstr("station 1: 1 samples"));

    // With SIGPIPE ignored, as under some service managers, the end of the reader ends the watch.
    const CtlResult piped = RunShell("trap '' PIPE; \"$CTL\" watch --interval 0.1 --format csv" + port +
                                     " | head -2; exit ${PIPESTATUS[0]}");
    // An ignored signal stays ignored across exec, so the write returns EPIPE instead of killing
    // the tool. The code comes from PIPESTATUS[0], because the status of the pipeline itself would
    // be that of head. This watch has no --count, so the lost reader is what ends it.
    EXPECT_EQ(piped.code, OutputLost) << piped.err;
    EXPECT_THAT(piped.err, HasSubstr("cannot write standard output: Broken pipe"));
    EXPECT_EQ(std::count(piped.out.begin(), piped.out.end(), '\n'), 2);
}

TEST(Scripting, ProfileFilesAreReadUpToABoundAndQuotedShortAndEscaped) {
    SimProcess sim;
    // 100,000 bytes are past the 4096 allowed for a line but far below 1 MiB, so it is the line
    // bound that answers and not the file bound.
    const std::string longLine = std::string(Header) + "[channels]\ntype1 = " + std::string(100'000, 'K');
    // With "type1 = " this line has 3008 bytes, under the line bound. It therefore gets as far as
    // the check of the type, whose message has to quote the value shortened.
    const std::string longValue = std::string(Header) + "[channels]\ntype1 = " + std::string(3000, 'Q');
    std::filesystem::create_directories(path("profile-dir.ini"));
    // /dev/zero reports no size and never ends, so the bound must hold while reading. In the last
    // row the s suffix makes a std::string of the whole literal; as a plain char pointer it would
    // end at the NUL and the profile would hold a valid K.
    const struct {
        std::string file;
        const char* says;
    } cases[] = {
        {"/dev/zero", "cannot read the profile /dev/zero: larger than 1 MiB, no profile"},
        {path("profile-dir.ini"), "profile-dir.ini: Is a directory"},
        {written("long-line.ini", longLine), "long-line.ini:4: a line longer than 4096 bytes"},
        {written("long-value.ini", longValue), "long-value.ini:4: type: one of K J R S T E B N, not 'QQQ"},
        {written("nul.ini", std::string(Header) + "[channels]\ntype1 = K\0zz\x01\xff"s),
         "not 'K\\x00zz\\x01\\xFF'"},
    };
    for (const auto& c : cases) {
        const CtlResult r = RunCtl({"apply", c.file, "--port", sim.device()});
        EXPECT_EQ(r.code, 1) << c.file;
        EXPECT_THAT(r.err, HasSubstr(c.says)) << c.file;
        EXPECT_THAT(r.err, HasSubstr("nothing was sent")) << c.file;
        // The value of 3000 Q's would break this limit if it were quoted in full.
        EXPECT_LT(r.err.size(), 400u) << c.file;
    }
    EXPECT_EQ(requestsIn(sim.log()), 0) << sim.log();

    // The three leading bytes are the UTF-8 byte order mark some editors write. They have to be
    // skipped, or the first line would not read as [tmx810-profile].
    const std::string bom =
        written("bom.ini", "\xEF\xBB\xBF" + std::string(Header) + "[channels]\ntype2 = J\n");
    const CtlResult applied = RunCtl({"apply", bom, "--port", sim.device()});
    EXPECT_EQ(applied.code, 0) << applied.err;
    // The profile names type2 alone, so channel 2 turns to J and the other seven keep K.
    EXPECT_EQ(RunCtl({"read", "types", "--format", "csv", "--port", sim.device()}).out,
              "type1,type2,type3,type4,type5,type6,type7,type8\nK,J,K,K,K,K,K,K\n");
}

TEST(Scripting, AReportThatIsNoFileIsRefusedAndOneThatFailsEndsTheBenchLine) {
    SimProcess sim;
    const std::string profile = written("report.ini", std::string(Header) + "[channels]\ntype1 = J\n");
    // Entries left by an earlier run would make mkfifo fail with EEXIST and create_symlink throw.
    // The directory is taken with remove_all because it may have contents.
    std::filesystem::remove_all(path("dir.csv"));
    std::filesystem::remove(path("fifo.csv"));
    std::filesystem::remove(path("full.csv"));
    std::filesystem::create_directories(path("dir.csv"));
    // Opening a FIFO for writing blocks until a reader comes, and here none does. A tool that
    // opened the report before checking its kind would hang in this test.
    ASSERT_EQ(::mkfifo(path("fifo.csv").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/full", path("full.csv"));
    // The first two reports are refused for what they are, with code 1. The third goes through a
    // link to /dev/full, which can be opened, so it fails only at the write and ends with the code
    // for lost output.
    const struct {
        const char* report;
        int code;
        const char* says;
    } cases[] = {
        {"dir.csv", 1, "--report: " TMX_CTL_TEST_DIR "/dir.csv is a directory"},
        {"fifo.csv", 1, "fifo.csv is no file to append to"},
        {"full.csv", OutputLost,
         "cannot write the report " TMX_CTL_TEST_DIR "/full.csv: No space left on device"},
    };
    for (const auto& c : cases) {
        const CtlResult r = RunCtl(
            {"apply", profile, "--line", "--count", "1", "--report", path(c.report), "--port", sim.device()});
        EXPECT_EQ(r.code, c.code) << c.report << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.says));
    }
    std::filesystem::remove(path("fifo.csv"));
}

TEST(Scripting, TerminationAndHangUpWaitForAReaddressingAndItsResult) {
    SimProcess sim({"--seed", "2"});
    // The order matters: the first case leaves the module at station 9, where the second one
    // starts to bring it back to 1.
    const struct {
        int signal;
        const char* from;
        const char* to;
    } cases[] = {{SIGTERM, "1", "9"}, {SIGHUP, "9", "1"}};
    for (const auto& c : cases) {
        // Taken before the move and handed to waitForLog, so that a power-up line logged earlier
        // for the same station does not end the wait too soon.
        const std::size_t logged = sim.log().size();
        CtlProcess move({"set", "station", c.to, "--restart", "--station", c.from, "--port", sim.device()});
        // Signalled between the module's restart and the tool finding it there.
        ASSERT_TRUE(sim.waitForLog(std::string("power-up: 9600 bit/s 8N1, station ") + c.to,
                                   std::chrono::milliseconds(10000), logged));
        move.signal(c.signal);
        const CtlResult r = move.wait();
        // The default action of either signal would have killed the process. Code 0 together with
        // the result line shows that the move was finished and reported first.
        EXPECT_EQ(r.code, 0) << c.signal << ": " << r.err;
        EXPECT_THAT(r.out, HasSubstr(std::string("restarted and found at station ") + c.to));
    }
}

TEST(Scripting, EachCommandsHelpShowsTheOptionsOfTmx810ctlItTakes) {
    for (const char* command : {"read", "set", "watch", "scan", "apply", "calibrate"}) {
        const CtlResult help = RunCtl({command, "--help"});
        EXPECT_EQ(help.code, 0) << command;
        for (const char* option : {"--port", "--baud", "--station", "--timeout", "--trace", "--format"})
            EXPECT_THAT(help.out, HasSubstr(option)) << command;
        EXPECT_THAT(help.out, HasSubstr("10 standard output or the --report file could not be written"));
    }
    const CtlResult ports = RunCtl({"ports", "--help"});
    EXPECT_THAT(ports.out, HasSubstr("--format"));
    EXPECT_THAT(ports.out, Not(HasSubstr("--port")));
}

// Neither Qt nor the libraries of serve's metrics and web server: serve is a program of its own.
TEST(Scripting, TheCommandLineLoadsNoQtNorServesLibraries) {
    const CtlResult ldd = RunShell("ldd \"$CTL\"");
    ASSERT_EQ(ldd.code, 0) << ldd.err;
    // Guards the checks below, which would pass on empty output: libc.so in the list proves that
    // ldd did resolve the program's libraries.
    EXPECT_THAT(ldd.out, HasSubstr("libc.so"));
    for (const char* library : {"libQt", "libprometheus", "libcivetweb", "libz"})
        EXPECT_THAT(ldd.out, Not(HasSubstr(library))) << library;
}

TEST(Scripting, AnotherProgramWithTheDeviceOpenIsNamed) {
    SimProcess sim;
    const std::string device = sim.device();
    {
        // A program that has the device open without any lock, as a terminal program would.
        CtlProcess holder({"-c", "exec 3<" + device + "; echo open; exec sleep 30"}, "/bin/bash");
        // The shell prints "open" after it has opened descriptor 3, so from here on the device is
        // held. Its exec then replaces bash by sleep under the same pid with the descriptor kept,
        // which is why the messages name sleep.
        ASSERT_TRUE(holder.waitForLines(1));
        // A write is refused before anything is sent.
        const CtlResult set = RunCtl({"set", "type", "1", "J", "--port", device});
        EXPECT_EQ(set.code, 2);
        EXPECT_THAT(set.err, HasSubstr(device + " is in use by another program: pid "));
        EXPECT_THAT(set.err, HasSubstr(" (sleep) has it open"));
        EXPECT_EQ(requestsIn(sim.log()), 0) << sim.log();
        // A read, which changes nothing, looks when its reply does not come: the other program may have
        // taken it.
        const CtlResult silent =
            RunCtl({"read", "temps", "--station", "9", "--timeout", "200", "--port", device});
        // No module has station 9, so the reply stays out and the tool looks for another holder.
        // The read of the module's own station below gets its reply and succeeds although the
        // holder is still there.
        EXPECT_EQ(silent.code, 2);
        EXPECT_THAT(silent.err, HasSubstr(" (sleep) has it open"));
        EXPECT_EQ(RunCtl({"read", "temps", "--port", device}).code, 0);
    }
    // The module holds its own side of the line, and is no other program.
    EXPECT_EQ(RunCtl({"set", "type", "1", "J", "--port", device}).code, 0);
}

namespace {
// Waits until the process has said `text` on standard error.
bool saysSoon(const CtlProcess& process, const std::string& text) {
    // The search covers all of standard error since the start, so the text must be one that has
    // not been said before the awaited event.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (process.err().find(text) == std::string::npos)
        if (std::chrono::steady_clock::now() > until)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}

// Milliseconds of the day of a csv row's time, 2026-12-31T14:13:01.147Z.
long millisecondsOf(const std::string& row) {
    // The fields are cut at fixed positions, so the time must be the row's first column. For
    // 14:13:01.147 that is 14*60+13 = 853 minutes, 853*60+1 = 51181 seconds and 51181147 ms.
    return ((std::stol(row.substr(11, 2)) * 60 + std::stol(row.substr(14, 2))) * 60 +
            std::stol(row.substr(17, 2))) *
               1000 +
           std::stol(row.substr(20, 3));
}
}  // namespace

TEST(Scripting, AWatchOutlivesItsDeviceAndSaysWhenItGoesAndComesBack) {
    const std::string link = path("gateway-" + std::to_string(::getpid()));  // this run's own
    auto sim = std::make_unique<SimProcess>(std::vector<std::string>{"--link", link});
    CtlProcess watch({"watch", "--interval", "0.1", "--timeout", "300", "--format", "csv", "--port", link});
    ASSERT_TRUE(watch.waitForLines(3));
    sim.reset();  // the gateway's pseudo-terminal is gone
    ASSERT_TRUE(saysSoon(watch, link + " went away ("));
    // At 300 ms for each silent sample this gap yields about five of them. At the bare interval of
    // 0.1 s it would be about fifteen, more than the twelve allowed below.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    sim = std::make_unique<SimProcess>(std::vector<std::string>{"--link", link});
    ASSERT_TRUE(saysSoon(watch, link + " is back")) << watch.err();
    // The rows are counted once the device is back, and three more are awaited, so that the watch
    // has had time to end on a good sample.
    const std::string before = watch.out();
    const std::size_t rows = std::count(before.begin(), before.end(), '\n');
    ASSERT_TRUE(watch.waitForLines(rows + 3));
    watch.signal(SIGINT);
    const CtlResult r = watch.wait();

    std::istringstream lines(r.out);
    std::vector<long> silentAt;
    std::string last;
    // The loop's last step copies the row after it was looked at, so `last` keeps the final row
    // even though the getline that fails empties `row`.
    for (std::string row; std::getline(lines, row); last = row)
        if (row.find(",no-reply,") != std::string::npos) silentAt.push_back(millisecondsOf(row));
    EXPECT_THAT(last, HasSubstr(",ok,"));
    // Each silent sample took its whole wait: no flood of timeout lines while the device was gone.
    ASSERT_FALSE(silentAt.empty());
    EXPECT_LE(silentAt.size(), 12u);
    // The wait is 300 ms; the 5 ms of slack allow for the rounding of the times in the rows.
    for (std::size_t i = 1; i < silentAt.size(); ++i) EXPECT_GE(silentAt[i] - silentAt[i - 1], 295) << i;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;  // gone, back, the summary
}

TEST(Scripting, AOneShotCommandWhoseDeviceGoesAwayEndsWithCode2) {
    auto sim = std::make_unique<SimProcess>(std::vector<std::string>{"--noise", "5"});
    const std::string device = sim->device();
    // Readings that never agree: the calibration reads on until the device is gone.
    CtlProcess calibrate(
        {"calibrate", "--reference", "0", "--spread", "0.1", "--interval", "0.1", "--port", device});
    // A request seen by the module means that the calibration is under way, so the device vanishes
    // in mid-command and not before the port opens.
    ASSERT_TRUE(sim->waitForLog(" rx "));
    sim.reset();
    const CtlResult r = calibrate.wait();
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr(device + ": the device went away"));
}

TEST(Scripting, PortsListsEveryNumberThatPortComNOpens) {
    SimProcess sim;
    const std::string absent = "/tmp/tmx810-not-plugged-" + std::to_string(::getpid());
    const std::string dir = CtlProcess::configHome() + "/tmx810-config";
    std::filesystem::create_directories(dir);
    // The stream closes at the end of the statement, so the settings are on disk before the tool
    // runs. COM01 is there to be turned down for its leading zero.
    std::ofstream(dir + "/tmx810-config.conf")
        << "[Config]\nComPort=2\n[Ports]\nCOM7=" << sim.device() << "\nCOM9=" << absent << "\nCOM01=/dev/x\n";
    const CtlResult ports = RunCtl({"ports", "--format", "csv"});
    std::map<int, std::string> listed;  // number -> the row's device and description
    std::istringstream rows(ports.out);
    std::string row;
    // Takes off the heading, which holds no number. In the rows after it, substr(3) drops "COM"
    // and stoi stops at the comma, so "COM7,..." gives 7.
    std::getline(rows, row);
    while (std::getline(rows, row)) listed[std::stoi(row.substr(3))] = row.substr(row.find(',') + 1);
    EXPECT_EQ(listed[7], sim.device() + ",named in [Ports]");
    EXPECT_EQ(listed[9], absent + ",named in [Ports] (not plugged in)");
    EXPECT_EQ(ports.err,
              "tmx810ctl: [Ports] COM01=/dev/x is not used: a port is named COM1 to COM100, without "
              "leading zeros\n");

    EXPECT_EQ(RunCtl({"read", "station", "--port", "COM7"}).out, "station  1\n");
    EXPECT_THAT(RunCtl({"read", "station", "--port", "com9"}).err, HasSubstr(absent + " does not exist"));
    // Which numbers are listed depends on the machine, so the rule is checked from the other side:
    // a number the list leaves out must be refused as naming no device.
    for (int n = 1; n <= 20; ++n) {
        if (listed.count(n)) continue;
        const CtlResult r = RunCtl({"read", "station", "--port", "COM" + std::to_string(n)});
        EXPECT_EQ(r.code, 2) << n;
        EXPECT_THAT(r.err, HasSubstr("COM" + std::to_string(n) + " names no device")) << n;
    }
    // Tests that use the same configuration directory would otherwise find these [Ports] entries.
    std::filesystem::remove(dir + "/tmx810-config.conf");
}
