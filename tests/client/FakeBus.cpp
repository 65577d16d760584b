/*
 * Plays a serial line with modules on it, answering from register maps and moving the fake clock
 * by the time each exchange takes. transact() logs the request, picks the first module that is
 * present and matches station and line settings, and has replyOf() build the reply, with register
 * values taken through reading(). A restart is carried out after its reply. Silence, whatever its
 * cause, ends in a timeout that costs the whole wait.
 */
#include "client/FakeBus.h"

#include "client/ModuleValues.h"
#include "protocol/Registers.h"

namespace {
// Counted from Module::poweredUpAt with the end included: power at 1000 leaves the reset open up
// to 3000.
constexpr std::int64_t ResetWindowMs = 2000;

void putWord(ByteArray& bytes, std::uint16_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word));
}

ByteArray checked(ByteArray bytes) {
    // The check covers the bytes before it and goes low byte first, unlike the words of putWord().
    const std::uint16_t crc = modbus::Crc16(bytes.data(), bytes.size());
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}
}  // namespace

FakeBus::Module& FakeBus::add(std::uint8_t station, client::LineSettings line) {
    Module module;
    module.station = station;
    module.line = line;
    module.registers[registers::StationAddress.address] = station;
    // The stored line codes are the same whatever `line` is; they come into force when restart()
    // reads them.
    module.registers[registers::BaudCode.address] = 5;
    module.registers[registers::ModuleTemperature.address] = 312;
    module.registers[registers::Identifier.address] = static_cast<std::uint16_t>(0x1000 + station);
    module.registers[registers::StopBits.address] = 0;
    module.registers[registers::Parity.address] = 0;
    for (int i = 0; i < registers::Channels; ++i) {
        module.registers[registers::Temperatures.at(i)] = static_cast<std::uint16_t>(200 + 10 * i);
        module.registers[registers::Offsets.at(i)] = 0;
        module.registers[registers::Types.at(i)] = 0;
    }
    for (std::uint16_t a = registers::SearchProbe.address; a < registers::SearchProbe.count; ++a)
        module.registers.try_emplace(a, 0);
    modules_.push_back(module);
    return modules_.back();
}

void FakeBus::plug(Module& module, std::int64_t from, std::optional<std::int64_t> until) {
    module.presentFrom = module.poweredUpAt = from;
    module.presentUntil = until;
}

bool FakeBus::present(const Module& m) const {
    // The end is exclusive: a window of 1000 to 10000 answers at 1000 but no longer at 10000.
    return clock_.now() >= m.presentFrom && (!m.presentUntil || clock_.now() < *m.presentUntil);
}

std::uint16_t FakeBus::reading(Module& m, std::uint16_t address) {
    const std::uint16_t word = m.registers[address];
    const int channel = address - registers::Temperatures.address;
    if (channel < 0 || channel >= registers::Channels || static_cast<std::int16_t>(word) == client::FaultMark)
        return word;
    noiseState_ = noiseState_ * 1103515245u + 12345u;
    // With noise 1 the remainder is 0 to 2, and less 1 it gives -1 to 1. The state moves on even
    // for a module without noise, so an extra temperature read shifts the noise of later ones.
    const int noise = m.noise ? static_cast<int>((noiseState_ >> 16) % (2 * m.noise + 1)) - m.noise : 0;
    const auto offset =
        m.readingsIgnoreOffsets ? 0 : static_cast<std::int16_t>(m.registers[registers::Offsets.at(channel)]);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(word) + offset + noise);
}

void FakeBus::restart(Module& m) {
    if (m.ignoresRestart) return;
    if (m.vanishesOnRestart) m.presentUntil = clock_.now();
    m.station = static_cast<std::uint8_t>(m.registers[registers::StationAddress.address]);
    m.line = {client::BaudOfCode(m.registers[registers::BaudCode.address]).value_or(0),
              modbus::ParityOfCode(m.registers[registers::Parity.address]),
              modbus::StopBitsOfCode(m.registers[registers::StopBits.address])};
    auto& identifier = m.registers[registers::Identifier.address];
    // Identifier 10 becomes 317. The new value differs from the old even after the cut to 16 bits:
    // the step, 30 times the identifier plus 7, is odd and so no multiple of 65536.
    identifier = static_cast<std::uint16_t>(identifier * 31 + 7);
    m.poweredUpAt = clock_.now();
}

