// A serial line of fake modules on the fake clock. Every request costs its time on the line; a module
// at the line's settings answers from its registers after a short turnaround; silence costs the whole
// wait. Readings are the sensor plus the channel's offset, with noise on request; a restart takes the
// stored station and line settings and draws a new identifier. Faults on request: silence, a broken
// check, a refusal, a module that keeps its old values or whose replies to writes are lost, ignores a
// restart or never comes back from one;
// modules can be plugged in and out at given times.
#pragma once
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "client/Clock.h"
#include "client/Transport.h"
#include "support/FakeClock.h"

class FakeBus final : public client::Transport {
  public:
    static constexpr client::Milliseconds Turnaround{2};

    struct Module {
        std::uint8_t station;
        client::LineSettings line;
        std::map<std::uint16_t, std::uint16_t> registers;
        int silentFor = 0;                        // requests left unanswered
        bool breakCheck = false;                  // replies with a wrong check
        bool keepsOldValues = false;              // echoes writes but stores nothing
        bool losesWriteReplies = false;           // takes each write; its reply is lost on the way back
        std::set<std::uint16_t> refusesWritesTo;  // registers whose writes get an illegal-value refusal
        std::int64_t poweredUpAt = 0;             // clock ms; the reset is taken within 2 s of it
        int noise = 0;                            // tenths: each reading off by up to this much either way
        bool readingsIgnoreOffsets = false;
        bool ignoresRestart = false;  // echoes the restart and carries on at its old settings
        bool vanishesOnRestart = false;
        std::int64_t presentFrom = 0;              // clock ms: plugged in (and powered up) then
        std::optional<std::int64_t> presentUntil;  // unplugged then
    };

    explicit FakeBus(FakeClock& clock) : clock_(clock) {}

    // A module with the registers of a fresh TMX-810: sensors at 20.0 to 27.0 °C, offsets 0, types K.
    // Its temperature registers hold what the sensors measure; a read adds the offsets.
    Module& add(std::uint8_t station, client::LineSettings line = {});
    // Plugs `module` in at `from` ms (powered up then) and out at `until`.
    static void plug(Module& module, std::int64_t from, std::optional<std::int64_t> until = std::nullopt);
    // Line settings the port does not take (a pseudo-terminal and parity).
    std::set<client::Parity> refusedParities;

    bool setLine(const client::LineSettings& line) override;
    client::Answer transact(const modbus::Request& request, client::Milliseconds wait) override;

    std::vector<modbus::Request> requests;

  private:
    std::optional<ByteArray> replyOf(Module& module, const modbus::Request& request);
    std::uint16_t reading(Module& module, std::uint16_t address);
    void restart(Module& module);
    bool present(const Module& module) const;

    FakeClock& clock_;
    client::LineSettings line_;
    std::deque<Module> modules_;  // references to a module stay valid as others are added
    std::uint32_t noiseState_ = 12345;
};

// The client's clock on the fake clock; wall time starts at 2024-05-01T10:00:00Z.
class FakeClientClock final : public client::Clock {
  public:
    explicit FakeClientClock(FakeClock& clock) : clock_(clock) {}
    client::Milliseconds now() const override { return client::Milliseconds(clock_.now()); }
    std::chrono::system_clock::time_point wallTime() const override;
    void sleepFor(client::Milliseconds duration) override { clock_.advance(duration.count()); }

  private:
    FakeClock& clock_;
};
