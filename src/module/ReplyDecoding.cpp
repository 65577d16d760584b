#include "module/ReplyDecoding.h"

#include <map>

#include "module/ModuleRequests.h"

namespace {
using Table = std::map<std::int32_t, std::vector<DecodeStep>>;

// One register per channel: channel n's request has kind kinds[n - 1] and its value in bytes 3 and 4.
void addChannelReads(Table& t, const std::int32_t (&channelKinds)[8], const std::string& stem, Rule rule) {
    for (int n = 1; n <= 8; ++n) t[channelKinds[n - 1]] = {{stem + std::to_string(n), rule, 3}};
}

// Eight registers: channel n in bytes 1 + 2n and 2 + 2n; a rule of one byte takes the low one.
void addBlockRead(Table& t, std::int32_t kind, const std::string& stem, Rule rule) {
    const std::size_t low = BytesTaken(rule) == 1 ? 1 : 0;
    for (std::size_t n = 1; n <= 8; ++n) t[kind].push_back({stem + std::to_string(n), rule, 1 + 2 * n + low});
}

Table makeTable() {
    Table t{
        {8, {{"NtcTemp", Rule::Temperature, 3}}},   {9, {{"fhGPRSaddr", Rule::Decimal, 3}}},
        {10, {{"bt", Rule::ByteCode, 4}}},          {15, {{"random_ID", Rule::Decimal, 3}}},
        {50, {{"usart_stop", Rule::ByteCode, 4}}},  {51, {{"usart_PS", Rule::ByteCode, 4}}},
        {kinds::Reset, {{"", Rule::ResetEcho, 4}}},
    };
    addChannelReads(t, {2, 3, 4, 5, 11, 12, 13, 14}, "CH", Rule::Temperature);
    addChannelReads(t, {20, 21, 22, 23, 24, 25, 26, 27}, "Array_type_CH", Rule::WordCode);
    addChannelReads(t, {31, 32, 33, 34, 35, 36, 37, 38}, "just", Rule::Offset);
    addBlockRead(t, 6, "CH", Rule::Temperature);
    addBlockRead(t, 28, "Array_type_CH", Rule::ByteCode);
    addBlockRead(t, 39, "just", Rule::Offset);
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
