// `tmx810ctl serve` against virtual modules on a pseudo-terminal and on the network: /metrics as a
// Prometheus server scrapes it, a failed sensor and a module taken off the line, the plant file read
// again on SIGHUP, a line that goes away opened again, the end on SIGTERM.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "CtlProcess.h"
#include "support/SimProcess.h"

namespace {
using namespace std::chrono_literals;

// The samples of an exposition: "name{labels}" to its value.
using Samples = std::map<std::string, double>;

// The body of a GET, or "" when the response came short of its Content-Length (a scrape cut off).
std::string get(std::uint16_t port, const std::string& path) {
    // A bare socket and not an HTTP library, so that the test sees the bytes as sent and can tell
    // a response that was cut short.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    // When nothing listens, the response stays empty and the function gives "", the same as for a
    // cut-off scrape.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // HTTP/1.0 without keep-alive: the server closes after its response, and that close is
        // what ends the receive loop.
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char chunk[4096];
        for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
            response.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const std::size_t bodyAt = response.find("\r\n\r\n");
    if (bodyAt == std::string::npos) return {};
    const std::string head = response.substr(0, bodyAt);
    std::string body = response.substr(bodyAt + 4);
    const std::string lengthField = "Content-Length: ";
    const std::size_t lengthAt = head.find(lengthField);
    // With Content-Length: 120 and 80 bytes of body the result is "". A response that has no such
    // field is taken as it came.
    if (lengthAt != std::string::npos && body.size() < std::stoul(head.substr(lengthAt + lengthField.size())))
        return {};
    return body;
}

// Strict on purpose: a line that is neither a comment nor a sample fails the test. An empty text
// gives an empty map, so scrapeUntil simply tries again after a scrape that brought nothing.
Samples samplesOf(const std::string& exposition) {
    Samples samples;
    std::istringstream in(exposition);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The last space is the one before the value, as label values may hold spaces themselves:
        // a{b="c d"} 3 has the key a{b="c d"}.
        const std::size_t space = line.rfind(' ');
        char* end = nullptr;
        const double value = space == std::string::npos ? 0 : std::strtod(line.c_str() + space + 1, &end);
        // Three ways to be no sample: no space at all, which leaves `end` null; no number after
        // the space; or something left over behind the number.
        if (end == nullptr || end == line.c_str() + space + 1 || *end != '\0')
            ADD_FAILURE() << "not a sample: \"" << line << "\" in:\n" << exposition;
        else
            samples[line.substr(0, space)] = value;
    }
    return samples;
}

// Runs one serve process for a test. The order is writePlant(), start(), then scrapes; start()
// learns the port that every scrape uses. A later writePlant() takes effect only once SIGHUP is
// sent.
class Serve : public ::testing::Test {
  protected:
    // The stream is a temporary, so the file is written out and closed when the statement ends,
    // before serve is started or signalled to read it.
    void writePlant(const std::string& text) { std::ofstream(plantFile_) << text; }
    // Starts serve on the plant file; its metrics' port.
    void start() {
        serve_ = std::make_unique<CtlProcess>(std::vector<std::string>{"serve", "--config", plantFile_});
        // The first line of output is the address served, so waiting for it also waits until the
        // port is known.
        ASSERT_TRUE(serve_->waitForLines(1)) << serve_->err();
        const std::string url = serve_->out().substr(0, serve_->out().find('\n'));
        // Listen asks for port 0, so the real port is read from the address: the digits after its
        // last colon, where stoi stops at the first character that is no digit.
        port_ = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
    }
    Samples scrape() const { return samplesOf(get(port_, "/metrics")); }
    // Scrapes until `holds` is true of the samples; the last scrape.
    Samples scrapeUntil(const std::function<bool(const Samples&)>& holds) const {
        Samples samples;
        // Tries for 15 seconds with 50 ms between scrapes. Running out is recorded as a failure,
        // but the last samples are still returned, so the checks after it can show what was there.
        for (auto until = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(50ms))
            if (holds(samples = scrape())) return samples;
        ADD_FAILURE() << "not seen within 15 s; serve said:\n" << serve_->err();
        return samples;
    }

