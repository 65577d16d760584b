// tmx810-sim's event loop: bytes from the line become frames at each silence, frames become requests
// for the modules on the bus, their answers go back on the line; commands come on standard input.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Bus.h"
#include "CommandLines.h"
#include "Line.h"
#include "Log.h"
#include "Module.h"
#include "NetListener.h"
#include "Options.h"
#include "RtuCodec.h"

namespace sim {

class Simulator {
  public:
    explicit Simulator(const Options& options);
    // Runs until a signal, "quit" or the end of standard input: 0; or until the line fails: 1.
    int run();

  private:
    // Whether to go on.
    bool readCommands();
    bool execute(const std::string& command);
    // A command's change to one module, given by its index on the bus.
    using Effect = std::function<void(Simulator&, std::size_t module, TimePoint now)>;
    struct Command {
        const char* verb;
        const char* argument;  // what it takes, for the log; null: nothing
        // The change its argument asks for, and what to log once it is made (empty: the change logs
        // itself); throws UsageError for an argument it does not take.
        Effect (*parse)(const std::string& argument, std::string& done);
    };
    static const Command Commands[];
    static std::string commandList();
    // The bytes of one frame as they arrive: all counted, kept up to one more than the longest frame.
    struct Burst {
        static constexpr std::size_t LongestFrame = 256;  // bytes of a Modbus RTU frame at most
        static constexpr std::size_t Kept = LongestFrame + 1;
        Bytes bytes;
        std::size_t size = 0;
        TimePoint last{};  // when the last byte came
        bool empty() const { return size == 0; }
        void add(const Bytes& chunk, TimePoint at);
    };
    // What the modules answer to a request frame, logged: each reply's station and PDU, what each
    // module does once its reply has gone out, and the line's character time to pace them with.
    struct Replies {
        std::vector<std::pair<std::uint8_t, Bytes>> pdus;  // several: they collide
        std::vector<std::pair<std::size_t, AfterReply>> afters;
        std::chrono::nanoseconds characterTime{};
    };
    Replies answer(const Bytes& frame, std::size_t size, TimePoint at);
    // The replies as the line carries them: the frames, collided when there are several; logged.
    Bytes onTheLine(const Replies& replies);
    void afterReplies(const Replies& replies);
    void handle(const Burst& burst);
    // The request as the line hands it back, and as the modules hear it: on every Nth with --collide,
    // another sender's dominant zero clears one of its bits.
    Bytes echo(Bytes request, TimePoint at);
    void writeOut(const Bytes& bytes, std::chrono::nanoseconds characterTime);
    // The loop on a network socket in place of a serial line.
    int serveNetwork(int signalFd);
    void answerOnNetwork(const NetRequest& request, TimePoint at);
    // Why a module at `settings` does not hear the client; empty when it does.
    std::string deafness(const CommSettings& settings) const;
    // A client opened or closed the device; true when the request it was sending is to be dropped.
    bool clientsChanged(const Burst& burst, TimePoint now);
    void apply(std::size_t module, AfterReply after);
    void powerUp(std::size_t module, TimePoint now);
    void logPowerUp(std::size_t module, TimePoint now, const std::string& what) const;
    // "station 5: " before what one module says, on a bus of several; "" on a bus of one.
    std::string who(std::size_t module) const;
    // The silence that ends a frame: the shortest of the plugged modules'.
    std::chrono::nanoseconds frameGap() const;

    const TimePoint start_;
    const std::uint32_t seed_;
    const bool pacing_;
    const bool echo_;
    const int collideEvery_;
    int echoes_ = 0;
    bool commands_;
    Log log_;
    Bus bus_;                   // the first module, at the lowest station, sets a serial device's line
    std::optional<Line> line_;  // a pseudo-terminal or serial device; or
    std::unique_ptr<NetListener> net_;  // a socket for clients on the network
    RtuCodec codec_;
    CommandLines input_;
};

}  // namespace sim
