// The whole receive path on the fake clock: bursts of arbitrary bytes reach the real port object through
// the fake serial library, end as frames after the frame gap, wait out the settle delay on the reply
// timer, and pass the command path's checks into the module commands' decoder, for every request kind in
// turn. Nothing may decode from a reply whose check fails, no decoder may fail, no message but the reset
// confirmation (and that only for the reset) may show, a reply may change only the controls its kind
// decodes into, nothing but a decoder changes a box, and every reply logged is a checked frame.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "link/CommandLink.h"
#include "link/Module1.h"
#include "module/ModuleTexts.h"
#include "module/PanelLayout.h"
#include "module/PanelLogic.h"
#include "support/FakeClock.h"
#include "support/FakeForm.h"
#include "support/FakeSerialLibrary.h"
#include "support/RecordingMessenger.h"

namespace {
constexpr int Port = 1;
const std::string Received = "接收: \r\n";

void require(bool condition) {
    if (!condition) std::abort();
}

// Every kind a request sets, one without a decoder, and the search's.
std::vector<std::int32_t> allKinds() {
    std::set<std::int32_t> kinds{kinds::LogOnly, kinds::Reset, 1, 99, -1};
    for (const auto& r : ReadRequests()) kinds.insert(r.kind);
    return {kinds.begin(), kinds.end()};
}

// The controls a reply can change, and what each shows: its text and its selection.
const std::vector<std::string>& shownControls() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& control : ModuleControls())
            if (control.kind == ControlKind::TextBox || control.kind == ControlKind::List ||
                control.kind == ControlKind::EditList)
                n.push_back(control.name);
        return n;
    }();
    return names;
}

using Snapshot = std::vector<std::pair<std::string, int>>;

Snapshot snapshot(const FakeForm& form) {
    Snapshot s;
    for (const auto& name : shownControls()) s.emplace_back(form.text(name), form.listIndex(name));
    return s;
}

// Each checked reply may change only the controls its kind decodes into.
class Host final : public LinkHost {
  public:
    bool AllowMonitor() const override { return true; }
    void AppendMonitor(const std::string& text) override { lines.push_back(text); }
    void DecodeReply(std::int32_t kind, const ByteArray& RecvBuf) override {
        require(Module1::CheckCRC(RecvBuf, RecvBuf.size()));
        const Snapshot before = snapshot(*form);
        try {
            commands->DecodeReply(kind, RecvBuf);
        } catch (...) {
            std::abort();  // a decoder that fails is a fault the command path would hide
        }
        const Snapshot after = snapshot(*form);
        std::set<std::string> decodedInto;
        for (const auto& step : DecodeSteps(kind)) decodedInto.insert(step.control);
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) require(decodedInto.count(shownControls()[i]) > 0);
        ++decoded;
    }
    FakeForm* form = nullptr;
    PanelLogic* commands = nullptr;
    std::vector<std::string> lines;
    int decoded = 0;
};

struct Burst {
    ByteArray bytes;
    int pauseMs;  // silence after it
};

// The line, as records of a control byte, a length byte and that many bytes. The control byte's low
// four bits choose the silence after the burst from pauses around the poll (50 ms), the frame gap
// (100 ms) and the settle delay (300 ms); its top bit repeats the burst 64 times, a flood.
std::vector<Burst> bursts(const std::uint8_t* data, std::size_t size) {
    static constexpr int Pauses[] = {0, 10, 49, 50, 99, 100, 101, 150, 151, 299, 300, 301, 450, 1000};
    std::vector<Burst> out;
    std::size_t at = 0;
    std::size_t total = 0;  // bytes on the line, kept to about three receive buffers
    while (at + 2 <= size && out.size() < 64 && total < 3 * cComm::RxBufferSize) {
        const std::uint8_t control = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const std::uint8_t* bytes = data + at + 2;
        at += 2 + length;
        Burst burst{{}, Pauses[(control & 0x0F) % std::size(Pauses)]};
        for (int i = 0; i < ((control & 0x80) ? 64 : 1); ++i)
            burst.bytes.insert(burst.bytes.end(), bytes, bytes + length);
        total += burst.bytes.size();
        out.push_back(std::move(burst));
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Burst> line = bursts(data, size);

    FakeClock clock;
    FakeTimer timerPCComm(clock), Timer1(clock, 300);
    FakeSerialLibrary serial;
    serial.openable = {Port};
    RecordingMessenger messenger;
    FakeForm form(ModuleControls());
    cComm oComm(serial, clock);
    oComm.InitObject(timerPCComm);
    Host host;
    CommandLink link(oComm, Timer1, host, messenger);
    PanelLogic commands(form, link, messenger);
    host.form = &form;
    host.commands = &commands;
    form.onListChanged = [&](const std::string& list) { commands.listChanged(list); };
    require(oComm.OpenComm(Port, 9600, 0, 0) == cComm::Opened);

    const Snapshot atStart = snapshot(form);
    for (std::int32_t kind : allKinds()) {
        link.setPendingCmd(kind);
        const std::size_t shownBefore = messenger.shown.size();
        for (const Burst& burst : line) {
            if (!burst.bytes.empty()) serial.deliver(burst.bytes);
            clock.advance(burst.pauseMs);
        }
        clock.advance(600);       // whatever is still collected ends as a frame and settles
        serial.incoming.clear();  // the next kind hears the same line afresh
        serial.clearRecord();
        for (std::size_t i = shownBefore; i < messenger.shown.size(); ++i)
            require(kind == kinds::Reset && messenger.shown[i].text == ModuleTexts::ResetDone);
        require(oComm.DataLen() <= cComm::RxBufferSize);
    }
    if (host.decoded == 0) require(snapshot(form) == atStart);  // nothing but a decoder changes a box

    for (const std::string& text : host.lines) {
        require(text.rfind(Received, 0) == 0);
        const auto frame = Module1::GetByteArrForHexString(text.substr(Received.size()), " ");
        require(frame && Module1::CheckCRC(*frame, frame->size()));
    }
    return 0;
}