    // The process number in the name keeps tests that run at the same time in different processes
    // from overwriting each other's plant.
    std::string plantFile_ = CtlProcess::configHome() + "/plant-" + std::to_string(::getpid()) + ".ini";
    std::unique_ptr<CtlProcess> serve_;
    std::uint16_t port_ = 0;
};

// Five lines, polled every 0.2 s so that the tests need not wait long. The section is left open at
// its end: a key added after it belongs to this line.
std::string lineSection(const std::string& name, const std::string& port, const std::string& stations) {
    return "[line " + name + "]\nport = " + port + "\nstations = " + stations +
           "\ninterval = 0.2\ntimeout = 200\n";
}

const std::string Listen = "[serve]\nlisten = 127.0.0.1:0\n";

// Captures by value, as the function returned outlives the arguments. A series not there yet
// counts as not matching; the count comes first because at() would throw.
std::function<bool(const Samples&)> has(const std::string& series, double value) {
    return [series, value](const Samples& s) { return s.count(series) && s.at(series) == value; };
}
}  // namespace

TEST_F(Serve, ServesEveryModuleOfEveryLineAndSaysWhatFailed) {
    // Both modules on this bus get the same eight temperatures, one for each channel, and the same
    // failed third sensor.
    SimProcess pty({"--address", "1,2", "--temps", "20,21,22,23,24,25,26,27", "--module-temp", "33", "--fail",
                    "3", "--quiet"});
    SimProcess gateway({"--modbus-tcp", "127.0.0.1:0", "--address", "4", "--temps", "40.5", "--quiet"});
    writePlant(Listen + lineSection("bench", pty.device(), "1,2") +
               lineSection("hall", gateway.device(), "4"));
    start();
    // The two lines may come up in either order, so each is waited for. The samples checked below
    // are those of the second scrape.
    Samples s = scrapeUntil(has(R"(tmx810_up{line="hall",station="4"})", 1));
    s = scrapeUntil(has(R"(tmx810_up{line="bench",station="2"})", 1));
    EXPECT_EQ(s[R"(tmx810_temperature_celsius{channel="1",line="bench",station="1"})"], 20);
    EXPECT_EQ(s[R"(tmx810_temperature_celsius{channel="8",line="bench",station="2"})"], 27);
    EXPECT_EQ(s[R"(tmx810_temperature_celsius{channel="5",line="hall",station="4"})"], 40.5);
    EXPECT_EQ(s[R"(tmx810_module_temperature_celsius{line="bench",station="1"})"], 33);
    // Asked with count(), because the index operator would put in a 0 for a missing series and
    // hide that it is missing.
    EXPECT_EQ(s.count(R"(tmx810_temperature_celsius{channel="3",line="bench",station="1"})"), 0u)
        << "a failed sensor has no sample";
    EXPECT_EQ(s[R"(tmx810_sensor_fault{channel="3",line="bench",station="1"})"], 1);
    EXPECT_EQ(s[R"(tmx810_sensor_fault{channel="4",line="bench",station="1"})"], 0);
    EXPECT_EQ(s[R"(tmx810_sensor_fault{channel="module",line="hall",station="4"})"], 0);
    // A wall-clock time in Unix seconds: 1.7e9 fell in November 2023. A time counted from the
    // start of serve would come nowhere near it.
    EXPECT_GT(s[R"(tmx810_last_good_read_timestamp_seconds{line="hall",station="4"})"], 1.7e9);
    EXPECT_EQ(s[R"(tmx810_line_open{line="bench"})"], 1);
    EXPECT_EQ(s[R"(tmx810_line_interval_seconds{line="hall"})"], 0.2);

    pty.command("station 2 unplug");
    s = scrapeUntil(has(R"(tmx810_up{line="bench",station="2"})", 0));
    EXPECT_EQ(s.count(R"(tmx810_temperature_celsius{channel="1",line="bench",station="2"})"), 0u)
        << "a module that does not answer shows no stale values";
    // At least one and not exactly one, since polling goes on between the unplugging and the
    // scrape.
    EXPECT_GE(s[R"(tmx810_timeouts_total{line="bench",station="2"})"], 1);
    EXPECT_EQ(s[R"(tmx810_up{line="bench",station="1"})"], 1) << "its neighbour on the line still answers";

    serve_->signal(SIGTERM);
    const CtlResult r = serve_->wait();
    EXPECT_EQ(r.code, 0) << r.err;
    // The 200 ms are the timeout that lineSection writes.
    EXPECT_NE(r.err.find("line bench: station 2 down: no reply from station 2 within 200 ms"),
              std::string::npos)
        << r.err;
}

