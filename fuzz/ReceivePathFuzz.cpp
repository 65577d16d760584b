// The whole receive path on the fake clock: bursts of arbitrary bytes reach the real port object through
// a far end of the line, end as frames after the frame gap, wait out the settle delay on the reply
// timer, and pass the command path's checks into the panels' decoder of the request that the input's first
// byte chooses (sent to station 0, so that a reply from any station answers it). Nothing may decode from a
// reply whose check fails, no decoder may fail, no message but the reset confirmation (and that only for the
// reset) may show, replies may set only the controls their kind decodes into (not even to the value they
// showed), nothing but a decoder sets a control, and every reply logged is a checked frame.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "link/CommandLink.h"
#include "link/Module1.h"
#include "module/ModuleRequests.h"
#include "module/ModuleTexts.h"
#include "module/PanelLayout.h"
#include "module/PanelLogic.h"
#include "module/ValueCoding.h"
#include "serial/SerialLibrary.h"
#include "support/FakeClock.h"
#include "support/FakeForm.h"
#include "support/FakeRequestSink.h"
#include "support/RecordingMessenger.h"

namespace {
constexpr int Port = 1;
constexpr std::size_t MaxBursts = 16;
const std::string Received = "接收: \r\n";
const std::string Refused = "未采用: ";
// What the link says of the line itself: an adapter that echoes, an echo that differs, a request's wait
// that ended with no reply taken.
const std::string LineNotices[] = {"线路回显: ", "总线冲突: ", "未收到回复: "};

void require(bool condition) {
    if (!condition) std::abort();
}

// A request kind and the request text sent for it (none while a search runs).
struct KindRequest {
    std::int32_t kind;
    std::string text;
};

// Every kind a request sets with its request, two kinds without a decoder, and the search's.
const std::vector<KindRequest>& allKinds() {
    static const std::vector<KindRequest> all = [] {
        const std::string readCh1 = "00 03 00 28 00 01";
        std::map<std::int32_t, std::string> requests{{1, readCh1}, {99, readCh1}, {kinds::Searching, ""}};
        for (const auto& r : ReadRequests()) requests[r.kind] = "00" + r.literal;
        for (const auto& w : CodeWrites())
            requests[w.kind] = "00" + w.fixedText + ValueCoding::WordBytes(w.code);
        std::vector<KindRequest> list;
        for (const auto& [kind, text] : requests) list.push_back({kind, text});
        return list;
    }();
    return all;
}

// Each checked reply is decoded without a failure; what it may change is checked at the end of the input.
class Host final : public LinkHost {
  public:
    bool AllowMonitor() const override { return true; }
    void AppendMonitor(const std::string& text) override { lines.push_back(text); }
    std::string LineLabel() const override { return "COM1 9600 8N1"; }
    void DecodeReply(std::int32_t kind, const ByteArray& RecvBuf) override {
        require(Module1::CheckCRC(RecvBuf, RecvBuf.size()));
        try {
            commands->DecodeReply(kind, RecvBuf);
        } catch (...) {
            std::abort();  // a decoder that fails is a fault the command path would hide
        }
        ++decoded;
    }
    PanelLogic* commands = nullptr;
    std::vector<std::string> lines;
    int decoded = 0;
};

// The panels, made once: their decoder keeps nothing from one reply to the next.
struct Panels {
    FakeForm form{ModuleControls()};
    RecordingMessenger messenger;
    FakeRequestSink unused;  // only the decoder runs: the panels send nothing
    PanelLogic commands{form, unused, messenger};
    Panels() {
        form.onListChanged = [this](const std::string& list) { commands.listChanged(list); };
        form.keep();
    }
    void reset() {
        form.putBack();
        messenger.shown.clear();
    }
};

// A burst of the line: bytes of the input, sent once or repeated, then a silence.
struct Burst {
    const std::uint8_t* bytes;
    std::size_t length;
    int repeats;
    int pauseMs;  // silence after it
};

// The far end of the line: bytes delivered wait there until a read takes them, as from a driver's queue.
// Leaner than the tests' fake library, which records every call: the fuzzer needs only the bytes. Its
// reads also tell when the port object has become idle: the port ends a frame (or a burst it drops) at
// its first poll after FrameGap of silence, and a frame whose echo differs is dropped and ends at the
// next one; after two such polls, with nothing to read, its polls change nothing until bytes come.
class FarEnd final : public SerialLibrary {
  public:
    explicit FarEnd(const FakeClock& clock) : clock_(clock) {}
    // The burst's bytes are read from the input, repeats included: nothing is copied until a read.
    void deliver(const Burst& burst) {
        if (burst.length > 0) waiting_.push_back(burst);
        quietPolls_ = 0;
    }
    bool portIdle() const { return quietPolls_ >= 2; }
    // The far end stops: what it had not sent yet is gone.
    void hangUp() {
        waiting_.clear();
        first_ = 0;
        taken_ = 0;
    }
    std::int64_t frameGapMs = 0;

