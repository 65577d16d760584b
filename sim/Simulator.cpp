#include "Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

namespace sim {

namespace {

int signalWriteEnd = -1;

extern "C" void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(signalWriteEnd, &byte, 1);
}

// Turns SIGTERM, SIGINT and SIGHUP into a byte on a pipe that the event loop polls.
class SignalPipe {
  public:
    SignalPipe() {
        if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        signalWriteEnd = ends_[1];
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
        // A background job reading the terminal gets EIO instead of being stopped.
        std::signal(SIGTTIN, SIG_IGN);
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~SignalPipe() {
        for (int number : {SIGTERM, SIGINT, SIGHUP}) std::signal(number, SIG_DFL);
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    int fd() const { return ends_[0]; }
    int received() const {
        unsigned char byte = 0;
        return ::read(ends_[0], &byte, 1) == 1 ? byte : 0;
    }

  private:
    int ends_[2];
};

// A frame ends after 3.5 characters of silence; a pseudo-terminal delivers bytes when the scheduler
// lets it, so never less than 5 ms.
std::chrono::nanoseconds frameGap(const CommSettings& settings) {
    return std::max<std::chrono::nanoseconds>(characterTime(settings) * 7 / 2, std::chrono::milliseconds(5));
}

// Whether standard input is the terminal of a session in whose background this process runs: a read
// would stop it (or fail, SIGTTIN being ignored).
bool inTheBackgroundOfItsTerminal() {
    const pid_t foreground = ::tcgetpgrp(0);
    return foreground >= 0 && foreground != ::getpgrp();
}

std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace

void Simulator::Burst::add(const Bytes& chunk, TimePoint at) {
    if (chunk.empty()) return;
    const std::size_t room = Kept - bytes.size();
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(std::min(room, chunk.size())));
    size += chunk.size();
    last = at;
}

Simulator::Simulator(const Options& options)
    : start_(Clock::now()),
      seed_(options.seed ? *options.seed : std::random_device{}()),
      pacing_(options.pacing),
      commands_(options.commands),
      log_(options.quiet, start_),
      module_(
          [&] {
              ModuleSetup setup = options.module;
              setup.seed = seed_;
              return setup;
          }(),
          start_),
      line_(options.device.empty() ? Line::pty(module_.active(), options.link)
                                   : Line::device(options.device, module_.active())) {
    for (int sensor = 0; sensor < Sensors::Count; ++sensor) {
        if (options.fixed[sensor]) module_.sensors().fix(sensor, *options.fixed[sensor]);
        module_.sensors().setFailed(sensor, options.failed[static_cast<std::size_t>(sensor)]);
    }
    codec_.setStation(static_cast<std::uint8_t>(module_.active().station));
}

int Simulator::run() {
    SignalPipe signals;
    std::printf("%s\n", line_.path().c_str());
    std::fflush(stdout);
    log_.line(start_, "power-up on " + line_.path() + ": " + describe(module_.active()) + ", identifier " +
                          hex4(module_.identifier()) + ", seed " + std::to_string(seed_));
    if (commands_ && inTheBackgroundOfItsTerminal()) {
        commands_ = false;
        log_.error("running in the background of a terminal: commands are not read (use --no-stdin)");
    }

    Burst burst;
    for (;;) {
        int timeout = -1;
        if (!burst.empty()) {
            const auto left = burst.last + frameGap(module_.active()) - Clock::now();
            timeout = static_cast<int>(
                std::max<long>(1, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        pollfd fds[] = {{signals.fd(), POLLIN, 0},
                        {line_.fd(), POLLIN, 0},
                        {commands_ ? 0 : -1, POLLIN, 0},
                        {line_.clientsFd(), POLLIN, 0}};
        if (::poll(fds, std::size(fds), timeout) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        const TimePoint now = Clock::now();

        if (fds[0].revents != 0) {
            log_.line(now, "signal " + std::to_string(signals.received()) + ": exit");
            return 0;
        }
        if (fds[2].revents != 0 && !readCommands()) return 0;
        if (fds[1].revents != 0) {
            Bytes chunk;
            if (!line_.read(chunk)) {
                log_.error(line_.path() + ": the line is gone");
                return 1;
            }
            burst.add(chunk, now);
        }
        // After the line's bytes: a client that sent and closed at once has its request dropped.
        if (fds[3].revents != 0 && clientsChanged(burst, now)) burst = {};
        if (!burst.empty() && now - burst.last >= frameGap(module_.active())) {
            handle(burst);
            burst = {};
        }
    }
}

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

bool Simulator::clientsChanged(const Burst& burst, TimePoint now) {
    const Line::Clients clients = line_.clients();
    if (!clients.closed) return false;
    const bool dropRequest = !burst.empty() && !clients.anyOpen;
    if (clients.dropped > 0 || dropRequest)
        log_.line(now, "client gone: " +
                           (dropRequest ? "its request of " + std::to_string(burst.size) + " bytes dropped"
                                        : std::to_string(clients.dropped) + " unread bytes dropped"));
    return dropRequest;
}

bool Simulator::execute(const std::string& command) {
    std::istringstream words(command);
    std::string verb, argument, extra;
    words >> verb >> argument >> extra;
    const TimePoint now = Clock::now();
    if (verb.empty()) return true;
    if (verb == "quit" && argument.empty()) {
        log_.line(now, "quit");
        return false;
    }
    if (verb == "power-cycle" && argument.empty()) {
        apply(AfterReply::PowerCycle);
        return true;
    }
    const auto sensor = parseSensor(argument);
    if ((verb == "fail" || verb == "mend") && sensor && extra.empty()) {
        module_.sensors().setFailed(*sensor, verb == "fail");
        log_.line(now, (*sensor == Sensors::Own ? std::string("module sensor") : "channel " + argument) +
                           (verb == "fail" ? " failed" : " mended"));
        return true;
    }
    log_.error("unknown command '" + command + "' (fail N, mend N, power-cycle, quit; N: 1-8 or module)");
    return true;
}

void Simulator::handle(const Burst& burst) {
    const TimePoint at = burst.last;
    if (burst.size > Burst::LongestFrame) {
        log_.line(at, "rx " + std::to_string(burst.size) + " bytes, longer than any frame -- no reply");
        return;
    }
    std::string why = line_.mismatch(module_.active());
    RtuCodec::Request request;
    if (why.empty()) {
        request = codec_.parse(burst.bytes);
        why = request.error;
    }
    if (!why.empty()) {
        log_.line(at, "rx " + hex(burst.bytes) + " -- no reply: " + why);
        return;
    }
    const Answer answer = module_.answer(request.pdu, at);
    log_.line(at, "rx " + hex(burst.bytes) + (answer.note.empty() ? "" : " -- " + answer.note));
    if (!answer.pdu) return;
    const Bytes reply = codec_.frame(static_cast<std::uint8_t>(module_.active().station), *answer.pdu);
    log_.line(Clock::now(), "tx " + hex(reply));
    switch (
        line_.write(reply, pacing_ ? characterTime(module_.active()) : std::chrono::nanoseconds::zero())) {
        case Line::Sent::All:
            break;
        case Line::Sent::ClientClosed:
            log_.line(Clock::now(), "client gone: what it had not read of the reply dropped");
            break;
        case Line::Sent::Stuck:
            log_.error(line_.path() + ": the line took no reply (is anyone reading?)");
            break;
    }
    apply(answer.after);
}

void Simulator::apply(AfterReply after) {
    if (after == AfterReply::Nothing) return;
    const TimePoint now = Clock::now();
    module_.apply(after, now);
    codec_.setStation(static_cast<std::uint8_t>(module_.active().station));
    line_.follow(module_.active());
    if (after == AfterReply::PowerCycle)
        log_.line(now,
                  "power-up: " + describe(module_.active()) + ", identifier " + hex4(module_.identifier()));
    else
        log_.line(now, "communication reset: " + describe(module_.active()));
}

}  // namespace sim
