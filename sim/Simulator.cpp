/*
 * Runs the simulation from a poll() loop, on a serial line or, when a network address is given, on
 * sockets. On the line, chunks gather in a Burst until frameGap() passes in silence; handle() then
 * echoes it if asked, lets answer() query the modules, writes the replies and only afterwards
 * applies their consequences. Network requests share answer() and afterReplies() but are sent back
 * through net_. Commands from standard input become Effects applied to bus entries by index, and
 * signals reach the same loop as bytes on a pipe. Module 0 is special: its active settings are the
 * ones the line follows.
 */
#include "Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

namespace sim {

namespace {

// A signal handler receives no context argument, so the descriptor has to be global; -1 until a
// SignalPipe exists.
int signalWriteEnd = -1;

extern "C" void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // write() is async-signal-safe, unlike the log. The result is ignored because a full pipe
    // already holds a byte that will end the loop.
    [[maybe_unused]] const ssize_t n = ::write(signalWriteEnd, &byte, 1);
}

// Turns SIGTERM, SIGINT and SIGHUP into a byte on a pipe that the event loop polls.
class SignalPipe {
  public:
    SignalPipe() {
        // Non-blocking, so that neither the handler on a full pipe nor received() on an empty one
        // can hang.
        if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        // Set before the handlers are installed; a signal arriving in between would otherwise be
        // written to -1 and lost.
        signalWriteEnd = ends_[1];
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
        // A background job reading the terminal gets EIO instead of being stopped.
        std::signal(SIGTTIN, SIG_IGN);
        // Writing to a peer that has closed then fails with EPIPE instead of killing the process.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~SignalPipe() {
        // The handlers go first: one running after the closes would write to a closed descriptor,
        // or to whatever had reused its number.
        for (int number : {SIGTERM, SIGINT, SIGHUP}) std::signal(number, SIG_DFL);
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    int fd() const { return ends_[0]; }
    // 0, which is no signal's number, when the pipe holds nothing.
    int received() const {
        unsigned char byte = 0;
        return ::read(ends_[0], &byte, 1) == 1 ? byte : 0;
    }

  private:
    int ends_[2];
};

// A frame ends after 3.5 characters of silence; a pseudo-terminal delivers bytes when the scheduler
// lets it, so never less than 5 ms.
std::chrono::nanoseconds frameGapAt(const CommSettings& settings) {
    // Multiplying before dividing keeps the half character: 4 ms a character gives 14 ms, while 1
    // ms gives 3.5 ms and is raised to 5 ms.
    return std::max<std::chrono::nanoseconds>(characterTime(settings) * 7 / 2, std::chrono::milliseconds(5));
}

// Each module drifts and draws identifiers from a seed of its own, made of the run's and its station.
std::uint32_t moduleSeed(std::uint32_t seed, std::uint16_t station) {
    // Depends on nothing but the two numbers, so a station gets the same seed whichever other
    // stations share the bus.
    std::seed_seq sequence{seed, std::uint32_t{station}};
    std::uint32_t own = 0;
    sequence.generate(&own, &own + 1);
    return own;
}

std::vector<ModuleSetup> setups(const Options& options, std::uint32_t seed) {
    std::vector<ModuleSetup> all;
    for (const std::uint16_t station : options.stations) {
        // Every station starts as a copy of the one module the options describe; only station and
        // seed differ.
        ModuleSetup setup = options.module;
        setup.comm.station = station;
        setup.seed = moduleSeed(seed, station);
        all.push_back(setup);
    }
    return all;
}

// Sensors count from 0 in the code and from 1 for the user: 0 is "channel 1", 8 is the module's
// own.
std::string sensorName(int sensor) {
    return sensor == Sensors::Own ? "module sensor" : "channel " + std::to_string(sensor + 1);
}

std::optional<std::uint16_t> stationOf(const std::string& text) {
    std::uint16_t station = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), station);
    // The whole text must be the number: "12x" stops short of the end, "70000" overflows 16 bits
    // and "" has no digit, and each gives nullopt.
    if (error != std::errc() || end != text.data() + text.size() || !validStation(station))
        return std::nullopt;
    return station;
}