    int sio_read(int, std::uint8_t* buf, int len) override {
        const auto room = static_cast<std::size_t>(len);
        std::size_t n = 0;
        while (n < room && first_ < waiting_.size()) {
            const Burst& burst = waiting_[first_];
            const std::size_t at = taken_ % burst.length;  // within the repeat being read
            const std::size_t piece = std::min(room - n, burst.length - at);
            std::copy_n(burst.bytes + at, piece, buf + n);
            n += piece;
            taken_ += piece;
            if (taken_ == burst.length * static_cast<std::size_t>(burst.repeats)) {
                ++first_;
                taken_ = 0;
            }
        }
        noteRead(n > 0);
        return static_cast<int>(n);
    }
    int sio_open(int) override { return 0; }
    int sio_close(int) override { return 0; }
    int sio_ioctl(int, int, int) override { return 0; }
    int sio_flowctrl(int, int) override { return 0; }
    int sio_DTR(int, int) override { return 0; }
    int sio_RTS(int, int) override { return 0; }
    long sio_getbaud(int) override { return 9600; }
    int sio_write(int, const std::uint8_t*, int len) override { return len; }
    int sio_SetWriteTimeouts(int, std::uint32_t) override { return 0; }
    int sio_GetWriteTimeouts(int, std::uint32_t& totalTimeoutMs) override {
        totalTimeoutMs = 0;
        return 0;
    }
    PortError lastError(int) override { return PortError::None; }

  private:
    // Each read that takes bytes is when the port last heard the line; an empty one after FrameGap is
    // a quiet poll (counted once per tick: a poll may read more than once).
    void noteRead(bool tookBytes) {
        const std::int64_t now = clock_.now();
        if (tookBytes) {
            lastBytesAt_ = now;
            quietPolls_ = 0;
        } else if (now - lastBytesAt_ > frameGapMs && now != lastQuietAt_) {
            lastQuietAt_ = now;
            ++quietPolls_;
        }
    }

    std::vector<Burst> waiting_;
    std::size_t first_ = 0;  // the first burst not read whole
    std::size_t taken_ = 0;  // bytes read of it
    const FakeClock& clock_;
    std::int64_t lastBytesAt_ = 0;
    std::int64_t lastQuietAt_ = -1;
    int quietPolls_ = 0;
};

// A silence of ms on the line. Once the port object is idle its polls change nothing until bytes come, so
// the clock runs past them (keeping their phase); every other timer fires as ever.
void silence(FakeClock& clock, FakeTimer& poll, const FarEnd& line, std::int64_t ms) {
    const std::int64_t end = clock.now() + ms;
    while (!line.portIdle() && clock.now() < end) clock.advance(std::min(end, poll.dueAt()) - clock.now());
    clock.advanceIdle(end - clock.now(), poll);
}

// The line, as records of a control byte, a length byte and that many bytes. The control byte's low
// four bits choose the silence after the burst from pauses around the poll (50 ms), the frame gap
// (100 ms) and the settle delay (300 ms); its top bit repeats the burst 64 times, a flood. Up to 16
// bursts and about two receive buffers of bytes: two floods of 160 bytes overflow the buffer.
void bursts(const std::uint8_t* data, std::size_t size, std::vector<Burst>& out) {
    static constexpr int Pauses[] = {0, 10, 49, 50, 99, 100, 101, 150, 151, 299, 300, 301, 450, 1000};
    out.clear();
    std::size_t at = 0;
    std::size_t total = 0;  // bytes on the line
    while (at + 2 <= size && out.size() < MaxBursts && total < 2 * cComm::RxBufferSize) {
        const std::uint8_t control = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const Burst burst{data + at + 2, length, (control & 0x80) ? 64 : 1,
                          Pauses[(control & 0x0F) % std::size(Pauses)]};
        at += 2 + length;
        total += burst.length * static_cast<std::size_t>(burst.repeats);
        out.push_back(burst);
    }
}

// The line, the port object and the command path, made once: each input opens the port, sets its kind,
// sends its request and plays its bursts; then the far end hangs up, the clock runs until the port is
// idle and the settle delay is over (a frame the hang-up cuts short is taken and checked like any
// other), and the port is closed. Nothing of one input reaches the next:
// - the far end is empty and the port idle, dropping nothing and holding no bytes (those a search left
//   are taken); the port's silence before the input's first bytes matters only once a frame has begun,
//   which measures it anew;
// - the open starts the polls anew and resets the echo state, and the echo awaited is the input's own
//   request; a mark that the frame before came with no echo, left when a flood overflowed the buffer,
//   changes at most what a later send would learn of the line, and each input sends once;
// - the settle timer is off, the reply wait stops as the kind is set, and a reply is read anew from the
//   port.
// Thousands of inputs, run through this set and through a fresh set each, gave the same monitor lines,
// controls and messages.
struct Rig {
    FakeClock clock;
    FakeTimer poll{clock}, Timer1{clock, 300}, replyWait{clock};
    FarEnd serial{clock};
    cComm oComm{serial, clock};
    Host host;
    CommandLink link;

