// What a user types into the station, offset and address boxes, and which entries the lists show:
// through the value encoders and the button of the module panels that the input chooses. No crash; an
// encoder's bytes read back as the value typed; a request that is sent parses back as a command text to the
// typed station, and the value it carries, decoded as the module would echo it, shows a text that encodes to
// the same bytes; a request that is not sent is refused with a message.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/Module1.h"
#include "module/ModuleRequests.h"
#include "module/PanelLayout.h"
#include "module/PanelLogic.h"
#include "module/ValueCoding.h"
#include "support/FakeForm.h"
#include "support/FakeRequestSink.h"
#include "support/RecordingMessenger.h"

namespace {
void require(bool condition) {
    if (!condition) std::abort();
}

ByteArray bytesOf(const std::string& text) {
    const auto bytes = Module1::GetByteArrForHexString(text, " ");
    require(bytes.has_value());
    return *bytes;
}

// The encoders on their own.
void checkEncoders(const std::string& station, const std::string& offset, const std::string& address) {
    const auto prefix = ValueCoding::StationPrefix(station);
    const auto typed = ValueCoding::ReadDecimal(station);
    if (!typed) require(!prefix);
    if (typed && std::abs(*typed) < 2147483647.0) require(prefix.has_value());
    if (prefix) {
        const ByteArray b = bytesOf(*prefix);
        require(b.size() == 1 && Module1::GetHEXString(b) == *prefix);
        require(ValueCoding::StationPrefix(std::to_string(b[0])) == prefix);
        if (*typed == std::trunc(*typed) && *typed >= 0 && *typed <= 255) require(b[0] == *typed);
    }

    if (const auto bytes = ValueCoding::OffsetBytes(offset)) {
        const ByteArray b = bytesOf(*bytes);
        require(b.size() == 2);
        const auto tenths = static_cast<std::int16_t>(b[0] << 8 | b[1]);
        require(std::abs(*ValueCoding::ReadDecimal(offset) * 10 - tenths) <= 0.5000001);
        require(ValueCoding::OffsetBytes(ValueCoding::TenthsText(tenths)) == bytes);
    } else if (const auto v = ValueCoding::ReadDecimal(offset)) {
        require(std::abs(*v * 10) > 32767);
    }

    if (const auto bytes = ValueCoding::AddressBytes(address)) {
        const ByteArray b = bytesOf(*bytes);
        require(b.size() == 2);
        const std::string shown = ValueCoding::DecimalText(b[0], b[1]);
        require(*ValueCoding::ReadDecimal(address) == b[0] * 256 + b[1]);
        require(ValueCoding::AddressBytes(shown) == bytes);
    }
}

// The reply the module gives to a read of one register holding the two bytes.
ByteArray readReply(std::uint8_t high, std::uint8_t low) {
    return Module1::WithCRC({0x01, 0x03, 0x02, high, low});
}

// The panels, made once: their commands keep nothing from one press to the next.
struct Panels {
    FakeForm form{ModuleControls()};
    FakeRequestSink sink;
    RecordingMessenger messenger;
    PanelLogic commands{form, sink, messenger};
    Panels() {
        form.onListChanged = [this](const std::string& list) { commands.listChanged(list); };
        form.keep();
    }
    // The form as made, nothing sent or shown.
    void reset() {
        form.putBack();
        sink.sent.clear();
        messenger.shown.clear();
    }
};

const std::vector<std::string>& buttons() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& control : ModuleControls())
            if (control.kind == ControlKind::Button) n.push_back(control.name);
        return n;
    }();
    return names;
}

// The channels' offset boxes, as the panels' single writes name them.
const std::vector<std::string>& offsetBoxes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const RegisterWrite& write : RegisterWrites())
            if (write.encoding == Encoding::Offset) n.push_back(write.box);
        return n;
    }();
    return names;
}

// Each list of the panels and how many entries it has.
struct ListSize {
    std::string name;
    int count;
};

const std::vector<ListSize>& listSizes() {
    static const std::vector<ListSize> all = [] {
        std::vector<ListSize> l;
        for (const auto& control : ModuleControls())
            if (control.kind == ControlKind::List || control.kind == ControlKind::EditList)
                l.push_back({control.name, static_cast<int>(control.items.size())});
        return l;
    }();
    return all;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string& button = buttons()[input.ConsumeIntegralInRange<std::size_t>(0, buttons().size() - 1)];
    const std::string station = input.ConsumeRandomLengthString(24);
    const std::string offset = input.ConsumeRandomLengthString(24);
    const std::string address = input.ConsumeRandomLengthString(24);
    checkEncoders(station, offset, address);

    static Panels panels;
    FakeForm& form = panels.form;
    FakeRequestSink& sink = panels.sink;
    RecordingMessenger& messenger = panels.messenger;
    PanelLogic& commands = panels.commands;

    form.setText("Slaveaddr", station);
    for (const std::string& box : offsetBoxes()) form.setText(box, offset);
    form.setText("fhGPRSaddr", address);
    for (const auto& [list, count] : listSizes())
        form.setListIndex(list, input.ConsumeIntegralInRange<int>(-1, count - 1));

    require(commands.press(button));
    require(sink.sent.size() <= 1);
    if (sink.sent.empty()) {
        const bool refill = button == "Command24" || button == "Command56";
        require(refill ? messenger.shown.empty() : messenger.shown.size() == 1);
    } else {
        require(messenger.shown.empty());
        const ByteArray request = bytesOf(sink.sent[0].text);
        require(request.size() >= 6 &&
                Module1::GetHEXString({request[0]}) == *ValueCoding::StationPrefix(station));
    }

    // An offset and an address that the encoders take are sent, and come back through the decoder as texts
    // that encode to the same bytes. Those they refuse were pressed above already, when the input chose so.
    using Encoder = std::optional<std::string> (*)(std::string_view);
    const auto checkEcho = [&](const std::string& echoed, std::int32_t kind, const std::string& box,
                               const std::string& value, Encoder encode) {
        if (!ValueCoding::StationPrefix(station) || !encode(value)) return;
        form.setText("Slaveaddr", station);
        form.setText(box, value);
        sink.sent.clear();
        commands.press(echoed);
        require(sink.sent.size() == 1);
        const ByteArray request = bytesOf(sink.sent[0].text);
        commands.DecodeReply(kind, readReply(request[4], request[5]));
        const auto again = encode(form.text(box));
        require(again && bytesOf(*again) == ByteArray(request.begin() + 4, request.begin() + 6));
    };
    checkEcho("Command3", 31, "just1", offset, &ValueCoding::OffsetBytes);
    checkEcho("Command21", 9, "fhGPRSaddr", address, &ValueCoding::AddressBytes);
    // Put back at the end, so that the input frees what it allocated (libFuzzer looks for a leak otherwise).
    panels.reset();
    return 0;
}