// The throw happens while a command is being parsed, so execute() reports it before any module has
// changed.
int sensorOf(const std::string& argument) {
    const auto sensor = parseSensor(argument);
    if (!sensor) throw UsageError("'" + argument + "' is no sensor (1-8 or module)");
    return *sensor;
}

// Whether standard input is the terminal of a session in whose background this process runs: a read
// would stop it (or fail, SIGTTIN being ignored).
bool inTheBackgroundOfItsTerminal() {
    // tcgetpgrp() returns -1 when standard input is a pipe or a file, which therefore never counts
    // as background.
    const pid_t foreground = ::tcgetpgrp(0);
    return foreground >= 0 && foreground != ::getpgrp();
}

// The reply ADU: the request's transaction and unit id, then the PDU.
Bytes mbapReply(const NetRequest& request, const Bytes& pdu) {
    // The length field counts the unit id and the PDU but not the six bytes before them: a PDU of
    // 5 bytes gives length 6 and an ADU of 12.
    const std::size_t length = pdu.size() + 1;
    // Bytes 2 and 3 keep their initial zero, which is the protocol identifier of Modbus.
    Bytes adu(6 + length);
    adu[0] = static_cast<std::uint8_t>(request.transaction >> 8);
    adu[1] = static_cast<std::uint8_t>(request.transaction & 0xFF);
    adu[4] = static_cast<std::uint8_t>(length >> 8);
    adu[5] = static_cast<std::uint8_t>(length & 0xFF);
    adu[6] = request.unit;
    std::copy(pdu.begin(), pdu.end(), adu.begin() + 7);
    return adu;
}

// The serial line the options name, unless they name a network address instead.
std::optional<Line> openLine(const Options& options, const CommSettings& initial) {
    // A network address wins over a device, and with neither a pseudo-terminal is created.
    if (!options.listen.empty()) return std::nullopt;
    if (options.device.empty()) return Line::pty(initial, options.link);
    return Line::device(options.device, initial);
}

// Tests the same option as openLine(), so exactly one of line_ and net_ is set. run() relies on
// that when it uses net_ because line_ is empty.
std::unique_ptr<NetListener> listenerOf(const Options& options) {
    if (options.listen.empty()) return nullptr;
    return std::make_unique<NetListener>(options.framing, options.listen);
}

std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace

// Stores at most Kept bytes but counts them all: with 250 held, a chunk of 20 adds 7 and leaves
// 257 bytes and a size of 270. Since bytes never outgrows Kept, the subtraction for the room
// cannot wrap.
void Simulator::Burst::add(const Bytes& chunk, TimePoint at) {
    // An empty chunk must not move `last`, or it would restart the silence that ends the frame.
    if (chunk.empty()) return;
    const std::size_t room = Kept - bytes.size();
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(std::min(room, chunk.size())));
    size += chunk.size();
    last = at;
}

// Members initialise in the order the class declares them, and this list needs it: log_ and bus_
// use start_, bus_ uses seed_, and line_ opens at the settings of bus_[0]. Reordering the fields
// would read unset values.
Simulator::Simulator(const Options& options)
    : start_(Clock::now()),
      seed_(options.seed ? *options.seed : std::random_device{}()),
      pacing_(options.pacing),
      echo_(options.echo),
      collideEvery_(options.collideEvery),
      commands_(options.commands),
      log_(options.quiet, start_),
      bus_(setups(options, seed_), start_),
      line_(openLine(options, bus_[0].module.active())),
      net_(listenerOf(options)) {
    for (std::size_t module = 0; module < bus_.size(); ++module) {
        Sensors& sensors = bus_[module].module.sensors();
        for (int sensor = 0; sensor < Sensors::Count; ++sensor) {
            if (options.fixed[sensor]) sensors.fix(sensor, *options.fixed[sensor]);
            // Failure is separate from the value: a sensor both fixed and failed reads FaultValue
            // until mended, then its fixed temperature.
            sensors.setFailed(sensor, options.failed[static_cast<std::size_t>(sensor)]);
        }
        for (int channel = 0; channel < Sensors::Channels; ++channel)
            sensors.setNoise(channel, options.noise[channel]);
    }
}

