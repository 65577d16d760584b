#include "module/ModuleRequests.h"

#include <array>
#include <cctype>

#include "BuildSettings.h"
#include "link/Module1.h"
#include "module/PanelLayout.h"
#include "module/ValueCoding.h"
#include "protocol/HexText.h"
#include "protocol/Modbus.h"
#include "protocol/Registers.h"

namespace {
using modbus::Function;
using namespace registers;

// How the panels write a register address: the offset and type panels write a letter in its last digit
// in lower case (" 03 01 Fa 00 01"), the others every digit in upper case. The bytes are the same.
enum class Spelling { Upper, LowerLastDigit };

// " 03 00 28": the function and the address of entry `index` of the block.
std::string head(Function function, const Register& block, int index, Spelling spelling) {
    std::string address = ValueCoding::WordBytes(block.at(index));
    if (spelling == Spelling::LowerLastDigit)
        address.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(address.back())));
    std::string text = " ";
    text += modbus::HexByte(static_cast<std::uint8_t>(function));
    text += ' ';
    return text + address;
}

std::string readText(const Register& block, int index, int count, Spelling spelling) {
    return head(Function::ReadHoldingRegisters, block, index, spelling) + " " + ValueCoding::WordBytes(count);
}

std::string singleWriteText(const Register& r, int index = 0, Spelling spelling = Spelling::Upper) {
    return head(Function::WriteSingleRegister, r, index, spelling) + " ";
}

// The whole block: address, count and byte count, then the values.
std::string blockWriteText(const Register& block) {
    return head(Function::WriteMultipleRegisters, block, 0, Spelling::Upper) + " " +
           ValueCoding::WordBytes(block.count) + " " + modbus::HexByte(2 * block.count) + " ";
}

std::string channel(const std::string& stem, int n) { return stem + std::to_string(n); }

std::vector<std::string> channelNames(const std::string& stem) {
    std::vector<std::string> names;
    for (int n = 1; n <= Channels; ++n) names.push_back(channel(stem, n));
    return names;
}

// What a read blanks before it asks: the controls it fills, or none.
std::vector<std::string> blankedFirst(bool blanks, const std::vector<std::string>& filled) {
    return blanks ? filled : std::vector<std::string>{};
}

// The reads of a panel of eight channels: one per channel, by the row's button, and one of all eight.
struct ChannelReads {
    const Register& block;
    const char* ChannelButtons::*button;
    std::array<std::int32_t, Channels> kinds;
    const char* readAll;
    std::int32_t readAllKind;
    std::string stem;  // of the controls filled: "CH" for CH1 ... CH8
    Rule one;          // how a read of one channel shows its register
    Rule all;          // how a read of all eight shows each
    bool blanks;       // whether a read blanks what it will fill
    Spelling spelling;
};

void addReads(std::vector<ReadRequest>& rows, const ChannelReads& panel) {
    for (int n = 1; n <= Channels; ++n) {
        const std::vector<std::string> filled{channel(panel.stem, n)};
        rows.push_back({ChannelRows()[n - 1].*panel.button, panel.kinds[n - 1],
                        readText(panel.block, n - 1, 1, panel.spelling), blankedFirst(panel.blanks, filled),
                        filled, panel.one});
    }
    const std::vector<std::string> all = channelNames(panel.stem);
    rows.push_back({panel.readAll, panel.readAllKind, readText(panel.block, 0, Channels, panel.spelling),
                    blankedFirst(panel.blanks, all), all, panel.all});
}

// A read of one register into one control.
struct SingleRead {
    const char* button;
    std::int32_t kind;
    const Register& r;
    const char* control;
    Rule rule;
    bool blanks;
};

