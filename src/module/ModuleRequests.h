// Every request of the module panels as a row of a table, built from the register map: which button sends
// it, the kind of reply then awaited, the text after the station prefix, and the boxes it reads, blanks
// or fills.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/RequestSink.h"
#include "module/ReplyDecoding.h"
#include "protocol/Modbus.h"

namespace kinds {
inline constexpr std::int32_t Reset = 7;  // the reply echoes the reset code
}  // namespace kinds

// A read of holding registers. Blanked first: a text box gets " ", a list loses its selection. Register k
// of the reply shows in filled[k], by the rule.
struct ReadRequest {
    std::string button;
    std::int32_t kind;
    std::string literal;
    std::vector<std::string> blanked;
    std::vector<std::string> filled;
    Rule rule;
};
const std::vector<ReadRequest>& ReadRequests();
// The kind of the panel read that asks for the same registers as `request`, whatever its station;
// nothing when no panel reads them so.
std::optional<std::int32_t> PanelKindOf(const modbus::Request& request);

// How a box's entry becomes the two bytes of a register.
enum class Encoding {
    ListIndex,    // 00 and the list index, FF without a selection
    ChosenIndex,  // 00 and the list index; refused without a selection
    Offset,       // tenths of a degree
    Address,      // a station address
};

// A write of one register (function 6): fixed text, then the value bytes of the box. Kind 0.
struct RegisterWrite {
    std::string button;
    std::string box;
    Encoding encoding;
    std::string fixedText;
};
const std::vector<RegisterWrite>& RegisterWrites();

// A write of eight registers (function 16): fixed text, then the value bytes of each box in turn. Kind 0.
struct BlockWrite {
    std::string button;
    std::vector<std::string> boxes;
    Encoding encoding;
    std::string fixedText;
};
const std::vector<BlockWrite>& BlockWrites();

// A write of a build's code (restart, communication reset): fixed text, then the code high byte first;
// `blanked`: the boxes it makes stale, blanked as a read blanks its own.
struct CodeWrite {
    std::string button;
    std::int32_t kind;
    std::string fixedText;
    std::uint16_t code;
    std::vector<std::string> blanked;
};
const std::vector<CodeWrite>& CodeWrites();

// A button that sends nothing and puts every box of its panel back: lists to their first entry, text
// boxes to "0".
struct RefillButton {
    std::string button;
    std::vector<std::string> lists;
    std::vector<std::string> texts;
};
const std::vector<RefillButton>& RefillButtons();