int Simulator::run() {
    SignalPipe signals;
    const std::string& path = line_ ? line_->path() : net_->address();
    std::printf("%s\n", path.c_str());
    // Standard output is fully buffered when it is a pipe; without the flush a program waiting
    // there for the path would not see it.
    std::fflush(stdout);
    for (std::size_t module = 0; module < bus_.size(); ++module)
        logPowerUp(module, start_, "power-up on " + path);
    // Logged even when drawn at random, so that the run's temperatures can be had again by giving
    // this seed.
    log_.line(start_, "seed " + std::to_string(seed_));
    if (commands_ && inTheBackgroundOfItsTerminal()) {
        commands_ = false;
        log_.error("running in the background of a terminal: commands are not read (use --no-stdin)");
    }
    // Below this point line_ is set and is used unchecked.
    if (net_) return serveNetwork(signals.fd());

    Burst burst;
    for (;;) {
        // With no bytes pending there is no silence to time, so poll() waits until something
        // happens.
        int timeout = -1;
        if (!burst.empty()) {
            const auto left = burst.last + frameGap() - Clock::now();
            // Rounded up, because a fraction cut to 0 would make the loop spin until the gap is
            // over: 3.3 ms left waits 4 ms. A gap already past gives a negative rest, raised to 1
            // ms.
            timeout = static_cast<int>(
                std::max<long>(1, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        // poll() skips a negative descriptor and leaves its revents 0, so the indexes stay the
        // same with commands off: 0 signals, 1 line, 2 standard input, 3 clients.
        pollfd fds[] = {{signals.fd(), POLLIN, 0},
                        {line_->fd(), POLLIN, 0},
                        {commands_ ? 0 : -1, POLLIN, 0},
                        {line_->clientsFd(), POLLIN, 0}};
        // After EINTR the revents are still 0; the signal's byte waits in the pipe and the next
        // poll() reports it.
        if (::poll(fds, std::size(fds), timeout) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        const TimePoint now = Clock::now();

        if (fds[0].revents != 0) {
            log_.line(now, "signal " + std::to_string(signals.received()) + ": exit");
            return 0;
        }
        // Ahead of the frame handling, so a command read in this pass already applies to a burst
        // that ends in it.
        if (fds[2].revents != 0 && !readCommands()) return 0;
        if (fds[1].revents != 0) {
            Bytes chunk;
            if (!line_->read(chunk)) {
                log_.error(line_->path() + ": the line is gone");
                return 1;
            }
            burst.add(chunk, now);
        }
        // After the line's bytes: a client that sent and closed at once has its request dropped.
        if (fds[3].revents != 0 && clientsChanged(burst, now)) burst = {};
        // Measured with the `now` that add() stored, so a chunk read in this pass has a silence of
        // 0 and waits for at least one more poll().
        if (!burst.empty() && now - burst.last >= frameGap()) {
            handle(burst);
            burst = {};
        }
    }
}

// Takes one chunk per call, which may hold part of a line or several; input_ carries the rest over
// to the next call. False ends the run.
bool Simulator::readCommands() {
    char chunk[512];
    const ssize_t n = ::read(0, chunk, sizeof chunk);
    if (n == 0) {
        log_.line(Clock::now(), "end of standard input: exit");
        return false;
    }
    if (n < 0) {
        if (errno != EINTR && errno != EAGAIN) {
            log_.error("standard input cannot be read: no more commands");
            // A lasting read error gives up commands but not the simulation; the next poll() then
            // leaves standard input out.
            commands_ = false;
        }
        return true;
    }
    for (const auto& line : input_.add({chunk, static_cast<std::size_t>(n)})) {
        if (line.cut())
            log_.error("a line of " + std::to_string(line.length) + " characters is no command: ignored");
        else if (!execute(line.text))
            return false;
    }
    return true;
}

// A pending request is dropped only when a client has closed and none is left open; with another
// one still there it stays in the burst. When both a request and unread bytes are lost, the log
// names the request.
bool Simulator::clientsChanged(const Burst& burst, TimePoint now) {
    const Line::Clients clients = line_->clients();
    if (!clients.closed) return false;
    const bool dropRequest = !burst.empty() && !clients.anyOpen;
    if (clients.dropped > 0 || dropRequest)
        log_.line(now, "client gone: " +
                           (dropRequest ? "its request of " + std::to_string(burst.size) + " bytes dropped"
                                        : std::to_string(clients.dropped) + " unread bytes dropped"));
    return dropRequest;
}

// Each parse runs once and checks the argument; the Effect it returns holds the parsed value and
// runs once per module aimed at. A bad argument therefore throws before the first module is
// touched, never halfway along the bus.
const Simulator::Command Simulator::Commands[] = {
    {"fail", "N",
     [](const std::string& argument, std::string& done) -> Effect {
         const int sensor = sensorOf(argument);
         done = sensorName(sensor) + " failed";
         return [sensor](Simulator& s, std::size_t m, TimePoint) {
             s.bus_[m].module.sensors().setFailed(sensor, true);
         };
     }},
    {"mend", "N",
     [](const std::string& argument, std::string& done) -> Effect {
         const int sensor = sensorOf(argument);
         done = sensorName(sensor) + " mended";
         return [sensor](Simulator& s, std::size_t m, TimePoint) {
             s.bus_[m].module.sensors().setFailed(sensor, false);
         };
     }},
    {"temps", "LIST",
     [](const std::string& argument, std::string& done) -> Effect {
         const auto temps = parseTemperatures("temps", argument);
         done = "channel temperatures " + argument;
         // Captured by value, since the Effect outlives this parse call. Only the eight channels
         // are set; the module's own sensor keeps its course.
         return [temps](Simulator& s, std::size_t m, TimePoint) {
             for (int channel = 0; channel < Sensors::Channels; ++channel)
                 s.bus_[m].module.sensors().fix(channel, temps[channel]);
         };
     }},
    {"noise", "LIST",
     [](const std::string& argument, std::string& done) -> Effect {
         const auto noise = parseNoise("noise", argument);
         done = "channel noise " + argument;
         return [noise](Simulator& s, std::size_t m, TimePoint) {
             for (int channel = 0; channel < Sensors::Channels; ++channel)
                 s.bus_[m].module.sensors().setNoise(channel, noise[channel]);
         };
     }},
    {"power-cycle", nullptr,
     [](const std::string&, std::string&) -> Effect {
         // `done` stays empty because powerUp() writes its own log lines.
         return [](Simulator& s, std::size_t m, TimePoint now) { s.powerUp(m, now); };
     }},
    {"unplug", nullptr,
     [](const std::string&, std::string& done) -> Effect {
         done = "unplugged";
         return [](Simulator& s, std::size_t m, TimePoint) { s.bus_[m].plugged = false; };
     }},
    {"vanish", nullptr,
     [](const std::string&, std::string& done) -> Effect {
         done = "gone at its next power-up";
         // Only a mark: the module goes on as before until powerUp() consumes it.
         return [](Simulator& s, std::size_t m, TimePoint) { s.bus_[m].goneAtPowerUp = true; };
     }},
    // A module takes its power from the line: plugged in again, it powers up.
    {"plug", nullptr,
     [](const std::string&, std::string& done) -> Effect {
         done = "plugged in";
         return [](Simulator& s, std::size_t m, TimePoint now) {
             // A module already plugged in is left running; without this test the command would
             // restart it.
             if (std::exchange(s.bus_[m].plugged, true)) return;
             s.powerUp(m, now);
         };
     }},
};

std::string Simulator::commandList() {
    std::string list;
    for (const Command& c : Commands)
        list += std::string(c.verb) + (c.argument ? std::string(" ") + c.argument : "") + ", ";
    return list + "quit; \"station S\" before a command aims it at station S";
}

// False only for "quit" standing alone; every mistake is logged and the run goes on. "station 5
// quit" gets past that test, is looked up as a command and is rejected.
bool Simulator::execute(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
    const TimePoint now = Clock::now();
    if (words.empty()) return true;
    if (words == std::vector<std::string>{"quit"}) {
        log_.line(now, "quit");
        return false;
    }
    std::vector<std::size_t> modules(bus_.size());
    std::iota(modules.begin(), modules.end(), std::size_t{0});
    std::string who = bus_.size() > 1 ? "all stations: " : "";
    // Three words at least, so that a verb remains after the prefix is erased; "station 5" alone
    // falls through to the lookup and is reported as unknown.
    if (words[0] == "station" && words.size() >= 3) {
        const auto station = stationOf(words[1]);
        modules = station ? bus_.at(*station) : std::vector<std::size_t>{};
        if (modules.empty()) {
            log_.error("no module at station " + words[1] + ": '" + command + "' ignored");
            return true;
        }
        who = "station " + words[1] + ": ";
        words.erase(words.begin(), words.begin() + 2);
    }
    const auto known = std::find_if(std::begin(Commands), std::end(Commands),
                                    [&](const Command& c) { return words[0] == c.verb; });
    try {
        // The test for end comes first because the word count dereferences `known`.
        if (known == std::end(Commands) || words.size() != (known->argument ? 2u : 1u))
            throw UsageError("unknown command");
        std::string done;
        const Effect effect = known->parse(known->argument ? words[1] : "", done);
        for (const std::size_t module : modules) effect(*this, module, now);
        if (!done.empty()) log_.line(now, who + done);
    } catch (const UsageError& error) {
        log_.error("'" + command + "': " + error.what() + " (" + commandList() + ")");
    }
    return true;
}

// `size` is what arrived and may exceed frame.size(), as a Burst stores no more than 257 bytes.
// Nothing is sent or reset here: the caller must send the replies and then call afterReplies().
Simulator::Replies Simulator::answer(const Bytes& frame, std::size_t size, TimePoint at) {
    Replies replies;
    if (size > Burst::LongestFrame) {
        log_.line(at, "rx " + std::to_string(size) + " bytes, longer than any frame -- no reply");
        return replies;
    }
    const RtuCodec::Request request = codec_.parse(frame);
    // A parse error is put in the form of a Takers without modules, so one branch below logs every
    // reason for silence.
    const Bus::Takers takers =
        request.error.empty()
            ? bus_.take(request.station, [&](const CommSettings& settings) { return deafness(settings); })
            : Bus::Takers{{}, request.error};
    if (takers.modules.empty()) {
        log_.line(at, "rx " + hex(frame) + " -- no reply: " + takers.why);
        return replies;
    }
    std::string notes;
    for (const std::size_t module : takers.modules) {
        Module& m = bus_[module].module;
        const Answer answer = m.answer(request.pdu, at);
        if (!answer.note.empty()) notes += " -- " + who(module) + answer.note;
        // The reply carries the module's own station, which differs from the request's when that
        // was addressed to 0.
        if (answer.pdu) replies.pdus.emplace_back(static_cast<std::uint8_t>(m.active().station), *answer.pdu);
        // Recorded even without a reply PDU, so that a silent module still carries out what the
        // request caused.
        replies.afters.emplace_back(module, answer.after);
    }
    if (replies.pdus.size() > 1)
        notes += " -- collision: " + std::to_string(replies.pdus.size()) + " modules answer at once";
    log_.line(at, "rx " + hex(frame) + notes);
    // Taken now, because afterReplies() may change the very settings the reply has to be paced at.
    replies.characterTime =
        pacing_ ? characterTime(bus_[takers.modules[0]].module.active()) : std::chrono::nanoseconds::zero();
    return replies;
}

// Callers check first that there is at least one reply.
Bytes Simulator::onTheLine(const Replies& replies) {
    std::vector<Bytes> frames;
    for (const auto& [station, pdu] : replies.pdus) frames.push_back(codec_.frame(station, pdu));
    const Bytes reply = Bus::collide(frames);
    log_.line(Clock::now(), "tx " + hex(reply));
    return reply;
}

void Simulator::afterReplies(const Replies& replies) {
    for (const auto& [module, after] : replies.afters) apply(module, after);
}

// The modules hear the echoed copy, so a bit lost to a collision reaches them too. Echoing clears
// bits but removes no bytes, which is why burst.size still holds. The replies leave before
// afterReplies(), or a reset could switch the line's settings under them.
void Simulator::handle(const Burst& burst) {
    const Bytes heard = echo_ ? echo(burst.bytes, burst.last) : burst.bytes;
    const Replies replies = answer(heard, burst.size, burst.last);
    if (!replies.pdus.empty()) writeOut(onTheLine(replies), replies.characterTime);
    afterReplies(replies);
}

std::string Simulator::deafness(const CommSettings& settings) const {
    if (line_) return line_->mismatch(settings);
    // Behind a serial server the line is at the first module's settings, as a serial device is.
    const CommSettings& line = bus_[0].module.active();
    // Module 0 always matches itself here; another module is deaf while its line settings are
    // described differently.
    if (describeLine(settings) == describeLine(line)) return {};
    return "the line is at " + describeLine(line) + ", the module at " + describeLine(settings);
}

int Simulator::serveNetwork(int signalFd) {
    for (;;) {
        // Built anew each pass, since clients come and go; the first two entries stay fixed, which
        // is the 2 that service() is given below.
        std::vector<pollfd> fds{{signalFd, POLLIN, 0}, {commands_ ? 0 : -1, POLLIN, 0}};
        net_->addTo(fds);
        int timeout = -1;
        if (const auto end = net_->nextFrameEnd(frameGap()))
            timeout = static_cast<int>(
                std::max<long>(1, std::chrono::ceil<std::chrono::milliseconds>(*end - Clock::now()).count()));
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        const TimePoint now = Clock::now();
        if (fds[0].revents != 0) {
            unsigned char number = 0;
            [[maybe_unused]] const ssize_t n = ::read(signalFd, &number, 1);
            log_.line(now, "signal " + std::to_string(number) + ": exit");
            return 0;
        }
        if (fds[1].revents != 0 && !readCommands()) return 0;
        for (const std::string& change : net_->service(fds, 2, now)) log_.line(now, change);
        // The clock is read again for each request, as answering an earlier one takes time.
        for (const NetRequest& request : net_->requests(Clock::now(), frameGap()))
            answerOnNetwork(request, Clock::now());
    }
}

// Modbus TCP: a gateway answers a unit id beyond any station with exception 0A (no path to it), and a
// request that no module answers, or whose replies collide, with 0B (the target did not respond).
void Simulator::answerOnNetwork(const NetRequest& request, TimePoint at) {
    if (net_->framing() == NetFraming::RtuOverTcp) {
        const Replies replies = answer(request.bytes, request.size, at);
        if (!replies.pdus.empty()) {
            const Bytes reply = onTheLine(replies);
            // The time for the whole reply goes with it: 8 bytes at 1 ms each make 8 ms, or 0
            // without pacing.
            if (!net_->send(request.client, reply, replies.characterTime * static_cast<long>(reply.size())))
                log_.line(Clock::now(), "client gone: the reply dropped");
        }
        afterReplies(replies);
        return;
    }
    constexpr std::uint8_t PathUnavailable = 0x0A, TargetFailed = 0x0B;
    // An empty PDU counts as function 0, so its exception reply starts with 0x80.
    const std::uint8_t function = request.pdu.empty() ? 0 : request.pdu[0];
    const bool reachable = request.unit == 0 || validStation(request.unit);
    Replies replies;
    Bytes pdu;
    if (reachable) {
        // Wrapped as an RTU frame to pass through the same parser and bus as a serial request. The
        // 3 are the address and the two CRC bytes: a PDU of 253 just fits in 256, and a longer one
        // ends as exception 0B.
        replies = answer(codec_.frame(request.unit, request.pdu), request.pdu.size() + 3, at);
        // With none or several replies the PDU stays empty and becomes the exception below.
        if (replies.pdus.size() == 1) pdu = replies.pdus.front().second;
    } else {
        log_.line(at, "rx unit " + std::to_string(request.unit) + " " + hex(request.pdu) +
                          " -- no path to that unit");
    }
    // An exception is the function code with its top bit set, then the reason: function 0x03 that
    // no module answers gives 83 0B.
    if (pdu.empty())
        pdu = {static_cast<std::uint8_t>(function | 0x80), reachable ? TargetFailed : PathUnavailable};
    const Bytes adu = mbapReply(request, pdu);
    log_.line(Clock::now(), "tx " + hex(adu));
    if (!net_->send(request.client, adu, {})) log_.line(Clock::now(), "client gone: the reply dropped");
    afterReplies(replies);
}

Bytes Simulator::echo(Bytes request, TimePoint at) {
    // The first test also keeps the remainder from dividing by zero. With collideEvery_ at 3, the
    // third, sixth and ninth echoes collide.
    const bool collides = collideEvery_ > 0 && ++echoes_ % collideEvery_ == 0;
    if (collides) {
        const auto bit = std::find_if(request.begin(), request.end(), [](std::uint8_t b) { return b != 0; });
        // Subtracting one flips the lowest one bit and the zeros under it, so the AND clears just
        // that bit: 0x06 & 0x05 is 0x04. Bytes of zero are skipped, and a request of nothing else
        // passes unchanged.
        if (bit != request.end()) *bit &= static_cast<std::uint8_t>(*bit - 1);  // its lowest one bit
    }
    log_.line(at, (collides ? "echo, collided with another sender: " : "echo ") + hex(request));
    // An adapter hands each byte back as it goes out; a pseudo-terminal carries the request whole at
    // once, and so its echo.
    writeOut(request, std::chrono::nanoseconds::zero());
    return request;
}

// For the serial loop only, as it uses line_ unchecked. A failed write is logged and not returned,
// so handle() still applies what follows the reply.
void Simulator::writeOut(const Bytes& bytes, std::chrono::nanoseconds characterTime) {
    switch (line_->write(bytes, characterTime)) {
        case Line::Sent::All:
            break;
        case Line::Sent::ClientClosed:
            log_.line(Clock::now(), "client gone: what it had not read of the reply dropped");
            break;
        case Line::Sent::Stuck:
            log_.error(line_->path() + ": the line took no reply (is anyone reading?)");
            break;
    }
}

void Simulator::apply(std::size_t module, AfterReply after) {
    // Read afresh, because a paced reply may have taken a while since the request.
    const TimePoint now = Clock::now();
    switch (after) {
        case AfterReply::Nothing:
            return;
        case AfterReply::PowerCycle:
            powerUp(module, now);
            return;
        case AfterReply::CommReset:
            bus_[module].module.apply(after, now);
            // Only module 0 moves the line. Any other module whose line settings now differ from
            // it stops hearing requests.
            if (module == 0 && line_) line_->follow(bus_[0].module.active());
            log_.line(now, who(module) + "communication reset: " + describe(bus_[module].module.active()));
            return;
    }
}

// The order matters: the line follows the settings active after the power-up, not before it, and
// the log shows those settings and the identifier then in force.
void Simulator::powerUp(std::size_t module, TimePoint now) {
    bus_.powerUp(module, now);
    if (module == 0 && line_) line_->follow(bus_[0].module.active());
    logPowerUp(module, now, "power-up");
    // Clears the mark as it reads it, so a later "plug" brings the module back for good.
    if (std::exchange(bus_[module].goneAtPowerUp, false)) {
        bus_[module].plugged = false;
        log_.line(now, who(module) + "gone: it does not come back from its power-up");
    }
}

void Simulator::logPowerUp(std::size_t module, TimePoint now, const std::string& what) const {
    const Module& m = bus_[module].module;
    log_.line(now, what + ": " + describe(m.active()) + ", identifier " + hex4(m.identifier()));
}

std::string Simulator::who(std::size_t module) const {
    return bus_.size() > 1 ? "station " + std::to_string(bus_[module].module.active().station) + ": " : "";
}

// Worked out on each call, since commands and resets change both the settings and which modules
// are plugged. The shortest gap wins: with modules at 5 ms and 14 ms, a frame ends after 5 ms.
std::chrono::nanoseconds Simulator::frameGap() const {
    std::optional<std::chrono::nanoseconds> shortest;
    for (std::size_t module = 0; module < bus_.size(); ++module) {
        if (!bus_[module].plugged) continue;
        const auto gap = frameGapAt(bus_[module].module.active());
        if (!shortest || gap < *shortest) shortest = gap;
    }
    // With every module unplugged a burst must still end, so that it is logged and cleared; module
    // 0's gap serves then.
    return shortest.value_or(frameGapAt(bus_[0].module.active()));
}

}  // namespace sim
