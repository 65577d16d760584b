/*
 * Turns button presses into Modbus request texts and replies into form contents. The constructor
 * maps each button name to an action on its row of the request tables; press runs it, and the
 * action validates the entries before it touches the form or the link. Every request leaves
 * through send, which first records the kind of reply awaited. DecodeReply later uses that kind to
 * find the steps that fill the controls.
 */
#include "module/PanelLogic.h"

#include "BuildSettings.h"
#include "module/ModuleTexts.h"
#include "module/PanelLayout.h"
#include "module/ValueCoding.h"
#include "protocol/LineSettings.h"
#include "protocol/Modbus.h"
#include "protocol/Registers.h"

namespace {
// The kind of each control of the panels, from their table.
ControlKind kindOf(const std::string& name) {
    // Built once, from the table of whichever language is current; that suffices, as names and
    // kinds are the same in all of them. A name missing from the table makes at() throw.
    static const std::map<std::string, ControlKind> kinds = [] {
        std::map<std::string, ControlKind> m;
        for (const auto& controlRow : ModuleControls()) m[controlRow.name] = controlRow.kind;
        return m;
    }();
    return kinds.at(name);
}
}  // namespace

PanelLogic::PanelLogic(FormView& form, RequestSink& link, Messenger& messenger)
    : form_(form), link_(link), messenger_(messenger) {
    // The actions keep references to the rows, which is sound because the request tables are
    // static and outlive this object. They also hold `this`, so a copied or moved object would
    // carry actions bound to the old one. A button listed in two tables would keep only the later
    // action.
    for (const auto& r : ReadRequests()) buttons_[r.button] = [this, &r] { read(r); };
    for (const auto& r : RegisterWrites()) buttons_[r.button] = [this, &r] { write(r); };
    for (const auto& r : BlockWrites()) buttons_[r.button] = [this, &r] { write(r); };
    for (const auto& r : CodeWrites()) buttons_[r.button] = [this, &r] { write(r); };
    for (const auto& r : RefillButtons()) buttons_[r.button] = [this, &r] { refill(r); };
}

bool PanelLogic::press(const std::string& button) {
    const auto it = buttons_.find(button);
    if (it == buttons_.end()) return false;
    it->second();
    // True means the button is known, not that something was sent: a refused entry also ends here.
    return true;
}

void PanelLogic::listChanged(const std::string& list) {
    static const int forbidden = *registers::BaudCodeOfRate(registers::ForbiddenRate);
    static const int fallback = *registers::BaudCodeOfRate(modbus::LineSettings{}.baud);  // 9600
    // Setting the index can signal a change and call this again; the second call finds the
    // fallback selected and stops.
    if (list == "bt" && form_.listIndex("bt") == forbidden) form_.setListIndex("bt", fallback);
}

// Blank what the reply will fill, then ask.
void PanelLogic::read(const ReadRequest& request) {
    // The station is checked before anything is blanked, so a bad address leaves the values on
    // display.
    const auto prefix = stationPrefix();
    if (!prefix) return;
    blank(request.blanked);
    send(request.kind, *prefix, request.literal);
}

void PanelLogic::blank(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        // Both list kinds, fixed and editable, take the other branch, where -1 means no selection.
        if (kindOf(name) == ControlKind::TextBox)
            form_.setText(name, " ");
        else
            form_.setListIndex(name, -1);
    }
}

void PanelLogic::write(const RegisterWrite& request) {
    // The value is checked before the station, so if both are wrong the user sees one message,
    // about the value.
    const auto value = valueBytes(request.encoding, request.box);
    if (!value) return;
    const auto prefix = stationPrefix();
    if (!prefix) return;
    send(kinds::LogOnly, *prefix, request.fixedText + *value);
}

// One box that cannot be sent refuses the whole block.
void PanelLogic::write(const BlockWrite& request) {
    // The fixed text already announces 16 value bytes, so a block must have all eight values or
    // not go out. Type indexes 0 and 1 begin it as "00 00 00 01".
    std::string values;
    for (const auto& box : request.boxes) {
        const auto value = valueBytes(request.encoding, box);
        if (!value) return;
        values += (values.empty() ? "" : " ") + *value;
    }
    const auto prefix = stationPrefix();
    if (!prefix) return;
    send(kinds::LogOnly, *prefix, request.fixedText + values);
}

void PanelLogic::write(const CodeWrite& request) {
    const auto prefix = stationPrefix();
    if (!prefix) return;
    blank(request.blanked);
    send(request.kind, *prefix, request.fixedText + ValueCoding::WordBytes(request.code));
}

void PanelLogic::refill(const RefillButton& button) {
    // Changes the form only; the module keeps its values until a set button is pressed.
    for (const auto& list : button.lists) form_.setListIndex(list, 0);
    for (const auto& box : button.texts) form_.setText(box, "0");
}

