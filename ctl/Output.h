// What the commands print, as records of named fields, and the four ways to print them: a table for
// people, CSV with a header, JSON one object per line, InfluxDB line protocol. Each record is written
// and flushed at once, so a reader or a collector never sees half a line.
#pragma once
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace ctl {

struct NoValue {};    // a field this record has nothing for (the readings of a failed sample)
struct FaultMark {};  // a failed sensor
struct Decimal {      // tenths of a unit, shown with one decimal
    int tenths;
};
using Time = std::chrono::system_clock::time_point;
using Value = std::variant<NoValue, FaultMark, std::int64_t, Decimal, std::string, Time>;

struct Field {
    std::string name;
    Value value;
    std::string unit = {};     // shown in the table only: "°C", "bit/s"
    bool tag = false;          // an InfluxDB tag rather than a field
    std::size_t width = 0;     // a table's column at least this wide, for values longer than the heading
    std::string note = {};     // shown in the table only, after the value
    bool machineOnly = false;  // left out of the table: what its notes say, for csv, json and influx
};
using Record = std::vector<Field>;

enum class Format { Table, Csv, Json, Influx };

// One record as a block of "name  value unit" lines, or each record one row under one header.
enum class Layout { Block, Rows };

// "2024-05-01T10:00:00.123Z".
std::string IsoTime(Time time);

class Output {
  public:
    // `measurement` names the InfluxDB measurement of every record.
    Output(std::ostream& out, Format format, Layout layout, std::string measurement);

    // A field's value as the table and csv show it, with its unit for a number.
    static std::string Text(const Field& field);

    void write(const Record& record);
    // Rows go on under a header written before, as when appending to a file.
    void assumeHeaderWritten() { headerWritten_ = true; }

  private:
    void table(const Record& record);
    void csv(const Record& record);
    void json(const Record& record);
    void influx(const Record& record);

    std::ostream& out_;
    Format format_;
    Layout layout_;
    std::string measurement_;
    bool headerWritten_ = false;
};

}  // namespace ctl
