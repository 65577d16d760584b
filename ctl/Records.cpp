/*
 * Turns what a client call returned into a Record, an ordered list of named fields ready for
 * output. ReadCommands holds the table of read commands: an entry calls one ModuleClient method,
 * passes a Failure on as it is, and otherwise builds the record from the small field helpers.
 * Reads of line settings go on through withPending, which compares the code held with the one the
 * module answers at. SampleRecord and HitRecord build rows from a watch sample and a scan hit, and
 * need no module.
 */
#include "Records.h"

#include "commission/Apply.h"
#include "protocol/HexText.h"

namespace ctl {
namespace {
using client::PerChannel;
using commission::Key;
constexpr const char* Celsius = "°C";

// An empty temperature becomes a FaultMark, not a NoValue: the module did answer, but without a
// usable value for this input. NoValue is kept for samples that have no reading at all.
Value temperature(const client::Temperature& t) {
    if (!t) return FaultMark{};
    return Decimal{*t};
}

// Indexes count from 0 and names from 1: index 0 with "ch" gives "ch1".
std::string channelName(const char* prefix, int i) { return prefix + std::to_string(i + 1); }

void addTemperatures(Record& record, const PerChannel<client::Temperature>& temperatures) {
    for (int i = 0; i < registers::Channels; ++i)
        record.push_back({channelName("ch", i), temperature(temperatures[i]), Celsius});
}

void addOffsets(Record& record, const PerChannel<client::Tenths>& offsets) {
    for (int i = 0; i < registers::Channels; ++i)
        record.push_back({channelName("offset", i), Decimal{offsets[i]}, Celsius});
}

void addTypes(Record& record, const PerChannel<std::uint16_t>& types) {
    for (int i = 0; i < registers::Channels; ++i)
        record.push_back({channelName("type", i), client::TypeName(types[i])});
}

// A code without a rate still yields the field, as text in place of a number: if 99 has none, the
// value is "unsupported code 99". The unit goes with the number only.
Field baud(std::uint16_t code) {
    if (auto rate = client::BaudOfCode(code)) return {"baud", std::int64_t{*rate}, "bit/s"};
    return {"baud", "unsupported code " + std::to_string(code)};
}
Field parity(std::uint16_t code) { return {"parity", client::ParityName(code)}; }
Field stopBits(std::uint16_t code) { return {"stop_bits", client::StopBitsName(code)}; }
Field integer(const char* name, std::uint16_t value) { return {name, std::int64_t{value}}; }

// The fields of the line settings, each with the key of its register.
Field lineField(Key key, std::uint16_t code) {
    // Takes only the four line keys. Any key not named here is shown as stop bits, so a new line
    // setting needs its own case.
    switch (key) {
        case Key::Station:
            return integer("station", code);
        case Key::Baud:
            return baud(code);
        case Key::Parity:
            return parity(code);
        default:
            return stopBits(code);
    }
}

// Notes each line setting that the module holds but does not answer at yet, and adds `pending`.
Record withPending(Record record, const std::vector<commission::ProfileValue>& held,
                   const commission::Address& answering) {
    // Collects the entries that differ, separated by single spaces. It stays empty when the module
    // answers at everything it holds.
    std::string pending;
    for (const commission::ProfileValue& v : held) {
        const std::uint16_t now = commission::AnsweringCode(v.key, answering);
        if (now == v.code) continue;
        // The field to note is found by name, so the record must have been built with the same
        // helpers as lineField. The value stays the one held and only the note tells the present
        // one: station 5 held by a module that answered as 1 shows 5, with "answers as 1 now" in
        // the note.
        const Field f = lineField(v.key, v.code), answers = lineField(v.key, now);
        for (Field& field : record)
            if (field.name == f.name)
                field.note = "(at the next restart; answers " +
                             std::string(v.key == Key::Station ? "as " : "at ") + Output::Text(answers) +
                             " now)";
        if (!pending.empty()) pending += ' ';
        pending += commission::EntryText(v);
    }
    // Added even when nothing is pending, so csv and json have the same fields on every run. The
    // table leaves it out, since its notes already say it.
    Field field{"pending", pending};
    field.machineOnly = true;
    record.push_back(field);
    return record;
}

// Call it after the read, since it takes the station that answered from the client.
commission::Address answering(const client::ModuleClient& module, const client::LineSettings& line) {
    return {line, module.answeredBy()};
}

// Builds the line settings with the helpers that lineField uses, so withPending finds them by
// name.
Record stateRecord(const client::ModuleState& s) {
    Record record{integer("station", s.station), baud(s.baudCode),
                  parity(s.parityCode),          stopBits(s.stopBitsCode),
                  integer("id", s.identifier),   {"module", temperature(s.moduleTemperature), Celsius}};
    addTemperatures(record, s.temperatures);
    addOffsets(record, s.offsets);
    addTypes(record, s.types);
    return record;
}

// A read command whose value becomes a record through `toRecord`.
template <class T>
ReadCommand command(const char* name, client::Result<T> (client::ModuleClient::*read)(),
                    std::function<Record(const T&)> toRecord) {
    // Captures by value: the closure lives on in the static table of ReadCommands, long after the
    // arguments of this call are gone.
    return {name, [=](client::ModuleClient& module, const client::LineSettings&) -> client::Result<Record> {
                auto result = (module.*read)();
                if (auto* failure = std::get_if<client::Failure>(&result)) return *failure;
                return toRecord(std::get<T>(result));
            }};
}

// A read of one line setting, noted when pending.
ReadCommand lineCommand(const char* name, client::Result<std::uint16_t> (client::ModuleClient::*read)(),
                        Key key) {
    return {name,
            [=](client::ModuleClient& module, const client::LineSettings& line) -> client::Result<Record> {
                auto result = (module.*read)();
                if (auto* failure = std::get_if<client::Failure>(&result)) return *failure;
                const std::uint16_t code = std::get<std::uint16_t>(result);
                // Treats the single code just read as the whole list of held settings, so one
                // `read baud` gets the same note and `pending` field as `read all`.
                return withPending({lineField(key, code)}, {{key, 0, code}}, answering(module, line));
            }};
}

ReadCommand allCommand() {
    return {"all",
            [](client::ModuleClient& module, const client::LineSettings& line) -> client::Result<Record> {
                auto result = module.all();
                if (auto* failure = std::get_if<client::Failure>(&result)) return *failure;
                const auto& state = std::get<client::ModuleState>(result);
                // Taken once, after the read, so that the search for pending settings and the
                // notes compare against the same address.
                const commission::Address at = answering(module, line);
                return withPending(stateRecord(state), commission::PendingOf(state, at), at);
            }};
}

// Adapts a function that appends to a record, as stateRecord needs it, to one that returns a new
// record, as command needs it.
template <class T>
std::function<Record(const T&)> into(void (*add)(Record&, const T&)) {
    return [add](const T& values) {
        Record record;
        add(record, values);
        return record;
    };
}

}  // namespace

const std::vector<ReadCommand>& ReadCommands() {
    using M = client::ModuleClient;
    // Built once, at the first call; callers share the reference. Entries that pass a lambda name
    // T themselves, because T cannot be deduced from a lambda for a std::function parameter.
    static const std::vector<ReadCommand> commands{
        command("temps", &M::temperatures, into(addTemperatures)),
        command<client::Temperature>("module-temp", &M::moduleTemperature,
                                     [](const auto& t) {
                                         return Record{{"module", temperature(t), Celsius}};
                                     }),
        command("types", &M::types, into(addTypes)),
        command("offsets", &M::offsets, into(addOffsets)),
        lineCommand("station", &M::stationAddress, Key::Station),
        lineCommand("baud", &M::baudCode, Key::Baud),
        lineCommand("parity", &M::parityCode, Key::Parity),
        lineCommand("stop-bits", &M::stopBitsCode, Key::StopBits),
        command<std::uint16_t>("id", &M::identifier, [](const auto& v) { return Record{integer("id", v)}; }),
        allCommand(),
    };
    return commands;
}

// Has no name for success: SampleRecord writes "ok" itself. "unknown" is reached only by a value
// outside the cases above it.
std::string StatusName(client::Fault fault) {
    switch (fault) {
        case client::Fault::NoReply:
            return "no-reply";
        case client::Fault::BadReply:
            return "bad-reply";
        case client::Fault::Exception:
            return "exception";
        case client::Fault::ReadBackDiffers:
            return "read-back-differs";
        case client::Fault::LinkLost:
            return "link-lost";
    }
    return "unknown";
}

// Both branches give the same fields in the same order, so rows of good and failed samples line up
// under one csv header. A change to one branch needs the same change in the other.
Record SampleRecord(const client::Sample& sample) {
    Record record{{"time", sample.time}, {"station", std::int64_t{sample.station}, "", true}};
    if (const auto* reading = std::get_if<client::Reading>(&sample.result)) {
        addTemperatures(record, reading->temperatures);
        record.push_back({"module", temperature(reading->module), Celsius});
        record.push_back({"status", std::string("ok")});
        record.push_back({"detail", NoValue{}});
        return record;
    }
    const auto& failure = std::get<client::Failure>(sample.result);
    // Empty cells hold the place of the channels, so that status and detail stay in their columns.
    for (int i = 0; i < registers::Channels; ++i)
        record.push_back({channelName("ch", i), NoValue{}, Celsius});
    record.push_back({"module", NoValue{}, Celsius});
    record.push_back({"status", StatusName(failure.fault)});
    record.push_back({"detail", failure.text});
    return record;
}

namespace {
// The longest names have nine letters and "module" has six; a longer name needs a larger width
// here.
constexpr std::size_t SeenWidth = 9;  // "exception", "bad-reply", "collision"

// The word for the `seen` field, and the opening of the detail text, which ends in ": " because
// detailOf appends the reason to it.
struct SeenText {
    const char* name;
    const char* detail;
};
SeenText seenText(client::Seen seen) {
    switch (seen) {
        case client::Seen::Module:
            break;
        case client::Seen::Exception:
            return {"exception", "answers only with an exception: "};
        case client::Seen::BadReply:
            return {"bad-reply", "answers with no reply that can be taken: "};
        case client::Seen::Collision:
            return {"collision", "two modules answer at once, their identifiers collide: "};
    }
    return {"module", ""};
}

// An exception code wins over `why` when both are set. Code 2 gives the opening text, the
// exception's name, then the code as a hex byte in brackets. With neither set the detail is
// NoValue, even if the kind of hit has an opening text.
Value detailOf(const client::Hit& hit) {
    const SeenText seen = seenText(hit.seen);
    if (hit.exception) {
        return seen.detail + modbus::ExceptionName(*hit.exception) + " (" + modbus::HexByte(*hit.exception) +
               ")";
    }
    if (hit.why) return seen.detail + client::WhyNotAReply(*hit.why);
    return NoValue{};
}
}  // namespace

// Parity and stop bits go through their register codes, so a hit names them just as a read of the
// module does.
Record HitRecord(const client::Hit& hit, std::size_t portWidth) {
    return {{"port", hit.port, "", true, portWidth},
            {"baud", std::int64_t{hit.line.baud}, "bit/s"},
            parity(modbus::CodeOf(hit.line.parity)),
            stopBits(modbus::CodeOf(hit.line.stopBits)),
            {"station", std::int64_t{hit.station}, "", true},
            {"id", hit.identifier ? Value{std::int64_t{*hit.identifier}} : Value{NoValue{}}},
            {"seen", std::string(seenText(hit.seen).name), "", false, SeenWidth},
            {"detail", detailOf(hit)}};
}

}  // namespace ctl
