// The TMX-810 as its registers see it: the register map, requests at the PDU level, power cycles.
// The map is the module's own, written apart from the tool's (src/protocol) on purpose: a peer that
// shared the tool's table would repeat a mistake in it instead of catching it.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "Bytes.h"
#include "CommSettings.h"
#include "Sensors.h"

namespace sim {

// The register values a module starts with.
struct ModuleSetup {
    CommSettings comm;
    std::array<std::uint16_t, Sensors::Channels> types{};   // codes into TypeList
    std::array<std::int16_t, Sensors::Channels> offsets{};  // tenths of a degree
    std::uint32_t seed = 0;
};

// What the module does once its reply has gone out.
enum class AfterReply { Nothing, PowerCycle, CommReset };

struct Answer {
    std::optional<Bytes> pdu;  // function code and data; none: the module stays silent
    AfterReply after = AfterReply::Nothing;
    std::string note;  // what happened beyond the reply, for the log
};

class Module {
  public:
    static constexpr auto ResetWindow = std::chrono::seconds(2);

    Module(const ModuleSetup& setup, TimePoint powerOn);

    // Takes the stored communication settings into use, draws a new random identifier and opens
    // the 2 s window of the communication reset.
    void powerUp(TimePoint now);
    // Station and line settings in use since the last power-up or communication reset.
    const CommSettings& active() const { return active_; }
    // Station and line settings as the registers hold them; they are taken into use at power-up.
    const CommSettings& stored() const { return stored_; }
    std::uint16_t identifier() const { return identifier_; }
    // Draws another random identifier, e.g. when the one drawn at power-up is another module's.
    void drawIdentifier() { identifier_ = static_cast<std::uint16_t>(identifiers_()); }
    Sensors& sensors() { return sensors_; }

    // The answer to a request PDU (function code and data) received at `now`.
    Answer answer(const Bytes& request, TimePoint now);
    void apply(AfterReply after, TimePoint now);

  private:
    // A run of registers with one meaning, e.g. the eight channel offsets.
    struct Register;
    enum class Verdict { Accept, Refuse, TooLate };
    static const Register* find(std::uint16_t address);

    Answer readHolding(const Bytes& request, TimePoint now);
    Answer writeSingle(const Bytes& request, TimePoint now);
    Answer writeMultiple(const Bytes& request, TimePoint now);
    // Checks and stores `values` from `first` on: all of them or, at the first refusal, none.
    Answer write(std::uint16_t first, const std::vector<std::uint16_t>& values, TimePoint now, Bytes reply);
    std::int16_t channelTemperature(int channel, TimePoint now);

    CommSettings stored_;
    CommSettings active_;
    std::array<std::uint16_t, Sensors::Channels> types_;
    std::array<std::int16_t, Sensors::Channels> offsets_;
    Sensors sensors_;
    std::mt19937 identifiers_;
    std::uint16_t identifier_ = 0;
    TimePoint poweredUpAt_;
};

}  // namespace sim