// An exception reply (function code with its top bit set) carries no value, and the last two bytes of
// any reply are its check: neither is ever shown as a value.
void PanelLogic::DecodeReply(std::int32_t kind, const ByteArray& RecvBuf) {
    // Byte 1 is the function code, so a refused read (03) comes back as 83. A reply too short to
    // have one passes here and is dropped by the length check in decode.
    if (RecvBuf.size() > 1 && (RecvBuf[1] & modbus::ExceptionFlag)) return;
    for (const auto& step : DecodeSteps(kind)) decode(step, RecvBuf);
}

void PanelLogic::decode(const DecodeStep& step, const ByteArray& RecvBuf) {
    // Each step checks its own length, so a short reply still fills the controls it covers. A
    // two-byte value at byte 3 needs 3 + 2 + 2 = 7 bytes, the last two being the check.
    if (RecvBuf.size() < step.byte + BytesTaken(step.rule) + modbus::CheckBytes) return;
    const std::uint8_t first = RecvBuf[step.byte];
    // One-byte rules get 0 here, not the neighbouring byte, which belongs to another value or to
    // the check.
    const std::uint8_t second = BytesTaken(step.rule) == 2 ? RecvBuf[step.byte + 1] : 0;
    switch (step.rule) {
        case Rule::Temperature:
            ValueCoding::byte_to_Integer(Nums, first, second);
            // The fault mark must be tested before formatting, or a failed sensor would show as a
            // temperature.
            form_.setText(step.control, Nums == registers::FaultMark
                                            ? ModuleTexts::Said(ModuleTexts::SensorFailed)
                                            : ValueCoding::TenthsText(Nums));
            break;
        case Rule::Offset:
            ValueCoding::byte_to_Integer(Nums, first, second);
            form_.setText(step.control, ValueCoding::TenthsText(Nums));
            break;
        case Rule::Decimal:
            form_.setText(step.control, ValueCoding::DecimalText(first, second));
            break;
        case Rule::WordCode:
            // Bytes 01 03 give 259, which no list holds, so nothing changes. ByteCode given only
            // the 03 would select entry 3.
            select(step.control, first * 256 + second);
            break;
        case Rule::ByteCode:
            select(step.control, first);
            break;
        case Rule::ResetEcho:
            if (first == build::ResetCode >> 8 && second == (build::ResetCode & 0xFF))
                tell(ModuleTexts::Said(ModuleTexts::ResetDone));
            break;
    }
}

// A code without an entry leaves the list as it was.
void PanelLogic::select(const std::string& list, int code) {
    // The code is built from unsigned bytes and cannot be negative, so the upper bound is enough.
    if (code < form_.listCount(list)) form_.setListIndex(list, code);
}

std::optional<std::string> PanelLogic::valueBytes(Encoding encoding, const std::string& box) {
    switch (encoding) {
        case Encoding::ListIndex:
            // No selection is not refused here: it goes out as "00 FF", unlike ChosenIndex below.
            return "00 " + ValueCoding::ListIndexByte(form_.listIndex(box));
        case Encoding::ChosenIndex:
            if (form_.listIndex(box) < 0) return refuse(ModuleTexts::Said(ModuleTexts::ChooseFirst));
            return "00 " + ValueCoding::ListIndexByte(form_.listIndex(box));
        case Encoding::Offset:
            if (auto bytes = ValueCoding::OffsetBytes(form_.text(box))) return bytes;
            break;
        case Encoding::Address:
            if (auto bytes = ValueCoding::AddressBytes(form_.text(box))) return bytes;
            break;
    }
    // Reached only when an offset or address text could not be converted; the message depends on
    // the box.
    return refuse(ModuleTexts::Accepts(box));
}

std::optional<std::string> PanelLogic::stationPrefix() {
    if (auto prefix = ValueCoding::StationPrefix(form_.text("Slaveaddr"))) return prefix;
    // The message is shown here, so callers just return on an empty result.
    return refuse(ModuleTexts::Accepts("Slaveaddr"));
}

void PanelLogic::send(std::int32_t kind, const std::string& prefix, const std::string& rest) {
    // The kind is set first, so that even a very quick reply is decoded as the answer to this
    // request. The rest starts with a space and can follow the prefix directly.
    link_.setPendingCmd(kind);
    link_.SendCommand(prefix + rest);
}

// A box with an OK button, no icon and the application title.
void PanelLogic::tell(const std::string& text) { messenger_.show({text, "", MessageIcon::None}); }

// Returning nullopt lets a caller report and give up in one return statement.
std::nullopt_t PanelLogic::refuse(const std::string& text) {
    tell(text);
    return std::nullopt;
}
