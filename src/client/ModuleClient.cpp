/*
 * Turns typed operations on one module into Modbus requests and the answers into values or a
 * Failure. Each operation goes through the private transact, which sends on the Transport, lets
 * FailureOf sort the answer and notes which station replied. The reads chain onto it with then,
 * which runs a conversion only on success, so a failure reaches the caller unchanged. Writes can
 * be followed by a read of the same registers, and the communication reset repeats its request
 * until a deadline. The Transport is held by reference and must outlive the client.
 */
#include "client/ModuleClient.h"

#include <algorithm>
#include <functional>

#include "protocol/HexText.h"

namespace client {
namespace {
// AnyStation names no particular module, so the text must not quote it as a station number.
std::string from(std::uint8_t station) {
    return station == modbus::AnyStation ? "the module" : "station " + std::to_string(station);
}

}  // namespace

// The switch has no default, so a compiler can warn when a new enumerator lacks its text; the
// return after it serves values outside the enumeration.
std::string WhyNotAReply(modbus::NotAReply why) {
    switch (why) {
        case modbus::NotAReply::TooShort:
            return "too short";
        case modbus::NotAReply::TooLong:
            return "too long";
        case modbus::NotAReply::BadCheck:
            return "bad check";
        case modbus::NotAReply::OtherStation:
            return "from another station";
        case modbus::NotAReply::OtherFunction:
            return "answers another function";
        case modbus::NotAReply::ByteCountMismatch:
            return "byte count differs from the registers asked for";
        case modbus::NotAReply::EchoDiffers:
            return "echo differs from the write";
        case modbus::NotAReply::Collision:
            return "the line's echo differs from the request: a collision on the bus";
    }
    return "unknown";
}

namespace {
// Applies `f` to the value of a result, or passes its failure on.
template <class T, class F>
auto then(Result<T>&& result, F f) -> Result<decltype(f(std::get<T>(result)))> {
    // The conversion must return a plain value, not a Result, as its return type is wrapped in one
    // here. It runs only on success, so it may index into the words without checking for a
    // failure.
    if (auto* failure = std::get_if<Failure>(&result)) return *failure;
    return f(std::get<T>(result));
}

// T follows from the converter's return type. The words must not outnumber the channels, since the
// copy has no bound of its own; with fewer, the remaining channels keep their value-initialised
// state.
template <class T>
PerChannel<T> perChannel(const std::vector<std::uint16_t>& words, T (*convert)(std::uint16_t)) {
    PerChannel<T> values{};
    std::transform(words.begin(), words.end(), values.begin(), convert);
    return values;
}

// Reinterprets the word as signed tenths of a degree: 0xFFF6 becomes -10, which is -1.0 °C.
Tenths asTenths(std::uint16_t word) { return static_cast<Tenths>(word); }
// Leaves the word as it is; perChannel needs a function even where nothing is converted.
std::uint16_t asWord(std::uint16_t word) { return word; }
}  // namespace

// The wait is only quoted in the text, not measured, so it should be the one handed to the
// transport.
std::optional<Failure> FailureOf(const Answer& answer, std::uint8_t station, Milliseconds wait) {
    if (std::holds_alternative<Timeout>(answer))
        return Failure{Fault::NoReply,
                       "no reply from " + from(station) + " within " + std::to_string(wait.count()) + " ms"};
    if (const auto* why = std::get_if<modbus::NotAReply>(&answer))
        return Failure{Fault::BadReply, "bad reply from " + from(station) + ": " + WhyNotAReply(*why)};
    // Names the station that sent the exception, not the one asked: a request to AnyStation still
    // tells which module refused.
    if (const auto* e = std::get_if<modbus::Exception>(&answer))
        return Failure{Fault::Exception,
                       "exception from station " + std::to_string(e->station) + ": " +
                           modbus::ExceptionName(e->code) + " (" + modbus::HexByte(e->code) + ")",
                       e->code};
    if (const auto* lost = std::get_if<LinkLost>(&answer)) return Failure{Fault::LinkLost, lost->why};
    // Nothing returned means the answer holds Values; transact relies on this when it takes them
    // without a check.
    return std::nullopt;
}

ModuleClient::ModuleClient(Transport& line, std::uint8_t station, Milliseconds timeout)
    : line_(line), station_(station), timeout_(timeout) {}

Result<modbus::Values> ModuleClient::transact(const modbus::Request& request) {
    const Answer answer = line_.transact(request, timeout_);
    if (auto failure = FailureOf(answer, station_, timeout_)) return *failure;
    // Set only by a reply with values. After a timeout, a bad reply or an exception, answeredBy
    // still gives the station of the last success, or 0 if there was none.
    answeredBy_ = std::get<modbus::Values>(answer).station;
    return std::get<modbus::Values>(answer);
}

Result<std::vector<std::uint16_t>> ModuleClient::read(const Register& block) {
    return then(transact(modbus::Read(station_, block.address, block.count)),
                [](const modbus::Values& v) { return v.registers; });
}

Result<PerChannel<Temperature>> ModuleClient::temperatures() {
    return then(read(registers::Temperatures), [](const auto& w) { return perChannel(w, TemperatureOf); });
}

Result<Temperature> ModuleClient::moduleTemperature() {
    return then(read(registers::ModuleTemperature), [](const auto& w) { return TemperatureOf(w[0]); });
}

Result<PerChannel<std::uint16_t>> ModuleClient::types() {
    return then(read(registers::Types), [](const auto& w) { return perChannel(w, asWord); });
}

Result<PerChannel<Tenths>> ModuleClient::offsets() {
    return then(read(registers::Offsets), [](const auto& w) { return perChannel(w, asTenths); });
}

namespace {
// Needs at least one word, as the index is unchecked; use it only for blocks that read one or more
// registers.
auto firstWord = [](const std::vector<std::uint16_t>& words) { return words[0]; };
}

Result<std::uint16_t> ModuleClient::stationAddress() {
    return then(read(registers::StationAddress), firstWord);
}
Result<std::uint16_t> ModuleClient::baudCode() { return then(read(registers::BaudCode), firstWord); }
Result<std::uint16_t> ModuleClient::parityCode() { return then(read(registers::Parity), firstWord); }
Result<std::uint16_t> ModuleClient::stopBitsCode() { return then(read(registers::StopBits), firstWord); }
Result<std::uint16_t> ModuleClient::identifier() { return then(read(registers::Identifier), firstWord); }

// The registers are read one request at a time, so the state is no single snapshot: a value may
// change between the first read and the last. On failure the fields already filled are dropped
// with the state.
Result<ModuleState> ModuleClient::all() {
    ModuleState state{};
    // Each read in turn; the first that fails ends the whole.
    const auto into = [](auto& field) {
        // Makes a setter for one field. It returns Done because then wraps the return type in a
        // variant, which cannot hold void.
        return [&field](auto&& value) {
            field = value;
            return Done{};
        };
    };
    // Building the list sends nothing; each lambda sends its request when the loop calls it. A
    // silent module therefore costs one timeout, not nine.
    for (auto step : std::initializer_list<std::function<Result<Done>()>>{
             [&] { return then(stationAddress(), into(state.station)); },
             [&] { return then(baudCode(), into(state.baudCode)); },
             [&] { return then(parityCode(), into(state.parityCode)); },
             [&] { return then(stopBitsCode(), into(state.stopBitsCode)); },
             [&] { return then(identifier(), into(state.identifier)); },
             [&] { return then(moduleTemperature(), into(state.moduleTemperature)); },
             [&] { return then(temperatures(), into(state.temperatures)); },
             [&] { return then(offsets(), into(state.offsets)); },
             [&] { return then(types(), into(state.types)); },
         })
        if (auto result = step(); std::holds_alternative<Failure>(result)) return std::get<Failure>(result);
    return state;
}

// The target must not be null. The number of values picks the function, so one value for a block
// of several registers still goes out as a single write. Without verify, success means only that
// the module acknowledged the write.
Result<Done> ModuleClient::write(const SettingWrite& setting, bool verify) {
    const std::uint16_t address = setting.target->at(setting.first);
    const modbus::Request request = setting.values.size() == 1
                                        ? modbus::WriteSingle(station_, address, setting.values[0])
                                        : modbus::WriteMultiple(station_, address, setting.values);
    if (auto result = transact(request); std::holds_alternative<Failure>(result))
        return std::get<Failure>(result);
    if (!verify) return Done{};
    auto held = readBack(setting);
    // A failure here comes after the write was acknowledged, so the module may already hold the
    // new values.
    if (auto* failure = std::get_if<Failure>(&held)) return *failure;
    const auto& back = std::get<std::vector<std::uint16_t>>(held);
    // Reports the first difference only. If the second value (i = 1) differs, the text names the
    // register at address + 1.
    for (std::size_t i = 0; i < back.size(); ++i)
        if (back[i] != setting.values[i])
            return Failure{Fault::ReadBackDiffers,
                           "read back differs from what was written at register 0x" +
                               modbus::HexWord(static_cast<std::uint16_t>(address + i)) + ": wrote " +
                               std::to_string(setting.values[i]) + ", read " + std::to_string(back[i])};
    return Done{};
}

// Asks for as many registers as the setting has values, from the same start address, so that both
// lists can be compared index by index.
Result<std::vector<std::uint16_t>> ModuleClient::readBack(const SettingWrite& setting) {
    const auto count = static_cast<std::uint16_t>(setting.values.size());
    return then(transact(modbus::Read(station_, setting.target->at(setting.first), count)),
                [](const modbus::Values& v) { return v.registers; });
}

Result<Done> ModuleClient::restart() {
    return then(transact(modbus::WriteSingle(station_, registers::Restart.address, build::RestartCode)),
                [](auto&&) { return Done{}; });
}

// The deadline is tested after an attempt, so at least one request is sent even when keepTrying is
// zero. An attempt begun just before the deadline still runs its course: with 5000 ms to try and a
// 500 ms timeout, one started at 4900 ms may end near 5400 ms. The failure returned is that of the
// last attempt.
Result<Done> ModuleClient::resetCommunication(Clock& clock, Milliseconds keepTrying) {
    const auto request =
        modbus::WriteSingle(station_, registers::CommunicationReset.address, build::ResetCode);
    const Milliseconds until = clock.now() + keepTrying;
    for (;;) {
        auto result = transact(request);
        const auto* failure = std::get_if<Failure>(&result);
        if (!failure) return Done{};
        // Silence and the noise of a module powering up are worth another try; a refusal is not.
        const bool retry = failure->fault == Fault::NoReply || failure->fault == Fault::BadReply;
        if (!retry || clock.now() >= until) return *failure;
    }
}

}  // namespace client
