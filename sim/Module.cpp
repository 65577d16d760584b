/*
 * Answers register requests from one table, which holds for each run of registers how it is read,
 * checked and stored. answer() picks the handler by function code, and the handlers look up
 * addresses with find(). Writes change stored_, while active_ follows at power-up or communication
 * reset, so new line settings do not disturb the reply to the request that wrote them. An action
 * such as a restart is only named in the Answer; the caller sends the reply first and then passes
 * the action to apply().
 */
#include "Module.h"

#include <BuildSettings.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace sim {

namespace {
enum Function : std::uint8_t { ReadHolding = 0x03, WriteSingle = 0x06, WriteMultiple = 0x10 };
enum Exception : std::uint8_t { IllegalFunction = 0x01, IllegalAddress = 0x02, IllegalValue = 0x03 };
// An RTU reply of 125 registers takes station, function and byte count, 250 data bytes and a
// 2-byte CRC: 255 in all, and one more register would make 257. A write request has 4 more bytes
// of address and count, hence 2 registers fewer.
constexpr int MaxRead = 125;   // registers in one reply of at most 256 bytes
constexpr int MaxWrite = 123;  // registers in one request of at most 256 bytes

// High byte first: 01 F4 gives 0x01F4. `at` + 1 must lie within `bytes`.
std::uint16_t word(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void append(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::string hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// The identifiers come from a stream of their own, so that they do not depend on the sensors' course.
std::mt19937 identifierSource(std::uint32_t seed) {
    // The same seed gives the same identifiers in the same order, run after run.
    std::seed_seq sequence{seed, 0x1Du};
    return std::mt19937(sequence);
}

Answer answerWith(Bytes pdu) { return {std::move(pdu), AfterReply::Nothing, {}}; }

// An exception reply is the function code with its top bit set, then the code: a refused read
// (0x03) answers 83 02 for an illegal address.
Answer exception(std::uint8_t function, std::uint8_t code, std::string note) {
    return {Bytes{static_cast<std::uint8_t>(function | 0x80), code}, AfterReply::Nothing,
            "exception " + std::to_string(code) + ": " + std::move(note)};
}
}  // namespace

// One row of the map, covering the addresses from `first` to `first + count - 1`. `index` is the
// place within the run: 0x01F6 in the run from 0x01F4 is index 2. The null pointers decide access,
// so a row without `check` cannot be written even if it had a `store`.
struct Module::Register {
    std::uint16_t first;
    std::uint16_t count;
    const char* name;
    std::uint16_t (*read)(Module&, int index, TimePoint now);             // null: write-only
    Verdict (*check)(const Module&, std::uint16_t value, TimePoint now);  // null: read-only
    void (*store)(Module&, int index, std::uint16_t value);               // null: nothing kept
    AfterReply after = AfterReply::Nothing;
};

// The row that holds `address`, or null for a gap such as 0x0024, which the callers answer with
// IllegalAddress.
const Module::Register* Module::find(std::uint16_t address) {
    using M = Module;
    static constexpr auto accept = [](bool ok) { return ok ? Verdict::Accept : Verdict::Refuse; };
    // Each 16-bit value is a valid offset, since it is stored as a signed number: 0xFFF6 becomes
    // -10, one degree down.
    static constexpr auto any = [](const M&, std::uint16_t, TimePoint) { return Verdict::Accept; };
    // Reserved registers read as 0 instead of failing, so one request can read 0x0000 to 0x0005 in
    // a single run.
    static constexpr auto zero = [](M&, int, TimePoint) -> std::uint16_t { return 0; };
    static const Register map[] = {
        {0x0000, 1, "reserved", zero, nullptr, nullptr},
        {0x0001, 1, "station address", [](M& m, int, TimePoint) { return m.stored_.station; },
         [](const M&, std::uint16_t v, TimePoint) { return accept(validStation(v)); },
         [](M& m, int, std::uint16_t v) { m.stored_.station = v; }},
        {0x0002, 1, "reserved", zero, nullptr, nullptr},
        {0x0003, 1, "baud-rate code", [](M& m, int, TimePoint) { return m.stored_.baudCode; },
         [](const M&, std::uint16_t v, TimePoint) { return accept(supportedBaudCode(v)); },
         [](M& m, int, std::uint16_t v) { m.stored_.baudCode = v; }},
        {0x0004, 1, "reserved", zero, nullptr, nullptr},
        {0x0005, 1, "module temperature",
         [](M& m, int, TimePoint now) { return std::uint16_t(m.sensors_.reading(Sensors::Own, now)); },
         nullptr, nullptr},
        {0x0021, 1, "random identifier", [](M& m, int, TimePoint) { return m.identifier_; }, nullptr,
         nullptr},
        {0x0022, 1, "stop-bit code", [](M& m, int, TimePoint) { return m.stored_.stopBitsCode; },
         [](const M&, std::uint16_t v, TimePoint) { return accept(validStopBitsCode(v)); },
         [](M& m, int, std::uint16_t v) { m.stored_.stopBitsCode = v; }},
        {0x0023, 1, "parity code", [](M& m, int, TimePoint) { return m.stored_.parityCode; },
         [](const M&, std::uint16_t v, TimePoint) { return accept(validParityCode(v)); },
         [](M& m, int, std::uint16_t v) { m.stored_.parityCode = v; }},
        {0x0025, 1, "restart", nullptr,
         [](const M&, std::uint16_t v, TimePoint) { return accept(v == build::RestartCode); }, nullptr,
         AfterReply::PowerCycle},
        {0x0028, Sensors::Channels, "channel temperature",
         [](M& m, int i, TimePoint now) { return std::uint16_t(m.channelTemperature(i, now)); }, nullptr,
         nullptr},
        {0x0109, 1, "communication reset", nullptr,
         [](const M& m, std::uint16_t v, TimePoint now) {
             // The value is checked before the time: a wrong code gets an exception whenever it
             // comes, the right one too late gets silence.
             if (v != build::ResetCode) return Verdict::Refuse;
             return now - m.poweredUpAt_ <= ResetWindow ? Verdict::Accept : Verdict::TooLate;
         },
         nullptr, AfterReply::CommReset},
        {0x01F4, Sensors::Channels, "channel offset",
         [](M& m, int i, TimePoint) { return std::uint16_t(m.offsets_[i]); }, any,
         [](M& m, int i, std::uint16_t v) { m.offsets_[i] = std::int16_t(v); }},
        {0x0258, Sensors::Channels, "thermocouple type", [](M& m, int i, TimePoint) { return m.types_[i]; },
         [](const M&, std::uint16_t v, TimePoint) { return accept(v < TypeList.size()); },
         [](M& m, int i, std::uint16_t v) { m.types_[i] = v; }},
    };
    for (const Register& r : map)
        if (address >= r.first && address < r.first + r.count) return &r;
    return nullptr;
}

Module::Module(const ModuleSetup& setup, TimePoint powerOn)
    : stored_(setup.comm),
      types_(setup.types),
      offsets_(setup.offsets),
      sensors_(setup.seed, powerOn),
      identifiers_(identifierSource(setup.seed)) {
    // Switching on takes the same path as a restart; active_, the identifier and the start of the
    // reset window are set there.
    powerUp(powerOn);
}

void Module::powerUp(TimePoint now) {
    // Only the communication settings are reloaded; types, offsets and the sensors' state carry on
    // through a restart.
    active_ = stored_;
    drawIdentifier();
    poweredUpAt_ = now;
}

// To be called after the reply has gone out, because both actions can change the station and line
// settings that the reply must still use.
void Module::apply(AfterReply after, TimePoint now) {
    switch (after) {
        case AfterReply::Nothing:
            break;
        case AfterReply::PowerCycle:
            powerUp(now);
            break;
        case AfterReply::CommReset:
            // Takes effect at once, without a power-up: the identifier and the reset window stay
            // as they were.
            stored_ = active_ = FactorySettings;
            break;
    }
}

std::int16_t Module::channelTemperature(int channel, TimePoint now) {
    const int reading = sensors_.reading(channel, now);
    // The fault value is passed on without the offset, which would turn it into an ordinary
    // temperature.
    if (reading == Sensors::FaultValue) return Sensors::FaultValue;
    // The sum is formed as int and then limited: 32760 + 20 gives 32767, where a plain cast would
    // wrap to -32756.
    return static_cast<std::int16_t>(std::clamp(reading + offsets_[channel],
                                                int{std::numeric_limits<std::int16_t>::min()},
                                                int{std::numeric_limits<std::int16_t>::max()}));
}

Answer Module::answer(const Bytes& request, TimePoint now) {
    // The request must hold at least its function code; at() throws on an empty one.
    switch (request.at(0)) {
        case ReadHolding:
            return readHolding(request, now);
        case WriteSingle:
            return writeSingle(request, now);
        case WriteMultiple:
            return writeMultiple(request, now);
        default:
            return exception(request[0], IllegalFunction,
                             "function " + std::to_string(request[0]) + " not served");
    }
}

Answer Module::readHolding(const Bytes& request, TimePoint now) {
    const std::uint16_t first = word(request, 1), count = word(request, 3);
    // The count is checked before any address, so a bad count gives IllegalValue even at an
    // unmapped register. The limit also keeps the byte count, at most 250, within one byte.
    if (count < 1 || count > MaxRead)
        return exception(ReadHolding, IllegalValue, "cannot read " + std::to_string(count) + " registers");
    Bytes reply{ReadHolding, static_cast<std::uint8_t>(2 * count)};
    // `address` is an int, so a read of 2 registers from 0xFFFF goes on to 0x10000 and is refused
    // instead of wrapping to register 0.
    for (int address = first; address < first + count; ++address) {
        const Register* r = address <= 0xFFFF ? find(static_cast<std::uint16_t>(address)) : nullptr;
        // One unreadable register refuses the whole read; the values gathered so far are
        // discarded.
        if (!r || !r->read)
            return exception(ReadHolding, IllegalAddress, "register " + hex4(address) + " cannot be read");
        append(reply, r->read(*this, address - r->first, now));
    }
    return answerWith(std::move(reply));
}

Answer Module::writeSingle(const Bytes& request, TimePoint now) {
    // A successful single write is answered with an echo of the request.
    return write(word(request, 1), {word(request, 3)}, now, request);
}

Answer Module::writeMultiple(const Bytes& request, TimePoint now) {
    const std::uint16_t first = word(request, 1), count = word(request, 3);
    // The byte count must agree with both the register count and the size: 2 registers need a byte
    // count of 4 and 10 bytes in all.
    if (count < 1 || count > MaxWrite || request[5] != 2 * count || request.size() != 6u + request[5])
        return exception(WriteMultiple, IllegalValue,
                         "malformed write of " + std::to_string(count) + " registers");
    std::vector<std::uint16_t> values;
    for (int i = 0; i < count; ++i) values.push_back(word(request, 6 + 2 * i));
    // The reply repeats function, first address and count, the first 5 bytes of the request,
    // without the values.
    return write(first, values, now, Bytes(request.begin(), request.begin() + 5));
}

// Works in three passes: find all the registers, check all the values, then store. Nothing is
// changed before the last pass, which cannot fail a check any more. `reply` is what a success
// sends, and its first byte also supplies the function code for exceptions.
Answer Module::write(std::uint16_t first, const std::vector<std::uint16_t>& values, TimePoint now,
                     Bytes reply) {
    const std::uint8_t function = reply[0];
    std::vector<const Register*> targets;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int address = first + static_cast<int>(i);
        const Register* r = address <= 0xFFFF ? find(static_cast<std::uint16_t>(address)) : nullptr;
        if (!r || !r->check)
            return exception(function, IllegalAddress, "register " + hex4(address) + " cannot be written");
        targets.push_back(r);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        switch (targets[i]->check(*this, values[i], now)) {
            case Verdict::Accept:
                break;
            case Verdict::Refuse:
                return exception(function, IllegalValue,
                                 std::string(targets[i]->name) + " does not take " + hex4(values[i]));
            // No PDU at all: the module stays silent, and the note tells the log why.
            case Verdict::TooLate:
                return {std::nullopt, AfterReply::Nothing,
                        std::string(targets[i]->name) + " ignored: more than 2 s after power-up"};
        }
    }
    Answer answer = answerWith(std::move(reply));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int index = first + static_cast<int>(i) - targets[i]->first;
        // Restart and communication reset have no `store`; their value is only a code to be
        // checked.
        if (targets[i]->store) targets[i]->store(*this, index, values[i]);
        // The two registers with an action have gaps on both sides, so a write that reaches this
        // point with one of them holds nothing else.
        if (targets[i]->after != AfterReply::Nothing) answer.after = targets[i]->after;
    }
    return answer;
}

}  // namespace sim
