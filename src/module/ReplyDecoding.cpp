#include "module/ReplyDecoding.h"

#include <map>

#include "module/ModuleRequests.h"
#include "protocol/Modbus.h"

namespace {
using Table = std::map<std::int32_t, std::vector<DecodeStep>>;

// Each read fills its controls from the registers of its reply in turn; a rule of one byte takes the low
// one. The reset's echo carries the code it confirms.
Table makeTable() {
    Table t;
    for (const ReadRequest& read : ReadRequests()) {
        const std::size_t low = BytesTaken(read.rule) == 1 ? 1 : 0;
        for (std::size_t k = 0; k < read.filled.size(); ++k)
            t[read.kind].push_back({read.filled[k], read.rule, modbus::RegisterByte(k) + low});
    }
    t[kinds::Reset] = {{"", Rule::ResetEcho, modbus::EchoValueByte}};
    return t;
}
}  // namespace

std::size_t BytesTaken(Rule rule) { return rule == Rule::ByteCode ? 1 : 2; }

const std::vector<DecodeStep>& DecodeSteps(std::int32_t kind) {
    static const Table table = makeTable();
    static const std::vector<DecodeStep> none;
    const auto it = table.find(kind);
    return it == table.end() ? none : it->second;
}
