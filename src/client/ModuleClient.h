// One module on a line, spoken to in its own terms: typed reads of its registers, settings written and
// read back, restart and communication reset. Every operation is one or a few requests on a Transport;
// what goes wrong comes back as a Failure that says which kind and why.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "client/Clock.h"
#include "client/ModuleValues.h"
#include "client/Transport.h"

namespace client {

enum class Fault {
    NoReply,          // nothing came back in time
    BadReply,         // bytes came back that are no reply: check, length, station, function
    Exception,        // the module refused the request
    ReadBackDiffers,  // the module took a write but reads back another value
    LinkLost,         // the network connection to the module broke, or could not be made again
};

struct Failure {
    Fault fault;
    std::string text;  // "no reply from station 1 within 500 ms", "exception from station 1: ..."
    std::uint8_t exceptionCode = 0;  // of an exception
};

template <class T>
using Result = std::variant<T, Failure>;
struct Done {};

// Why bytes are no reply, in words: "bad check", "from another station" ...
std::string WhyNotAReply(modbus::NotAReply why);

// What the failure of an answer is; nothing for values.
std::optional<Failure> FailureOf(const Answer& answer, std::uint8_t station, Milliseconds wait);

// Everything `read all` shows.
struct ModuleState {
    std::uint16_t station;
    std::uint16_t baudCode;
    std::uint16_t parityCode;
    std::uint16_t stopBitsCode;
    std::uint16_t identifier;
    Temperature moduleTemperature;
    PerChannel<Temperature> temperatures;
    PerChannel<Tenths> offsets;
    PerChannel<std::uint16_t> types;
};

// Values for one register, or for a run of a block's registers from `first` on.
struct SettingWrite {
    const Register* target;
    int first = 0;  // index in the block: channel - 1
    std::vector<std::uint16_t> values;
};

class ModuleClient {
  public:
    // Requests go to `station` (0: whichever module is on the line); `timeout` is the wait for a reply.
    ModuleClient(Transport& line, std::uint8_t station, Milliseconds timeout);

    // Every register of the block.
    Result<std::vector<std::uint16_t>> read(const Register& block);

    Result<PerChannel<Temperature>> temperatures();
    Result<Temperature> moduleTemperature();
    Result<PerChannel<std::uint16_t>> types();
    Result<PerChannel<Tenths>> offsets();
    Result<std::uint16_t> stationAddress();
    Result<std::uint16_t> baudCode();
    Result<std::uint16_t> parityCode();
    Result<std::uint16_t> stopBitsCode();
    Result<std::uint16_t> identifier();
    Result<ModuleState> all();

    // Writes (function 6 for one value, 16 for several) and, when `verify`, reads the registers back.
    Result<Done> write(const SettingWrite& setting, bool verify);
    // What the registers of a write hold.
    Result<std::vector<std::uint16_t>> readBack(const SettingWrite& setting);
    // Writes the restart code; the module echoes it and starts again.
    Result<Done> restart();
    // Writes the reset code until the module echoes it or `keepTrying` has passed: it takes the reset
    // only within 2 s of power-up, and is silent otherwise.
    Result<Done> resetCommunication(Clock& clock, Milliseconds keepTrying);

    // The station that sent the last reply with values: the module's own, also when asked as station 0.
    std::uint8_t answeredBy() const { return answeredBy_; }

  private:
    Result<modbus::Values> transact(const modbus::Request& request);

    Transport& line_;
    std::uint8_t station_;
    Milliseconds timeout_;
    std::uint8_t answeredBy_ = 0;
};

}  // namespace client
