/*
 * Drives two users of one serial port on a fake line and a hand-moved clock: the panels' command
 * path and a tool that queues requests with a callback. SharedLine decides whose frame goes out
 * next and who gets the bytes that come back. The tests deliver bytes, advance the clock past
 * polls, frame ends and delays, and then compare the frames written, the outcomes handed to the
 * tool and what the panels decoded or logged.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "link/CommandLink.h"
#include "link/FakeLinkHost.h"
#include "link/Module1.h"
#include "link/SharedLine.h"
#include "support/FakeClock.h"
#include "support/FakeLine.h"
#include "support/FakeSerialLibrary.h"
#include "support/RecordingMessenger.h"

namespace {
const ByteArray ToolRead = Module1::WithCRC({0x01, 0x03, 0x00, 0x05, 0x00, 0x01});
const ByteArray ToolReply = Module1::WithCRC({0x01, 0x03, 0x02, 0x01, 0x2C});
const char* const PanelRead = "01 03 00 28 00 01";
const ByteArray PanelFrame = Module1::WithCRC({0x01, 0x03, 0x00, 0x28, 0x00, 0x01});
// Same station, function and byte count as ToolReply, with other data: either reply would fit the
// other's request, so the data shows whether one was handed to the wrong user.
const ByteArray PanelReply = Module1::WithCRC({0x01, 0x03, 0x02, 0x00, 0xEB});
constexpr std::int32_t PanelKind = 42;

// A read's reply length from its byte count; nothing for any other function.
std::optional<std::size_t> ReadLength(const ByteArray& head) {
    // The byte count is the third byte, so shorter heads give no length yet. An exception's
    // function 83 gives none either, and such a reply has to end another way.
    if (head.size() < 3 || head[1] != 0x03) return std::nullopt;
    // Three bytes of head and two of check surround the data: a count of 2 makes 7 bytes.
    return head[2] + 5u;
}
}  // namespace

// The command path and a tool taking turns on one port of the fake line.
class TurnsOnTheLine : public ::testing::Test, public FakeLine {
  protected:
    TurnsOnTheLine() {
        lib.openable = {1};
        // The constructor body runs after all members are built, so line exists here although it
        // is declared after link.
        link.shareWith(&line);
    }
    void SetUp() override {
        ASSERT_EQ(comm.OpenComm(1, 9600, 0, 0), cComm::Opened);
        // Forgets the calls made by opening, so the tests count from an empty record.
        lib.clearRecord();
    }

    // A tool request whose outcome is recorded in `outcomes`, with the clock time it ended at.
    void toolRequest(const ByteArray& frame = ToolRead, std::uint32_t waitMs = 500) {
        // The callback may run before request returns, as when the port refuses the frame, and it
        // writes to this fixture's vectors, which must therefore outlive line.
        line.request({frame, ReadLength, waitMs}, [this](const SharedLine::Outcome& o) {
            outcomes.push_back(o);
            endedAt.push_back(clock.now());
        });
    }
    void pressPanel() {
        // The kind goes first: setting a kind after its request would leave that request awaiting
        // no reply.
        link.setPendingCmd(PanelKind);
        link.SendCommand(PanelRead);
    }

    FakeLinkHost host;
    RecordingMessenger messenger;
    // Before the line: its end answers what is still waiting.
    std::vector<SharedLine::Outcome> outcomes;
    std::vector<std::int64_t> endedAt;
    CommandLink link{comm, Timer1, replyWait, host, messenger};
    SharedLine line{comm, poll, clock};
};

TEST_F(TurnsOnTheLine, AToolsReplyEndsAtItsLengthAndIsTheToolsAlone) {
    toolRequest();
    EXPECT_EQ(lib.written, std::vector<ByteArray>{ToolRead}) << "a free line takes it at once";
    // The byte count is already among these four bytes, so the length of 7 is known and the
    // request keeps waiting for the rest.
    lib.deliver(ByteArray(ToolReply.begin(), ToolReply.begin() + 4));
    clock.advance(50);
    EXPECT_TRUE(outcomes.empty()) << "three bytes short";
    lib.deliver(ByteArray(ToolReply.begin() + 4, ToolReply.end()));
    clock.advance(50);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].sent);
    EXPECT_EQ(outcomes[0].reply, ToolReply);
    EXPECT_EQ(endedAt[0], 100) << "at the poll that saw it whole, before its frame end";

    clock.advance(1000);  // its frame end and more
    EXPECT_TRUE(host.decoded.empty());
    EXPECT_TRUE(host.monitor.empty()) << "the tool's frames are not the panels' to log";
}

TEST_F(TurnsOnTheLine, APanelPressDuringAToolsRequestGoesOutRightAfterItsReply) {
    toolRequest();
    clock.advance(50);
    pressPanel();
    EXPECT_EQ(lib.written, std::vector<ByteArray>{ToolRead}) << "one request on the line at a time";
    EXPECT_TRUE(host.monitor.empty()) << "logged when it goes out";
    lib.deliver(ToolReply);
    clock.advance(50);
    ASSERT_EQ(outcomes.size(), 1u);
    // The panel's frame goes out in the same poll that completes the tool's reply, without waiting
    // for that reply's frame end.
    EXPECT_EQ(lib.written, (std::vector<ByteArray>{ToolRead, PanelFrame}));
    EXPECT_EQ(host.monitor, std::vector<std::string>{"发送: \r\n" + Module1::GetHEXString(PanelFrame)});

    lib.deliver(PanelReply);
    clock.advance(1000);
    EXPECT_EQ(host.decoded, (std::vector<FakeLinkHost::Decode>{{PanelKind, PanelReply}}));
}

TEST_F(TurnsOnTheLine, AToolWaitsUntilThePanelsHaveTakenTheirReply) {
    pressPanel();
    clock.advance(20);
    toolRequest();
    EXPECT_EQ(lib.written, std::vector<ByteArray>{PanelFrame});
    lib.deliver(PanelReply);
    clock.advance(50);   // 70: read
    clock.advance(150);  // 220: frame end, the settle delay starts
    EXPECT_EQ(lib.written.size(), 1u);
    clock.advance(300);  // 520: settled and decoded
    ASSERT_EQ(host.decoded.size(), 1u);
    // The tool's frame had to wait for the decoding, not just for the bytes or their frame end:
    // until then the panels' reply is still to be taken from the port.
    EXPECT_EQ(lib.written, (std::vector<ByteArray>{PanelFrame, ToolRead}));
}

TEST_F(TurnsOnTheLine, PanelsWithoutAReplyHoldTheLineForTheirHoldTimeOnly) {
    pressPanel();
    toolRequest();
    // Stops 50 ms short of the hold, counted from the panel's frame, to show that the tool is
    // still kept back; the next step reaches the limit exactly.
    clock.advance(SharedLine::PanelHoldMs - 50);
    EXPECT_EQ(lib.written.size(), 1u);
    clock.advance(50);
    EXPECT_EQ(lib.written, (std::vector<ByteArray>{PanelFrame, ToolRead}));
}

TEST_F(TurnsOnTheLine, RequestsEndBySilenceOrAtTheirFrameEndOrCutOffInAFlood) {
    // All three are queued at time 0, but a wait counts from a request's own sending: the second
    // goes out at 300 and has its full 300 ms from there.
    toolRequest(ToolRead, 300);
    toolRequest(ToolRead, 300);
    toolRequest(ToolRead, 300);
    clock.advance(300);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].sent);
    EXPECT_TRUE(outcomes[0].reply.empty()) << "silence";
    EXPECT_EQ(endedAt[0], 300);
    EXPECT_EQ(lib.written.size(), 2u) << "the next goes out then";

    lib.deliver({0x01, 0x83});  // an exception's head: no byte count the read's length knows
    clock.advance(50);
    // C0 F1 is the check for 02 in this place, not 7F, so the outcome shows that the bytes
    // collected are handed over as they came, without a verdict on their check.
    lib.deliver({0x7F, 0xC0, 0xF1});
    clock.advance(250);  // its frame end
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].reply, (ByteArray{0x01, 0x83, 0x7F, 0xC0, 0xF1}));
    EXPECT_EQ(lib.written.size(), 3u);

    // The bound of 40 rounds, 2000 ms, ends the loop even if the request never does; the assertion
    // after it then fails instead of the test hanging.
    for (int i = 0; i < 40 && outcomes.size() < 3; ++i) {
        lib.deliver({0x01});  // a byte every poll: no frame end, no length
        clock.advance(50);
    }
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(endedAt[2] - endedAt[1], 300 + SharedLine::ReplyLimitMs) << "from its going out";
}

TEST_F(TurnsOnTheLine, TheFrameEndOfAReplyTakenAtItsLengthReachesNobody) {
    toolRequest();
    toolRequest();
    lib.deliver(ToolReply);
    clock.advance(50);
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_EQ(lib.written.size(), 2u) << "the second went out at once";
    // The first reply was read at 50, so its frame end falls at 200, when the second request has
    // been out for 150 ms. Taking it as the second's would end that request with an empty reply.
    clock.advance(150);  // the first reply's frame end, while the second waits
    EXPECT_EQ(outcomes.size(), 1u) << "not taken as the end of the second";
    lib.deliver(ToolReply);
    clock.advance(50);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].reply, ToolReply);
    clock.advance(1000);
    EXPECT_TRUE(host.monitor.empty()) << "no reply of the tool is taken by the panels";
}

TEST_F(TurnsOnTheLine, CancelEndsEveryToolRequestWithNothingAndLetsAWaitingPanelFrameOut) {
    toolRequest();
    toolRequest();
    pressPanel();
    // At this point one tool request is on the line, another is queued and the panel's frame
    // waits. The queued one is answered without ever being written, so the record goes straight
    // from ToolRead to PanelFrame.
    line.cancelAll();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].reply.empty());
    EXPECT_TRUE(outcomes[1].reply.empty());
    EXPECT_EQ(line.pending(), 0u);
    EXPECT_EQ(lib.written, (std::vector<ByteArray>{ToolRead, PanelFrame}));
}

TEST_F(TurnsOnTheLine, AFrameThePortDoesNotTakeEndsAtOnceAndTheNextGoesOut) {
    lib.fails = {{"sio_write", -1}};
    toolRequest();
    // No clock step is needed: a refused write ends the request inside the call that made it.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].sent);
    // Lets writes succeed again, so the closed port alone accounts for the second failure.
    lib.fails.clear();
    comm.CloseComm();
    toolRequest();
    ASSERT_EQ(outcomes.size(), 2u) << "a closed port";
    EXPECT_FALSE(outcomes[1].sent);
    EXPECT_EQ(line.pending(), 0u);
}

TEST_F(TurnsOnTheLine, WhileAToolHasThePortAtOtherSettingsThePanelsFramesWait) {
    // While lent, the panels' frames are held back but the tool's are not, so the tool's request
    // passes the panel's earlier one.
    line.lend(true);
    pressPanel();
    toolRequest();
    lib.deliver(ToolReply);
    clock.advance(100);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(lib.written, std::vector<ByteArray>{ToolRead}) << "the tool's request goes, the panel's waits";
    // Giving the port back sends the waiting frame within this call, before the clock moves.
    line.lend(false);
    EXPECT_EQ(lib.written, (std::vector<ByteArray>{ToolRead, PanelFrame}));
    EXPECT_EQ(host.monitor, std::vector<std::string>{"发送: \r\n" + Module1::GetHEXString(PanelFrame)});
}