bool FakeBus::setLine(const client::LineSettings& line) {
    if (refusedParities.count(line.parity)) return false;
    line_ = line;
    return true;
}

// An empty result means the module stays silent, which transact() turns into a timeout.
std::optional<ByteArray> FakeBus::replyOf(Module& m, const modbus::Request& request) {
    const auto fn = static_cast<std::uint8_t>(request.function);
    const auto refuse = [&](std::uint8_t code) {
        return checked({m.station, std::uint8_t(fn | 0x80), code});
    };
    ByteArray reply{m.station, fn};
    if (request.function == modbus::Function::ReadHoldingRegisters) {
        reply.push_back(static_cast<std::uint8_t>(2 * request.count));
        for (std::uint16_t a = request.address; a < request.address + request.count; ++a) {
            if (!m.registers.count(a)) return refuse(0x02);
            putWord(reply, reading(m, a));
        }
        return checked(reply);
    }
    if (request.address == registers::CommunicationReset.address &&
        clock_.now() - m.poweredUpAt > ResetWindowMs)
        return std::nullopt;
    const bool special = request.address == registers::CommunicationReset.address ||
                         request.address == registers::Restart.address;
    // Values are taken one by one, so those ahead of a refused register stay stored.
    for (std::size_t i = 0; i < request.values.size(); ++i) {
        const auto a = static_cast<std::uint16_t>(request.address + i);
        if (!special && !m.registers.count(a)) return refuse(0x02);
        if (m.refusesWritesTo.count(a)) return refuse(0x03);
        if (!m.keepsOldValues && !special) m.registers[a] = request.values[i];
    }
    putWord(reply, request.address);
    putWord(reply, request.function == modbus::Function::WriteSingleRegister
                       ? request.values[0]
                       : static_cast<std::uint16_t>(request.values.size()));
    return checked(reply);
}

client::Answer FakeBus::transact(const modbus::Request& request, client::Milliseconds wait) {
    requests.push_back(request);
    // Time moves before a module is looked for, so presence is judged at the end of the request.
    clock_.advance(client::OnTheLine(line_, static_cast<double>(modbus::encode(request).size())).count());
    for (Module& m : modules_) {
        const bool addressed = request.station == modbus::AnyStation || request.station == m.station;
        if (!addressed || m.line != line_ || !present(m)) continue;
        // Counts requests that reach this module; leaving the loop keeps a later module from
        // answering in its place.
        if (m.silentFor > 0) {
            --m.silentFor;
            break;
        }
        auto reply = replyOf(m, request);
        // replyOf() has already stored the values, so a lost reply leaves the write in force.
        if (!reply || (m.losesWriteReplies && request.function != modbus::Function::ReadHoldingRegisters))
            break;
        if (m.breakCheck) reply->back() ^= 0xFF;
        clock_.advance((Turnaround + client::OnTheLine(line_, static_cast<double>(reply->size()))).count());
        // The restart comes after the reply is built and timed, so the reply still bears the old
        // station, and the new power-up counts from the reply's end.
        if (request.address == registers::Restart.address &&
            request.values == std::vector{build::RestartCode})
            restart(m);
        return client::AnswerOf(request, *reply);
    }
    clock_.advance(wait.count());
    return client::Timeout{};
}

std::chrono::system_clock::time_point FakeClientClock::wallTime() const {
    // Built on the same fake clock as now(), so a sleep moves both alike.
    return std::chrono::system_clock::time_point(std::chrono::seconds(1714557600)) +
           std::chrono::milliseconds(clock_.now());
}
