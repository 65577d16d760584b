/*
 * Writes records to a stream as a table, CSV, JSON or InfluxDB line protocol, one write call per
 * record. The text function gives the wording of a value to the table, CSV and Influx forms, while
 * JSON visits the value itself to keep its type. The column table and CSV print their header from
 * the first record only, so later records need the same fields in the same order.
 */
#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "protocol/Registers.h"

namespace ctl {
namespace {
constexpr std::size_t MinimumColumn = 7;  // "-3276.8"
constexpr const char* FaultText = "fault";

// The value as text in the table and CSV; empty for no value.
std::string text(const Value& value) {
    struct {
        std::string operator()(NoValue) const { return ""; }
        std::string operator()(FaultMark) const { return FaultText; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(Decimal d) const { return registers::DegreesText(d.tenths); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(Time t) const { return IsoTime(t); }
    } visitor;
    return std::visit(visitor, value);
}

// Decides both which cells are aligned to the right and which values are shown with their unit.
bool isNumber(const Value& value) {
    return std::holds_alternative<std::int64_t>(value) || std::holds_alternative<Decimal>(value);
}

// Columns a text takes on a terminal: UTF-8 continuation bytes take none.
std::size_t columns(const std::string& s) {
    // A continuation byte has the top bits 10. "°C" is the three bytes C2 B0 43, of which B0 is
    // not counted, giving 2 columns.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string padded(const std::string& s, std::size_t width, bool right) {
    // The comparison comes first because the sizes are unsigned: a text wider than the column
    // would otherwise wrap to a huge fill. Such a text is written whole, not cut.
    const std::string fill(width > columns(s) ? width - columns(s) : 0, ' ');
    return right ? fill + s : s + fill;
}

std::string heading(const Field& field) {
    return field.unit.empty() ? field.name : field.name + " " + field.unit;
}

std::size_t columnWidth(const Field& field) {
    // Any time will do to measure by, as times with a four-digit year all take 24 characters.
    if (std::holds_alternative<Time>(field.value)) return columns(IsoTime({}));
    return std::max({columns(heading(field)), MinimumColumn, field.width});
}

std::string csvCell(const std::string& s) {
    // Quotes are put only where a comma, quote or newline would break the row; a"b becomes "a""b".
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string quoted = "\"";
    for (char c : s) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// Escapes the characters that InfluxDB's line protocol gives a meaning in names and tag values.
std::string influxKey(const std::string& s) {
    std::string escaped;
    for (char c : s) {
        if (c == ',' || c == '=' || c == ' ') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// String field values stand in quotes, so only the quote and the backslash need escaping here,
// unlike commas and spaces in influxKey.
std::string influxString(const std::string& s) {
    std::string escaped = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped + '"';
}

long long nanoseconds(Time t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Adds "key=value" to an influx field set, after a comma unless it is the first.
void appendField(std::string& fields, const std::string& key, const std::string& value) {
    if (!fields.empty()) fields += ',';
    fields += key;
    fields += '=';
    fields += value;
}
}  // namespace

std::string IsoTime(Time time) {
    // Split into whole seconds for the calendar and a rest for the fraction: 1500 ms gives 1 s and
    // 500, written 1970-01-01T00:00:01.500Z.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

Output::Output(std::ostream& out, Format format, Layout layout, std::string measurement)
    : out_(out), format_(format), layout_(layout), measurement_(std::move(measurement)) {}

void Output::write(const Record& record) {
    switch (format_) {
        case Format::Table:
            table(record);
            break;
        case Format::Csv:
            csv(record);
            break;
        case Format::Json:
            json(record);
            break;
        case Format::Influx:
            influx(record);
            break;
    }
    // Flushed after each record, so a reader on a pipe gets it at once and a failed write shows in
    // the stream's state now.
    out_.flush();
}

std::string Output::Text(const Field& field) {
    std::string shown = text(field.value);
    // A fault mark, a text or an empty value stands without the unit.
    if (!field.unit.empty() && isNumber(field.value)) shown += " " + field.unit;
    return shown;
}

void Output::table(const Record& record) {
    // The block layout gives each field a line of its own and needs no header; the other layout
    // gives each record one row.
    if (layout_ == Layout::Block) {
        std::size_t width = 0;
        for (const Field& f : record) width = std::max(width, columns(f.name));
        for (const Field& f : record) {
            if (f.machineOnly) continue;
            std::string line = padded(f.name, width + 2, false) + Text(f);
            if (!f.note.empty()) line += " " + f.note;
            out_ << line << '\n';
        }
        return;
    }
    std::string line;
    if (!headerWritten_) {
        for (std::size_t i = 0; i < record.size(); ++i)
            line += (i ? "  " : "") + padded(heading(record[i]), columnWidth(record[i]), false);
        out_ << line.substr(0, line.find_last_not_of(' ') + 1) << '\n';
        headerWritten_ = true;
        line.clear();
    }
    for (std::size_t i = 0; i < record.size(); ++i)
        line += (i ? "  " : "") +
                padded(text(record[i].value), columnWidth(record[i]), isNumber(record[i].value));
    // Empty cells at the end leave only padding, which is cut. When the whole line is blank,
    // find_last_not_of gives npos, npos + 1 wraps to 0, and an empty line is written.
    out_ << line.substr(0, line.find_last_not_of(' ') + 1) << '\n';
}

void Output::csv(const Record& record) {
    // Names and values go through the same row function, so the header is quoted by the same rule
    // as the cells.
    const auto row = [&](auto cell) {
        for (std::size_t i = 0; i < record.size(); ++i) out_ << (i ? "," : "") << csvCell(cell(record[i]));
        out_ << '\n';
    };
    if (!headerWritten_) {
        row([](const Field& f) { return f.name; });
        headerWritten_ = true;
    }
    row([](const Field& f) { return text(f.value); });
}

void Output::json(const Record& record) {
    // The ordered object keeps the fields in the record's order instead of sorting them by name.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const Field& f : record) {
        struct {
            nlohmann::ordered_json& slot;
            void operator()(NoValue) const {}
            void operator()(FaultMark) const { slot = nullptr; }
            void operator()(std::int64_t v) const { slot = v; }
            void operator()(Decimal d) const { slot = d.tenths / 10.0; }
            void operator()(const std::string& s) const { slot = s; }
            void operator()(Time t) const { slot = IsoTime(t); }
        } visitor{object[f.name]};
        // object[f.name] has already created the entry as null. A fault keeps it as null, while a
        // field without a value is erased again, so a reader can tell the two apart. A Decimal of
        // 235 tenths becomes the number 23.5.
        std::visit(visitor, f.value);
        if (std::holds_alternative<NoValue>(f.value)) object.erase(f.name);
    }
    // An indent of -1 keeps the object on one line, and bytes that are not valid UTF-8 are
    // replaced, where the default handler would throw.
    out_ << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void Output::influx(const Record& record) {
    std::string tags, fields, faults;
    // Used when the record has no time field; one that is there replaces it and is not written as
    // a field.
    Time time = std::chrono::system_clock::now();
    for (const Field& f : record) {
        const std::string key = influxKey(f.name);
        if (const auto* t = std::get_if<Time>(&f.value)) {
            time = *t;
        } else if (f.tag) {
            tags += "," + key + "=" + influxKey(text(f.value));
        } else if (std::holds_alternative<FaultMark>(f.value)) {
            // Fault names are gathered into one string field, so that a numeric field never
            // receives text, which InfluxDB would refuse as a type conflict.
            faults += (faults.empty() ? "" : ",") + f.name;
        } else if (!std::holds_alternative<NoValue>(f.value)) {
            // The suffix i marks an integer, so 5 is written as 5i; a Decimal goes without it and
            // is stored as a float, and the rest is quoted.
            const std::string value = std::holds_alternative<std::int64_t>(f.value) ? text(f.value) + "i"
                                      : std::holds_alternative<Decimal>(f.value)
                                          ? text(f.value)
                                          : influxString(text(f.value));
            appendField(fields, key, value);
        }
    }
    if (!faults.empty()) appendField(fields, "faults", influxString(faults));
    // Spaces separate the tags, the fields and the time in this format, which is why names and tag
    // values are escaped.
    out_ << influxKey(measurement_) << tags << ' ' << fields << ' ' << nanoseconds(time) << '\n';
}

}  // namespace ctl
