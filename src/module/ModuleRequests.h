// Every request of the module panels as a row of a table: which button sends it, the kind of reply then
// awaited, the text after the station prefix and the boxes it reads or blanks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kinds {
inline constexpr std::int32_t LogOnly = 0;  // the reply is only logged
inline constexpr std::int32_t Reset = 7;    // the reply echoes the reset code
}  // namespace kinds

// A read of holding registers. Blanked first: a text box gets " ", a list loses its selection.
struct ReadRequest {
    std::string button;
    std::int32_t kind;
    std::string literal;
    std::vector<std::string> blanked;
};
const std::vector<ReadRequest>& ReadRequests();

// How a box's entry becomes value bytes.
enum class Encoding {
    ListIndex,    // the list index, FF without a selection
    ChosenIndex,  // the list index; refused without a selection
    Offset,       // tenths of a degree, two bytes
    Address,      // a station address, two bytes
};

// A write of one register (function 6): fixed text, then the value bytes of the box. Kind 0.
struct RegisterWrite {
    std::string button;
    std::string box;
    Encoding encoding;
    std::string fixedText;
};
const std::vector<RegisterWrite>& RegisterWrites();

// A write of eight registers (function 16): fixed text, then the value bytes of each box with the joiner
// between them. Kind 0.
struct BlockWrite {
    std::string button;
    std::vector<std::string> boxes;
    Encoding encoding;
    std::string fixedText;
    std::string joiner;
};
const std::vector<BlockWrite>& BlockWrites();

// A write of a build's code (restart, communication reset): fixed text, then the code high byte first.
struct CodeWrite {
    std::string button;
    std::int32_t kind;
    std::string fixedText;
    std::uint16_t code;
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