    explicit Rig(Panels& panels) : link(oComm, Timer1, replyWait, host, panels.messenger) {
        serial.frameGapMs = oComm.FrameGap();
        oComm.InitObject(poll);
        host.commands = &panels.commands;
    }
    void play(std::int32_t kind, const std::string& request, const std::vector<Burst>& line) {
        host.decoded = 0;
        require(oComm.OpenComm(Port, 9600, 0, 0) == cComm::Opened);
        link.setPendingCmd(kind);
        if (!request.empty()) link.SendCommand(request);
        host.lines.clear();  // the request's own line
        for (const Burst& burst : line) {
            serial.deliver(burst);
            silence(clock, poll, serial, burst.pauseMs);
        }
        silence(clock, poll, serial, 600);  // whatever is still collected ends as a frame and settles
        serial.hangUp();
        while (!serial.portIdle() || Timer1.enabled()) clock.advance(poll.dueAt() - clock.now());
    }
    // Frees within the input what the input allocated, or libFuzzer runs it again to look for a leak.
    void close() {
        oComm.GetData();
        oComm.CloseComm();
        link.setPendingCmd(kinds::LogOnly);
        host.lines.clear();
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& [kind, request] = allKinds()[data[0] % allKinds().size()];
    static std::vector<Burst> line;  // its storage kept from one input to the next
    static Panels panels;
    static Rig rig(panels);
    bursts(data + 1, size - 1, line);
    rig.play(kind, request, line);

    const Host& host = rig.host;
    const RecordingMessenger& messenger = panels.messenger;
    for (const auto& message : messenger.shown)
        require(kind == kinds::Reset && message.text == ModuleTexts::ResetDone);
    require(rig.oComm.DataLen() <= cComm::RxBufferSize);
    // Only the decoder sets controls, and only those the input's kind decodes into; none without a reply.
    const std::vector<std::string> set = panels.form.setSinceKept();
    if (host.decoded == 0) require(set.empty());
    const auto& steps = DecodeSteps(kind);
    for (const std::string& control : set)
        require(std::any_of(steps.begin(), steps.end(),
                            [&](const auto& step) { return step.control == control; }));

    for (const std::string& text : host.lines) {
        if (text.rfind(Refused, 0) == 0) continue;  // why the frame before was not taken
        if (std::any_of(std::begin(LineNotices), std::end(LineNotices),
                        [&](const std::string& notice) { return text.rfind(notice, 0) == 0; }))
            continue;
        require(text.rfind(Received, 0) == 0);
        const auto frame = Module1::GetByteArrForHexString(text.substr(Received.size()), " ");
        require(frame && Module1::CheckCRC(*frame, frame->size()));
    }
    // Put back at the end, so that the input frees what it allocated (libFuzzer looks for a leak otherwise).
    rig.close();
    panels.reset();
    return 0;
}