TEST_F(Serve, SighupReadsThePlantAgainAndKeepsItWhenTheFileIsBad) {
    SimProcess first({"--tcp", "127.0.0.1:0", "--quiet"});
    SimProcess second({"--tcp", "127.0.0.1:0", "--address", "9", "--quiet"});
    writePlant(Listen + lineSection("one", first.device(), "1"));
    start();
    scrapeUntil(has(R"(tmx810_up{line="one",station="1"})", 1));

    // The new line is added and the old one kept, so its appearance after the signal shows that
    // the file was read again.
    writePlant(Listen + lineSection("one", first.device(), "1") + lineSection("two", second.device(), "9"));
    serve_->signal(SIGHUP);
    scrapeUntil(has(R"(tmx810_up{line="two",station="9"})", 1));

    // Line "two" is left out as well as the bad rate added. Were any of this file taken over,
    // "two" would vanish, so its still being up below proves that the old plant stayed whole.
    writePlant(Listen + lineSection("one", first.device(), "1") + "baud = 43000\n");
    serve_->signal(SIGHUP);
    // The signal is handled in serve's own time. Its message is waited for, as looking at the
    // plant sooner would prove nothing.
    for (auto until = std::chrono::steady_clock::now() + 10s;
         serve_->err().find("the plant as it was is kept") == std::string::npos &&
         std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(20ms);
    EXPECT_NE(serve_->err().find(plantFile_ + ":8: baud rate: "), std::string::npos) << serve_->err();
    EXPECT_EQ(scrape()[R"(tmx810_up{line="two",station="9"})"], 1) << "the plant as it was still polled";
}

TEST_F(Serve, ALineThatGoesAwayIsOpenedAgain) {
    auto server = std::make_unique<SimProcess>(std::vector<std::string>{"--tcp", "127.0.0.1:0", "--quiet"});
    // The restarted server has to listen on the same port, as the plant file goes on naming it.
    const std::string address = server->device();
    writePlant(Listen + lineSection("far", address, "1"));
    start();
    scrapeUntil(has(R"(tmx810_up{line="far",station="1"})", 1));
    server.reset();
    Samples s = scrapeUntil(has(R"(tmx810_up{line="far",station="1"})", 0));
    server = std::make_unique<SimProcess>(
        std::vector<std::string>{"--tcp", address.substr(std::string("tcp://").size()), "--quiet"});
    s = scrapeUntil(has(R"(tmx810_up{line="far",station="1"})", 1));
    // Exactly two: the first opening and the one after the restart. Tries made while nothing
    // listened are not counted.
    EXPECT_EQ(s[R"(tmx810_line_opens_total{line="far"})"], 2);
    // A lower bound, as the number of polls that meet the lost link depends on timing.
    EXPECT_GE(s[R"(tmx810_link_losses_total{line="far",station="1"})"], 1);
    EXPECT_NE(
        serve_->err().find("line far: station 1 down: " + address + ": connection closed by the far end"),
        std::string::npos)
        << serve_->err();
}

// Each line's echo and RS-485 settings, as tmx810ctl's --echo and --rs485: an echoing line read with
// the echo dropped, the same line misread with it kept, a port that refuses the RS-485 mode not opened.
TEST_F(Serve, EachLineTakesItsOwnEchoAndRs485Settings) {
    SimProcess echoing({"--echo", "--address", "1", "--temps", "31", "--quiet"});
    SimProcess alsoEchoing({"--echo", "--address", "2", "--quiet"});
    SimProcess plain({"--address", "3", "--quiet"});
    // Each extra key follows its own section, so the three lines run side by side in one process
    // with different settings.
    writePlant(Listen + lineSection("dropped", echoing.device(), "1") + "echo = on\n" +
               lineSection("kept", alsoEchoing.device(), "2") + "echo = off\n" +
               lineSection("direction", plain.device(), "3") + "rs485 = on\n");
    start();
    Samples s = scrapeUntil(has(R"(tmx810_up{line="dropped",station="1"})", 1));
    EXPECT_EQ(s[R"(tmx810_temperature_celsius{channel="1",line="dropped",station="1"})"], 31);
    // Written out instead of using has(), which wants an exact value: the counter may already have
    // passed 1 by the time of a scrape.
    s = scrapeUntil([](const Samples& now) {
        return now.count(R"(tmx810_bad_replies_total{line="kept",station="2"})") &&
               now.at(R"(tmx810_bad_replies_total{line="kept",station="2"})") >= 1;
    });
    EXPECT_EQ(s[R"(tmx810_up{line="kept",station="2"})"], 0) << "the echo taken for the reply";
    EXPECT_EQ(s[R"(tmx810_line_open{line="direction"})"], 0);
    EXPECT_NE(serve_->err().find("line dropped: " + echoing.device() +
                                 ": the adapter echoes what is sent; the echo is dropped"),
              std::string::npos)
        << serve_->err();
    // The sim's pseudo-terminal has no RS-485 mode to switch on, so this line cannot open while
    // the other two go on.
    EXPECT_NE(serve_->err().find("line direction: " + plain.device() + ": the driver has no RS-485 mode"),
              std::string::npos)
        << serve_->err();
}

// A serial device that goes away (an adapter unplugged, here the virtual module's pseudo-terminal) is
// said, and its line opened again once the device is back at its path; serve goes on meanwhile.
TEST_F(Serve, ASerialDeviceThatGoesAwayIsOpenedAgain) {
    // A link of a fixed name, because a new pseudo-terminal may get another device path; the plant
    // can then name the same port before and after.
    const std::string link = CtlProcess::configHome() + "/serve-link-" + std::to_string(::getpid());
    auto sim = std::make_unique<SimProcess>(std::vector<std::string>{"--link", link, "--quiet"});
    writePlant(Listen + lineSection("bench", link, "1"));
    start();
    scrapeUntil(has(R"(tmx810_up{line="bench",station="1"})", 1));
    sim.reset();
    // Here the line itself is waited for and not just its station: a module that is silent would
    // also be down, but with the line still open.
    Samples s = scrapeUntil(has(R"(tmx810_line_open{line="bench"})", 0));
    EXPECT_EQ(s[R"(tmx810_up{line="bench",station="1"})"], 0);
    sim = std::make_unique<SimProcess>(std::vector<std::string>{"--link", link, "--quiet"});
    s = scrapeUntil(has(R"(tmx810_up{line="bench",station="1"})", 1));
    EXPECT_EQ(s[R"(tmx810_line_opens_total{line="bench"})"], 2);
    // Stops at the bracket, leaving open which reason the system gives.
    EXPECT_NE(serve_->err().find("line bench: " + link + " went away ("), std::string::npos) << serve_->err();
    // Shows that serve still ends in good order after a device was lost and found again.
    serve_->signal(SIGTERM);
    EXPECT_EQ(serve_->wait().code, 0);
}

TEST_F(Serve, ABadPlantFileIsRefusedWithItsLineBeforeAnythingIsOpened) {
    writePlant(Listen + lineSection("a", "/dev/null", "1") + "parity = mark\n");
    // Run to its end, without the fixture's start(): serve has to give up by itself, as nothing
    // signals it here.
    const CtlResult r = RunCtl({"serve", "--config", plantFile_});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("tmx810ctl: " + plantFile_ + ":8: parity: ", 0), 0u) << r.err;
    // The address that start() reads would be on this output, so its absence shows that listening
    // was never announced.
    EXPECT_TRUE(r.out.empty()) << "nothing served";
}
