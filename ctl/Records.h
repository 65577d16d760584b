// The module's values as output records: one field per value, named the same in every format.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Output.h"
#include "client/ModuleClient.h"
#include "client/Scan.h"
#include "client/Watch.h"

namespace ctl {

// A read command: `read temps`, `read baud` ... A station or line setting is shown beside where the
// module answers now (`line`, and the station that answered): the table notes one that it takes only
// at its next restart, csv and json list them in a field `pending`.
struct ReadCommand {
    const char* name;
    std::function<client::Result<Record>(client::ModuleClient&, const client::LineSettings& line)> read;
};
// Every read command, in the order of `read --help`.
const std::vector<ReadCommand>& ReadCommands();

// time, station, ch1-ch8, module, status (ok, no-reply, bad-reply, exception), detail.
Record SampleRecord(const client::Sample& sample);
// port, baud, parity, stop_bits, station, id, seen (module, exception, bad-reply, collision), detail;
// the port's column `portWidth` wide in a table.
Record HitRecord(const client::Hit& hit, std::size_t portWidth);

// "ok", "no-reply", "bad-reply", "exception", "read-back-differs".
std::string StatusName(client::Fault fault);

}  // namespace ctl