std::vector<ReadRequest> makeReads() {
    // clang-format off
    const ChannelReads panels[] = {
        {Temperatures, &ChannelButtons::temperatureRead, {2, 3, 4, 5, 11, 12, 13, 14}, "Command12", 6, "CH",
         Rule::Temperature, Rule::Temperature, true, Spelling::Upper},
        {Offsets, &ChannelButtons::offsetRead, {31, 32, 33, 34, 35, 36, 37, 38}, "Command22", 39, "just",
         Rule::Offset, Rule::Offset, true, Spelling::LowerLastDigit},
        // One type takes the whole register as its code, all eight only the low byte of each.
        {Types, &ChannelButtons::typeRead, {20, 21, 22, 23, 24, 25, 26, 27}, "Command54", 28, "Array_type_CH",
         Rule::WordCode, Rule::ByteCode, false, Spelling::LowerLastDigit},
    };
    const SingleRead singles[] = {
        {"Command20", 9,  StationAddress,    "fhGPRSaddr", Rule::Decimal,     true},
        {"Command7",  10, BaudCode,          "bt",         Rule::ByteCode,    false},
        {"Command25", 8,  ModuleTemperature, "NtcTemp",    Rule::Temperature, false},
        {"Command58", 15, Identifier,        "random_ID",  Rule::Decimal,     true},
        {"Command65", 50, StopBits,          "usart_stop", Rule::ByteCode,    true},
        {"Command57", 51, Parity,            "usart_PS",   Rule::ByteCode,    true},
    };
    // clang-format on
    std::vector<ReadRequest> rows;
    for (const ChannelReads& panel : panels) addReads(rows, panel);
    for (const SingleRead& read : singles) {
        const std::vector<std::string> filled{read.control};
        rows.push_back({read.button, read.kind, readText(read.r, 0, 1, Spelling::Upper),
                        blankedFirst(read.blanks, filled), filled, read.rule});
    }
    return rows;
}

std::vector<RegisterWrite> makeRegisterWrites() {
    std::vector<RegisterWrite> rows;
    for (int n = 1; n <= Channels; ++n)
        rows.push_back({ChannelRows()[n - 1].typeSet, channel("Array_type_CH", n), Encoding::ListIndex,
                        singleWriteText(Types, n - 1, Spelling::LowerLastDigit)});
    for (int n = 1; n <= Channels; ++n)
        rows.push_back({ChannelRows()[n - 1].offsetSet, channel("just", n), Encoding::Offset,
                        singleWriteText(Offsets, n - 1, Spelling::LowerLastDigit)});
    rows.push_back({"Command21", "fhGPRSaddr", Encoding::Address, singleWriteText(StationAddress)});
    rows.push_back({"Command6", "bt", Encoding::ChosenIndex, singleWriteText(BaudCode)});
    rows.push_back({"Command60", "usart_PS", Encoding::ChosenIndex, singleWriteText(Parity)});
    rows.push_back({"Command64", "usart_stop", Encoding::ChosenIndex, singleWriteText(StopBits)});
    return rows;
}
}  // namespace

const std::vector<ReadRequest>& ReadRequests() {
    static const std::vector<ReadRequest> rows = makeReads();
    return rows;
}

const std::vector<RegisterWrite>& RegisterWrites() {
    static const std::vector<RegisterWrite> rows = makeRegisterWrites();
    return rows;
}

const std::vector<BlockWrite>& BlockWrites() {
    static const std::vector<BlockWrite> rows{
        {"Command55", channelNames("Array_type_CH"), Encoding::ListIndex, blockWriteText(Types)},
        {"Command19", channelNames("just"), Encoding::Offset, blockWriteText(Offsets)},
    };
    return rows;
}

const std::vector<CodeWrite>& CodeWrites() {
    static const std::vector<CodeWrite> rows{
        // The module draws a new random identifier at power-up.
        {"Command59", kinds::LogOnly, singleWriteText(Restart), build::RestartCode, {"random_ID"}},
        {"Command61", kinds::Reset, singleWriteText(CommunicationReset), build::ResetCode, {}},
    };
    return rows;
}

const std::vector<RefillButton>& RefillButtons() {
    static const std::vector<RefillButton> rows{
        {"Command56", channelNames("Array_type_CH"), {}},
        {"Command24", {}, channelNames("just")},
    };
    return rows;
}

std::optional<std::int32_t> PanelKindOf(const modbus::Request& request) {
    for (const ReadRequest& row : ReadRequests()) {
        const auto bytes = Module1::GetByteArrForHexString("00" + row.literal, " ");
        const auto asked = bytes ? modbus::decodeRequest(Module1::WithCRC(*bytes)) : std::nullopt;
        if (asked && asked->function == request.function && asked->address == request.address &&
            asked->count == request.count)
            return row.kind;
    }
    return std::nullopt;
}
